#pragma once

#include <cstdint>
#include <span>

// Complete types: the registration of these helpers needs them.
#include "engine/audio/AudioClipPlayable.h"
#include "engine/audio/AudioPlayableOutput.h"
#include "engine/core/Object.h"

namespace engine {
class Texture2D;
}

// Texture and audio-playable helpers for Lua.
class OtherUtil : public engine::Object {
  ENGINE_OBJECT(OtherUtil, engine::Object)

 public:
  OtherUtil() = default;

  // Raw RGBA8 pixels, bottom row first, into the texture's level; the
  // engine's textures have one level, so other levels answer false, as do
  // a missing texture and a byte count that is not width * height * 4.
  static bool SetPixelDataByte(engine::Texture2D* tex, std::span<const std::uint8_t> bs, int mipLevel);

  // Routes `playable` to the output's source; false for a missing output or
  // a playable of another graph (null clears the routing).
  static bool SetSourcePlayable_Audio(engine::AudioPlayableOutput* output, engine::AudioClipPlayable* playable);
  // The name's spelling is the one scripts call. Missing playables are ignored.
  static void SetPlayalbeSpeed_Audio(engine::AudioClipPlayable* playable, double speed);
  static void SetPlayableTime_Audio(engine::AudioClipPlayable* playable, double time);
};
