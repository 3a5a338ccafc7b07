/*
 * Converts between bytes and Base64 text on top of OpenSSL's block functions. Decode first has
 * CheckShape reject malformed text and count the padding, then uses that count to trim the decoded
 * bytes.
 */
#include "host/util/Base64.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace Core::Utils {
namespace {

bool IsAlphabet(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

// EVP_DecodeBlock skips whitespace and accepts "=" anywhere, so the shape is checked here.
std::size_t CheckShape(std::string_view text) {
  if (text.size() % 4 != 0) throw std::invalid_argument("The input is not a valid Base-64 string: bad length");
  std::size_t padding = 0;
  // Non-empty text has at least 4 characters by now, so size() - 2 is in range. An "=" further
  // forward is left to the loop below, which rejects it.
  if (!text.empty() && text.back() == '=') padding = text[text.size() - 2] == '=' ? 2 : 1;
  for (std::size_t i = 0; i < text.size() - padding; ++i) {
    if (!IsAlphabet(text[i])) throw std::invalid_argument("The input is not a valid Base-64 string: bad character");
  }
  return padding;
}

}  // namespace

std::string Base64::Encode(std::span<const std::uint8_t> bytes) {
  // Every started group of 3 bytes takes 4 characters: 4 bytes give 8. EVP_EncodeBlock also writes
  // a final NUL, which lands on the string's own terminator.
  std::string out(4 * ((bytes.size() + 2) / 3), '\0');
  if (bytes.empty()) return out;
  const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes.data(),
                                      static_cast<int>(bytes.size()));
  out.resize(static_cast<std::size_t>(written));
  return out;
}

std::string Base64::Encode(std::string_view text) {
  return Encode(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

std::vector<std::uint8_t> Base64::Decode(std::string_view text) {
  const std::size_t padding = CheckShape(text);
  // For "TQ==" this makes room for 3 bytes, and taking off 2 for padding leaves 1.
  std::vector<std::uint8_t> out(text.size() / 4 * 3);
  if (text.empty()) return out;
  const int written = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()),
                                      static_cast<int>(text.size()));
  if (written < 0) throw std::invalid_argument("The input is not a valid Base-64 string");
  // The block decoder counts padding as zero bytes.
  out.resize(static_cast<std::size_t>(written) - padding);
  return out;
}

}  // namespace Core::Utils
