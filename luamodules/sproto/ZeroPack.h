#pragma once

// 0-packing: 8-byte groups become a bitmap byte plus their non-zero bytes;
// runs of dense groups are copied raw after an FF marker. Callers provide the
// output memory (sized with PackBound / UnpackedSize), so nothing here owns
// anything a Lua error could skip over.

#include <cstddef>
#include <cstdint>

namespace corvane::sproto {

class ZeroPack {
 public:
  // Largest output Pack can produce for `size` input bytes.
  static std::size_t PackBound(std::size_t size);
  // Packs `size` bytes into `out` (PackBound(size) bytes); returns the length.
  static std::size_t Pack(const std::uint8_t* in, std::size_t size, std::uint8_t* out);

  // Checks a packed stream and computes its unpacked length (a multiple of
  // 8); false when the stream is truncated.
  static bool UnpackedSize(const std::uint8_t* in, std::size_t size, std::size_t& outSize);
  // Unpacks a stream UnpackedSize accepted into `out`.
  static void Unpack(const std::uint8_t* in, std::size_t size, std::uint8_t* out);
};

}  // namespace corvane::sproto
