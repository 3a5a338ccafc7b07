/*
 * Converts 128-bit hashes between 16 raw bytes and hex text, and computes MD5 digests through
 * OpenSSL. Parse and ToString both put the high four bits first, so a parsed hash prints as the
 * same digits, in lower case.
 */
#include "engine/content/Hash128.h"

#include <openssl/evp.h>

namespace engine {

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

Hash128 Hash128::Parse(std::string_view text) {
  Hash128 hash;
  if (text.size() != 32) return hash;
  for (std::size_t i = 0; i < 16; ++i) {
    const int high = HexValue(text[2 * i]);
    const int low = HexValue(text[2 * i + 1]);
    // One bad digit drops the bytes already written, so a half-parsed hash never gets out.
    if (high < 0 || low < 0) return Hash128();
    // For example "aF" gives 10 * 16 + 15 = 175.
    hash.bytes_[i] = static_cast<std::uint8_t>(high * 16 + low);
  }
  return hash;
}

Hash128 Hash128::Compute(std::span<const std::uint8_t> bytes) {
  Hash128 hash;
  unsigned int length = 0;
  // An MD5 digest is 16 bytes and fills bytes_ exactly; a longer digest would write past the
  // array.
  EVP_Digest(bytes.data(), bytes.size(), hash.bytes_.data(), &length, EVP_md5(), nullptr);
  return hash;
}

Hash128 Hash128::Compute(std::string_view text) {
  return Compute(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

bool Hash128::isValid() const noexcept {
  for (std::uint8_t b : bytes_) {
    if (b != 0) return true;
  }
  return false;
}

std::string Hash128::ToString() const {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text(32, '0');
  for (std::size_t i = 0; i < 16; ++i) {
    text[2 * i] = kDigits[bytes_[i] >> 4];
    text[2 * i + 1] = kDigits[bytes_[i] & 15];
  }
  return text;
}

}  // namespace engine
