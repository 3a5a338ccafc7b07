/*
 * Turns an audio entry of a bundle into a clip. Decode reads the entry and passes its bytes to
 * FromBytes, which asks AudioFileInfo for the shape and builds the clip from those numbers alone.
 */
#include "engine/content/AudioClipDecoder.h"

#include <vector>

#include "engine/content/AssetDecoders.h"
#include "engine/content/AudioFileInfo.h"

namespace engine {

Ref<Object> AudioClipDecoder::Decode(const ResourceLocation& location, const ContentBundle& bundle,
                                     std::string& error) {
  const std::string entry = AssetDecoders::EntryPath(location.InternalId());
  std::vector<std::uint8_t> bytes;
  if (!bundle.Read(entry, bytes, error)) return nullptr;
  return FromBytes(location.PrimaryKey(), bytes, "asset " + location.PrimaryKey() + ": " + entry, error);
}

Ref<AudioClip> AudioClipDecoder::FromBytes(std::string name, std::span<const std::uint8_t> bytes,
                                           const std::string& where, std::string& error) {
  AudioFileInfo info;
  // The reason goes into a local first, so `error` receives it with `where` in front.
  std::string why;
  if (!AudioFileInfo::Read(bytes, info, why)) {
    error = where + ": " + why;
    return nullptr;
  }
  return AudioClip::Create(std::move(name), info.samples, info.channels, info.frequency);
}

}  // namespace engine
