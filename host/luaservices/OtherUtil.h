#pragma once

#include <cstdint>
#include <span>

#include "engine/core/Object.h"

namespace engine {
class Texture2D;
}

// Texture helper for Lua. (The audio-playable helpers wait for an engine
// audio graph; there is none yet.)
class OtherUtil : public engine::Object {
  ENGINE_OBJECT(OtherUtil, engine::Object)

 public:
  OtherUtil() = default;

  // Raw RGBA8 pixels, bottom row first, into the texture's level; the
  // engine's textures have one level, so other levels answer false, as do
  // a missing texture and a byte count that is not width * height * 4.
  static bool SetPixelDataByte(engine::Texture2D* tex, std::span<const std::uint8_t> bs, int mipLevel);
};
