#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace Corvane {

// The light cipher of script packs: an enciphered script is the head tag
// "quibrel" followed by the payload, payload byte i = plain byte i XOR key
// stream byte i mod 32. The 32-byte key stream comes from a seeded
// generator (docs/formats.md); the host uses the build's seed, the pack tool
// takes the same seed as its default, so both sides share one stream.
class LuaPackCipher {
 public:
  static constexpr std::string_view kHeadTag = "quibrel";
  static constexpr std::size_t kKeySize = 32;
  using KeyStream = std::array<std::uint8_t, kKeySize>;

  explicit LuaPackCipher(std::uint64_t seed);

  // The seed this build was configured with (CORVANE_LUA_CIPHER_SEED).
  static std::uint64_t BuildSeed() noexcept;
  // The cipher of the build's seed, made once per process on first use.
  static const LuaPackCipher& Default();
  // 32 draws of 0..254 from a SplitMix64 generator started at `seed`.
  static KeyStream MakeKeyStream(std::uint64_t seed) noexcept;

  // True when `bytes` begins with the head tag; shorter buffers are plain.
  static bool IsFileEncrypt(std::span<const std::uint8_t> bytes) noexcept;

  const KeyStream& keyStream() const noexcept { return key_; }
  // Head tag + enciphered payload.
  std::vector<std::uint8_t> Encrypt(std::span<const std::uint8_t> plain) const;
  // The payload of an enciphered buffer, deciphered; a plain buffer as it is.
  std::vector<std::uint8_t> Decrypt(std::span<const std::uint8_t> bytes) const;
  // XORs `from` with the key stream into `to` (same size; may be the same
  // memory); the payload starts the stream at byte 0.
  void Apply(std::span<const std::uint8_t> from, std::span<std::uint8_t> to) const noexcept;

 private:
  KeyStream key_;
};

}  // namespace Corvane
