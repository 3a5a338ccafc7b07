/*
 * Turns names into integer ids with zlib's CRC-32, so equal names give equal ids wherever they are
 * computed.
 */
#include "engine/animation/AnimatorHash.h"

#include <cstdint>

#include <zlib.h>

namespace engine {

int AnimatorStringToHash(std::string_view name) noexcept {
  const auto crc = static_cast<std::uint32_t>(
      crc32(0L, reinterpret_cast<const Bytef*>(name.data()), static_cast<uInt>(name.size())));
  // A checksum with its top bit set becomes a negative id: 0xFFFFFFFF turns into -1.
  return static_cast<int>(crc);
}

}  // namespace engine
