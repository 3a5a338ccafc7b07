#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace engine {

// The shape of a sound file, read from its headers without decoding the
// sound: enough to build an AudioClip. Reads RIFF/WAVE (PCM 8/16/24/32-bit,
// IEEE float 32/64-bit, plain or WAVE_FORMAT_EXTENSIBLE; chunks in any order)
// and Ogg Vorbis (one logical stream; pages and their checksums walked here,
// the Vorbis headers checked by stb_vorbis in at most 16 MB of memory of
// ours). The bytes come from downloads: nothing is read past the span, and
// every size in them is checked first.
// Depends on the standard library and stb_vorbis only, so a fuzz target can
// build it alone.
class AudioFileInfo {
 public:
  enum class Format { Wave, OggVorbis };

  Format format = Format::Wave;
  int samples = 0;  // per channel (sample frames)
  int channels = 0;
  int frequency = 0;      // Hz
  int bitsPerSample = 0;  // a WAV sample's container size; 0 for Vorbis

  // False with the reason in `error` ("WAV: data chunk runs past the end
  // of the file"); `out` is left alone then.
  static bool Read(std::span<const std::uint8_t> bytes, AudioFileInfo& out, std::string& error);

  // The Ogg page checksum (CRC-32, polynomial 0x04C11DB7, no reflection, no
  // final xor) of a whole page, its own checksum field counted as zero.
  static std::uint32_t OggChecksum(std::span<const std::uint8_t> page);

 private:
  static bool ReadWave(std::span<const std::uint8_t> bytes, AudioFileInfo& out, std::string& error);
  static bool ReadOgg(std::span<const std::uint8_t> bytes, AudioFileInfo& out, std::string& error);
};

}  // namespace engine
