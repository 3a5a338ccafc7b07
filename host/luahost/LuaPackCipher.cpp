#include "host/luahost/LuaPackCipher.h"

#include <algorithm>
#include <cstring>

#ifndef CORVANE_LUA_CIPHER_SEED
#error "CORVANE_LUA_CIPHER_SEED comes from the build (host/CMakeLists.txt)"
#endif

namespace Corvane {
namespace {

// SplitMix64: a published 64-bit generator whose every output is fixed by
// the seed alone, unlike the standard library's distributions.
std::uint64_t NextSplitMix64(std::uint64_t& state) noexcept {
  state += 0x9E3779B97F4A7C15ull;
  std::uint64_t z = state;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

}  // namespace

LuaPackCipher::LuaPackCipher(std::uint64_t seed) : key_(MakeKeyStream(seed)) {}

std::uint64_t LuaPackCipher::BuildSeed() noexcept { return CORVANE_LUA_CIPHER_SEED; }

const LuaPackCipher& LuaPackCipher::Default() {
  static const LuaPackCipher cipher(BuildSeed());
  return cipher;
}

LuaPackCipher::KeyStream LuaPackCipher::MakeKeyStream(std::uint64_t seed) noexcept {
  KeyStream key{};
  std::uint64_t state = seed;
  for (std::uint8_t& byte : key) byte = static_cast<std::uint8_t>((NextSplitMix64(state) >> 32) % 255);
  return key;
}

bool LuaPackCipher::IsFileEncrypt(std::span<const std::uint8_t> bytes) noexcept {
  return bytes.size() >= kHeadTag.size() && std::memcmp(bytes.data(), kHeadTag.data(), kHeadTag.size()) == 0;
}

std::vector<std::uint8_t> LuaPackCipher::Encrypt(std::span<const std::uint8_t> plain) const {
  std::vector<std::uint8_t> out(kHeadTag.size() + plain.size());
  std::memcpy(out.data(), kHeadTag.data(), kHeadTag.size());
  Apply(plain, std::span<std::uint8_t>(out).subspan(kHeadTag.size()));
  return out;
}

std::vector<std::uint8_t> LuaPackCipher::Decrypt(std::span<const std::uint8_t> bytes) const {
  if (!IsFileEncrypt(bytes)) return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
  const std::span<const std::uint8_t> payload = bytes.subspan(kHeadTag.size());
  std::vector<std::uint8_t> out(payload.size());
  Apply(payload, out);
  return out;
}

void LuaPackCipher::Apply(std::span<const std::uint8_t> from, std::span<std::uint8_t> to) const noexcept {
  // A 32-byte block is two 16-byte vectors (GCC and Clang vector types, so
  // no target flags are needed); memcpy keeps the loads and stores free of
  // alignment rules and compiles to single moves.
  using Vector = std::uint8_t __attribute__((vector_size(16)));
  Vector low;
  Vector high;
  std::memcpy(&low, key_.data(), sizeof low);
  std::memcpy(&high, key_.data() + sizeof low, sizeof high);
  const std::size_t size = std::min(from.size(), to.size());
  const std::size_t blocks = size / kKeySize;
  const std::uint8_t* in = from.data();
  std::uint8_t* out = to.data();
  for (std::size_t b = 0; b < blocks; ++b, in += kKeySize, out += kKeySize) {
    Vector first;
    Vector second;
    std::memcpy(&first, in, sizeof first);
    std::memcpy(&second, in + sizeof first, sizeof second);
    first ^= low;
    second ^= high;
    std::memcpy(out, &first, sizeof first);
    std::memcpy(out + sizeof first, &second, sizeof second);
  }
  for (std::size_t i = blocks * kKeySize; i < size; ++i) to[i] = from[i] ^ key_[i % kKeySize];
}

}  // namespace Corvane
