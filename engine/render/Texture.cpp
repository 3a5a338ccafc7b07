/*
 * Maps out-of-range texel coordinates back into a texture, and tells the render device to forget a
 * texture when it is destroyed.
 */
#include "engine/render/Texture.h"

#include <algorithm>

#include "engine/render/RenderDevice.h"

namespace engine {

Texture::~Texture() { RenderDevice::current().Forget(GetInstanceID()); }

int Texture::WrapCoordinate(int coordinate, int size, TextureWrapMode mode) noexcept {
  if (size <= 0) return -1;
  if (coordinate >= 0 && coordinate < size) return coordinate;
  switch (mode) {
    case TextureWrapMode::Repeat: {
      const int r = coordinate % size;
      // The remainder takes the coordinate's sign: -1 with size 4 gives -1, then 3.
      return r < 0 ? r + size : r;
    }
    case TextureWrapMode::Mirror: {
      const int period = 2 * size;
      int r = coordinate % period;
      if (r < 0) r += period;
      // With size 4 the pattern repeats every 8: 5 reads texel 2, and -1 becomes 7 and reads 0.
      return r < size ? r : period - 1 - r;
    }
    case TextureWrapMode::MirrorOnce: {
      // One mirrored copy on each side, then the edge repeats.
      const int mirrored = coordinate < 0 ? -coordinate - 1 : 2 * size - 1 - coordinate;
      return std::clamp(mirrored, 0, size - 1);
    }
    case TextureWrapMode::Clamp:
      break;
  }
  return std::clamp(coordinate, 0, size - 1);
}

}  // namespace engine
