// Feeds arbitrary bytes to the WAV/Ogg header reader. The first byte picks
// the mode: odd makes the rest an Ogg file whose page checksums are put
// right first, so mutations get past the checksum into the page walk and
// the Vorbis headers. Refusals are expected; crashes, reads past the input,
// leaks, and an accepted file with an impossible shape are not.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/content/AudioFileInfo.h"

namespace {

void FixChecksums(std::vector<std::uint8_t>& bytes) {
  std::size_t at = 0;
  while (bytes.size() - at >= 27 && std::memcmp(bytes.data() + at, "OggS", 4) == 0) {
    const std::size_t segments = bytes[at + 26];
    if (bytes.size() - at - 27 < segments) return;
    std::size_t size = 27 + segments;
    for (std::size_t i = 0; i < segments; ++i) size += bytes[at + 27 + i];
    if (bytes.size() - at < size) return;
    const std::uint32_t crc = engine::AudioFileInfo::OggChecksum(std::span(bytes).subspan(at, size));
    for (int i = 0; i < 4; ++i) bytes[at + 22 + i] = static_cast<std::uint8_t>(crc >> (8 * i));
    at += size;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // An exact-size copy: a read past its end is a sanitizer report.
  std::vector<std::uint8_t> bytes(data + 1, data + size);
  if ((data[0] & 1) != 0) FixChecksums(bytes);
  engine::AudioFileInfo info;
  std::string error;
  if (engine::AudioFileInfo::Read(bytes, info, error)) {
    if (info.samples < 0 || info.channels <= 0 || info.frequency <= 0) __builtin_trap();
  } else if (error.empty()) {
    __builtin_trap();
  }
  return 0;
}
