#pragma once

#include <cstdint>

namespace engine {

// One corner of a drawn sprite quad, in world space: 24 bytes, the layout
// the sprite shaders read (position, texture coordinate, RGBA8 tint).
struct SpriteVertex {
  float x = 0, y = 0, z = 0;
  float u = 0, v = 0;
  std::uint32_t color = 0xFFFFFFFFu;  // r in the lowest byte, as bytes in memory on little-endian
};

static_assert(sizeof(SpriteVertex) == 24, "the vertex layout is shared with the GL attribute setup");

}  // namespace engine
