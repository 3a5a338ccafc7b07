/*
 * Encrypts text with AES in CBC mode to Base64 and back. Both directions go through Run, which
 * picks the cipher from the key length and takes the initialisation vector from one built-in
 * constant, so both sides must agree on key and vector.
 */
#include "host/util/CryptUtils.h"

#include <openssl/evp.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

#include "host/util/Base64.h"

namespace Core::Utils {
namespace {

// size() counts bytes, not characters, so a key with non-ASCII UTF-8 text is longer than it looks.
const EVP_CIPHER* CipherFor(std::string_view key) {
  switch (key.size()) {
    case 16: return EVP_aes_128_cbc();
    case 24: return EVP_aes_192_cbc();
    case 32: return EVP_aes_256_cbc();
    default: throw std::invalid_argument("AES key must be 16, 24 or 32 bytes, got " + std::to_string(key.size()));
  }
}

std::vector<std::uint8_t> Run(bool encrypt, std::span<const std::uint8_t> in, std::string_view key) {
  const EVP_CIPHER* cipher = CipherFor(key);
  std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
  const auto* k = reinterpret_cast<const unsigned char*>(key.data());
  const auto* iv = reinterpret_cast<const unsigned char*>(CryptUtils::InitialisationVector().data());
  // Padding adds 1 to 16 bytes, hence the spare block: 5 bytes become 16, and 16 become 32.
  std::vector<std::uint8_t> out(in.size() + 16);
  int written = 0;
  int last = 0;
  // PKCS#7 padding is OpenSSL's default.
  const bool ok = ctx && EVP_CipherInit_ex(ctx.get(), cipher, nullptr, k, iv, encrypt ? 1 : 0) == 1 &&
                  EVP_CipherUpdate(ctx.get(), out.data(), &written, in.data(), static_cast<int>(in.size())) == 1 &&
                  EVP_CipherFinal_ex(ctx.get(), out.data() + written, &last) == 1;
  if (!ok) throw std::invalid_argument(encrypt ? "AES encryption failed" : "Padding is invalid and cannot be removed.");
  out.resize(static_cast<std::size_t>(written + last));
  return out;
}

}  // namespace

std::string_view CryptUtils::InitialisationVector() {
  // sizeof counts the literal's closing NUL, so 17 stands for 16 usable bytes, the AES block size.
  static_assert(sizeof(CORVANE_AES_IV) == 17, "CORVANE_AES_IV must be 16 bytes");
  return CORVANE_AES_IV;
}

std::optional<std::string> CryptUtils::AESEncrypt(std::string_view text, std::string_view key) {
  if (text.empty()) return std::nullopt;
  return Base64::Encode(Run(true, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), key));
}

std::optional<std::string> CryptUtils::AESDecrypt(std::string_view text, std::string_view key) {
  if (text.empty()) return std::nullopt;
  // Decode finishes before Run starts, so bad Base64 is reported ahead of a bad key length.
  const std::vector<std::uint8_t> plain = Run(false, Base64::Decode(text), key);
  return std::string(plain.begin(), plain.end());
}

}  // namespace Core::Utils
