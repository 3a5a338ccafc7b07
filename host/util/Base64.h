#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Core::Utils {

// Standard Base64 (RFC 4648 alphabet, "=" padding, no line breaks).
class Base64 {
 public:
  static std::string Encode(std::span<const std::uint8_t> bytes);
  static std::string Encode(std::string_view text);
  // Throws std::invalid_argument on text that is not Base64.
  static std::vector<std::uint8_t> Decode(std::string_view text);
};

}  // namespace Core::Utils
