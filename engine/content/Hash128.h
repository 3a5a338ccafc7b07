#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace engine {

// A 128-bit value that names a bundle version (the first half of the bundle
// file's SHA-256), written as 32 hex digits. Compute is MD5, used for
// catalog texts.
class Hash128 {
 public:
  Hash128() = default;

  // 32 hex digits (any case). Anything else gives the invalid (all-zero) hash,
  // so a bad name from outside can never match a cached version.
  static Hash128 Parse(std::string_view text);
  // MD5 of the bytes.
  static Hash128 Compute(std::span<const std::uint8_t> bytes);
  static Hash128 Compute(std::string_view text);

  bool isValid() const noexcept;
  // 32 lower-case hex digits; all zeros for the invalid hash.
  std::string ToString() const;
  const std::array<std::uint8_t, 16>& bytes() const noexcept { return bytes_; }

  friend bool operator==(const Hash128&, const Hash128&) = default;

 private:
  std::array<std::uint8_t, 16> bytes_{};
};

}  // namespace engine
