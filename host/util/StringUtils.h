#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "engine/core/Object.h"

namespace Core::Utils {

// Byte-string conversions for the scripts (module Core.Utils). Failures
// throw std::invalid_argument; the binding turns it into a Lua error.
class StringUtils : public engine::Object {
  ENGINE_OBJECT(Core::Utils::StringUtils, engine::Object)

 public:
  StringUtils() = default;

  // `str` holds one character per byte (a Lua string is bytes, so every
  // character is 0..255); decodes the one- to three-byte UTF-8 sequences in
  // it and skips continuation and four-byte lead bytes. The decoded
  // characters come back as UTF-8 text. A sequence cut off by the end throws.
  static std::string UTF8ToUTF16(std::string_view str);
  // UTF-16 little-endian bytes to UTF-8 text; unpaired surrogates and an odd
  // last byte become U+FFFD.
  static std::string UTF16ToUTF8(std::span<const std::uint8_t> bytes);
  // The first 8 bytes as a little-endian 64-bit integer, in decimal.
  static std::string dataToUInt64(std::span<const std::uint8_t> bytes);
  static std::string dataToInt64(std::span<const std::uint8_t> bytes);

  // One UTF-16 code unit or code point appended as UTF-8.
  static void AppendUtf8(std::string& out, std::uint32_t codePoint);
};

}  // namespace Core::Utils
