#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/content/ContentBundle.h"
#include "engine/content/ResourceLocation.h"
#include "engine/core/Ref.h"

namespace engine {

// Audio clips from bundles: a WAV or Ogg Vorbis entry becomes an AudioClip
// with the file's sample count, channels and frequency (clips carry no sound
// data). Registered with AssetDecoders as "AudioClip".
class AudioClipDecoder {
 public:
  // The clip at the location's entry, named after its primary key like the
  // other assets; null with "asset <key>: <entry>: <reason>" in `error`.
  static Ref<Object> Decode(const ResourceLocation& location, const ContentBundle& bundle, std::string& error);
  // The clip held in `bytes`; `where` starts the error text.
  static Ref<AudioClip> FromBytes(std::string name, std::span<const std::uint8_t> bytes, const std::string& where,
                                  std::string& error);
};

}  // namespace engine
