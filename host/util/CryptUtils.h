#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Object.h"

namespace Core::Utils {

// AES-CBC with PKCS#7 padding and the build's fixed 16-byte vector
// (CMake setting CORVANE_AES_IV). The key's UTF-8 bytes are the AES key, so
// they must be 16, 24 or 32 bytes long (AES-128/192/256); other lengths and
// undecipherable text throw std::invalid_argument.
class CryptUtils : public engine::Object {
  ENGINE_OBJECT(Core::Utils::CryptUtils, engine::Object)

 public:
  CryptUtils() = default;

  static std::string_view InitialisationVector();

  // Base64 of the ciphertext; none for empty text.
  static std::optional<std::string> AESEncrypt(std::string_view text, std::string_view key);
  // Text of the deciphered Base64; none for empty text.
  static std::optional<std::string> AESDecrypt(std::string_view text, std::string_view key);
};

}  // namespace Core::Utils
