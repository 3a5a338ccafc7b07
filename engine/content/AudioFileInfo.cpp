/*
 * Works out the shape of a WAV or Ogg Vorbis file from its bytes. Read picks ReadWave or ReadOgg
 * by the first four bytes. ReadWave walks the chunk list, remembers where fmt and data lie and
 * reads the format after the walk; ReadOgg walks the pages, gathers the three header packets and
 * only then lets stb_vorbis parse the same bytes. A failed check ends the call through Fail. The
 * small readers U16, U32 and U64 check no bounds, so a size test has to come before their use.
 */
#include "engine/content/AudioFileInfo.h"

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace engine {
namespace {

using Bytes = std::span<const std::uint8_t>;

// Little-endian: the bytes 0x44 0xAC read as 0xAC44, which is 44100. The caller must make sure
// that both bytes exist.
std::uint16_t U16(Bytes b, std::size_t at) { return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8)); }

// Each byte is widened to unsigned before its shift; a plain byte promotes to int, where 0x80 or
// more shifted by 24 does not fit.
std::uint32_t U32(Bytes b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at]) | (static_cast<std::uint32_t>(b[at + 1]) << 8) |
         (static_cast<std::uint32_t>(b[at + 2]) << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

std::uint64_t U64(Bytes b, std::size_t at) {
  return static_cast<std::uint64_t>(U32(b, at)) | (static_cast<std::uint64_t>(U32(b, at + 4)) << 32);
}

// The `>= at` test comes first so that the subtraction cannot wrap. A span that is too short just
// gives false, so callers need no size check of their own.
bool Starts(Bytes b, std::size_t at, const char* tag) {
  const std::size_t n = std::strlen(tag);
  return b.size() >= at && b.size() - at >= n && std::memcmp(b.data() + at, tag, n) == 0;
}

// Returns false so that a caller can set the text and leave in one statement.
bool Fail(std::string& error, std::string text) {
  error = std::move(text);
  return false;
}

// A chunk id for messages: quoted when printable, else in hex (the bytes are
// from outside and may be anything).
std::string ChunkName(Bytes b, std::size_t at) {
  bool printable = true;
  for (std::size_t i = 0; i < 4; ++i) printable = printable && b[at + i] >= 0x20 && b[at + i] < 0x7f;
  if (printable) return "\"" + std::string(reinterpret_cast<const char*>(b.data() + at), 4) + "\"";
  // U32 reads little-endian, so the bytes 01 02 03 04 come out as 0x04030201.
  char hex[16];
  std::snprintf(hex, sizeof hex, "0x%08X", U32(b, at));
  return hex;
}

// The names start with a space because they go straight behind the hex number; an unlisted tag
// adds nothing.
const char* FormatTagName(std::uint16_t tag) {
  switch (tag) {
    case 0x0002: return " (MS ADPCM)";
    case 0x0006: return " (A-law)";
    case 0x0007: return " (mu-law)";
    case 0x0011: return " (IMA ADPCM)";
    case 0x0055: return " (MPEG layer 3)";
    default: return "";
  }
}

// Bytes 2..15 of every WAVE_FORMAT_EXTENSIBLE sub-format GUID; bytes 0..1
// hold the plain format tag.
constexpr std::array<std::uint8_t, 14> kSubFormatTail = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                                         0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
constexpr std::uint16_t kPcm = 0x0001;
constexpr std::uint16_t kFloat = 0x0003;
constexpr std::uint16_t kExtensible = 0xFFFE;

struct Chunk {
  std::size_t at = 0;  // first body byte
  std::uint32_t size = 0;
};

// The fmt chunk's fields that decide the shape; false when unsupported.
bool ReadFormat(Bytes f, std::uint16_t& tag, std::uint16_t& channels, std::uint32_t& rate, std::uint16_t& blockAlign,
                std::uint16_t& bits, std::string& error) {
  if (f.size() < 16) return Fail(error, "WAV: fmt chunk too short (" + std::to_string(f.size()) + " bytes, need 16)");
  tag = U16(f, 0);
  channels = U16(f, 2);
  rate = U32(f, 4);
  blockAlign = U16(f, 12);
  bits = U16(f, 14);
  if (tag == kExtensible) {
    if (f.size() < 40) {
      return Fail(error, "WAV: extensible fmt chunk too short (" + std::to_string(f.size()) + " bytes, need 40)");
    }
    // The extension is counted from byte 18, so 22 bytes end exactly at the 40 required above.
    if (U16(f, 16) < 22) {
      return Fail(error, "WAV: extensible fmt chunk declares " + std::to_string(U16(f, 16)) +
                             " extension bytes, need 22");
    }
    // `bits` stays the container size: 24 valid bits in a 32-bit container pass here, and the
    // frame size below is worked out from 32.
    const std::uint16_t validBits = U16(f, 18);
    if (validBits > bits) {
      return Fail(error,
                  "WAV: " + std::to_string(validBits) + " valid bits in a " + std::to_string(bits) + "-bit sample");
    }
    if (std::memcmp(f.data() + 26, kSubFormatTail.data(), kSubFormatTail.size()) != 0) {
      return Fail(error, "WAV: unknown extensible sub-format");
    }
    // The first two bytes of the GUID replace the wrapper tag, so the checks below treat plain and
    // extensible files alike.
    tag = U16(f, 24);
  }
  if (channels == 0) return Fail(error, "WAV: zero channels");
  if (rate == 0) return Fail(error, "WAV: zero sample rate");
  if (rate > static_cast<std::uint32_t>(INT_MAX)) {
    return Fail(error, "WAV: sample rate " + std::to_string(rate) + " too high");
  }
  if (tag == kPcm) {
    if (bits != 8 && bits != 16 && bits != 24 && bits != 32) {
      return Fail(error, "WAV: " + std::to_string(bits) + "-bit PCM is not supported (8, 16, 24 or 32 bits)");
    }
  } else if (tag == kFloat) {
    if (bits != 32 && bits != 64) {
      return Fail(error, "WAV: " + std::to_string(bits) + "-bit float is not supported (32 or 64 bits)");
    }
  } else {
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%04X", tag);
    return Fail(error,
                std::string("WAV: format ") + hex + FormatTagName(tag) + " is not supported (PCM or IEEE float only)");
  }
  // `bits` is a multiple of 8 by now; 2 channels of 16 bits expect 4. The product is held in 32
  // bits because 65535 channels of 8 bytes would overflow 16. It is never zero, so a block align
  // that matches can be used as a divisor in ReadWave.
  const std::uint32_t expected = static_cast<std::uint32_t>(channels) * (bits / 8u);
  if (blockAlign != expected) {
    return Fail(error, "WAV: block align " + std::to_string(blockAlign) + " does not match " +
                           std::to_string(channels) + " channels of " + std::to_string(bits) + " bits (" +
                           std::to_string(expected) + ")");
  }
  return true;
}

// The remainder for one byte, worked out bit by bit from the top. For index 1, seven shifts bring
// its bit to the top and the eighth step yields the polynomial itself, 0x04C11DB7.
std::uint32_t CrcTable(std::uint32_t index) {
  std::uint32_t r = index << 24;
  for (int i = 0; i < 8; ++i) r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : r << 1;
  return r;
}

// Takes the running value and returns the next one, so a page can be fed in pieces. The table is
// built on the first call and reused afterwards.
std::uint32_t CrcUpdate(std::uint32_t crc, Bytes b) {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t i = 0; i < 256; ++i) t[i] = CrcTable(i);
    return t;
  }();
  for (const std::uint8_t byte : b) crc = (crc << 8) ^ table[((crc >> 24) ^ byte) & 0xFFu];
  return crc;
}

// VORBIS_outofmem has no entry because OpenVorbis handles it before asking for a name.
const char* VorbisErrorName(int code) {
  switch (code) {
    case VORBIS_feature_not_supported: return "uses an unsupported feature (floor 0)";
    case VORBIS_too_many_channels: return "too many channels";
    case VORBIS_unexpected_eof: return "unexpected end of data";
    case VORBIS_invalid_setup: return "invalid setup header";
    case VORBIS_invalid_stream: return "invalid stream";
    case VORBIS_invalid_first_page: return "invalid first page";
    case VORBIS_bad_packet_type: return "bad header packet";
    default: return "malformed stream";
  }
}

// Appends a page's packet pieces (lacing values below 255 end a packet) to
// `packets` until it holds three.
void CollectPackets(Bytes lacing, Bytes body, std::vector<std::vector<std::uint8_t>>& packets,
                    std::vector<std::uint8_t>& partial) {
  // ReadOgg cuts `body` to the sum of the lacing values, so `offset` stays inside it.
  std::size_t offset = 0;
  for (const std::uint8_t n : lacing) {
    partial.insert(partial.end(), body.begin() + static_cast<std::ptrdiff_t>(offset),
                   body.begin() + static_cast<std::ptrdiff_t>(offset + n));
    offset += n;
    // 255 means that the packet goes on in the next piece, perhaps on the next page, which is why
    // the caller owns `partial`. A 300-byte packet is laced 255, 45; one of 255 bytes needs 255,
    // 0.
    if (n == 255) continue;
    packets.push_back(std::move(partial));
    // A moved-from vector has no promised content, so it is emptied before the next packet.
    partial.clear();
    if (packets.size() == 3) return;
  }
}

// The comment header's lengths stay inside the packet. Checked here because
// stb_vorbis trusts them and writes out of bounds when they do not.
bool CommentHeaderIsSound(Bytes packet) {
  if (!Starts(packet, 0, "\x03vorbis")) return false;
  // Skips the type byte and "vorbis". From here on `at` never exceeds the packet size, so
  // `packet.size() - at` cannot wrap.
  std::size_t at = 7;
  auto skipString = [&] {
    if (packet.size() - at < 4) return false;
    const std::uint32_t length = U32(packet, at);
    at += 4;
    // Compared with what is left instead of adding to `at` first, as that sum could wrap where
    // std::size_t has 32 bits.
    if (length > packet.size() - at) return false;
    at += length;
    return true;
  };
  if (!skipString()) return false;  // the vendor
  if (packet.size() - at < 4) return false;
  const std::uint32_t count = U32(packet, at);
  at += 4;
  // A huge count still ends early: each string uses up at least its 4 length bytes, so the packet
  // runs out.
  for (std::uint32_t i = 0; i < count; ++i) {
    if (!skipString()) return false;
  }
  return at < packet.size() && (packet[at] & 1) != 0;  // the framing bit
}

// Every byte stb_vorbis allocates comes from a buffer of ours: a malformed
// setup header can neither leak (its error paths forget temporary blocks)
// nor make it allocate without bound. Most streams need far less than the
// first size; a stream that needs more than the last is refused.
constexpr int kDecoderMemory[] = {256 << 10, 1 << 20, 4 << 20, 16 << 20};

bool OpenVorbis(Bytes bytes, stb_vorbis_info& info, std::string& error) {
  // Only a lack of memory leads to another round, which starts from scratch in the next larger
  // buffer. Other errors are reported at once.
  for (const int size : kDecoderMemory) {
    // Left uninitialised, as malloc's would be: stb_vorbis sets what it uses.
    const std::unique_ptr<std::max_align_t[]> memory(
        new std::max_align_t[static_cast<std::size_t>(size) / sizeof(std::max_align_t)]);
    const stb_vorbis_alloc alloc{reinterpret_cast<char*>(memory.get()), size};
    int code = 0;
    // The cast to int keeps the value because ReadOgg refuses files above INT_MAX bytes before it
    // calls this.
    stb_vorbis* vorbis = stb_vorbis_open_memory(bytes.data(), static_cast<int>(bytes.size()), &code, &alloc);
    if (vorbis != nullptr) {
      // Copied by value, since the decoder lives in `memory`, which is freed on return.
      info = stb_vorbis_get_info(vorbis);
      stb_vorbis_close(vorbis);
      return true;
    }
    if (code != VORBIS_outofmem) {
      return Fail(error, std::string("Ogg: Vorbis headers refused: ") + VorbisErrorName(code));
    }
  }
  return Fail(error, "Ogg: Vorbis headers refused: the decoder needs more than " +
                         std::to_string(kDecoderMemory[std::size(kDecoderMemory) - 1] >> 20) + " MB");
}

// The fixed part of a page header. Its last byte, at 26, counts the lacing values that follow.
constexpr std::size_t kPageHeader = 27;
constexpr std::size_t kIdHeader = 30;
constexpr std::uint8_t kFirstPage = 0x02;
constexpr std::uint8_t kLastPage = 0x04;

}  // namespace

bool AudioFileInfo::Read(std::span<const std::uint8_t> bytes, AudioFileInfo& out, std::string& error) {
  if (Starts(bytes, 0, "RIFF")) return ReadWave(bytes, out, error);
  if (Starts(bytes, 0, "OggS")) return ReadOgg(bytes, out, error);
  if (Starts(bytes, 0, "RIFX")) return Fail(error, "WAV: big-endian (RIFX) files are not supported");
  if (Starts(bytes, 0, "RF64")) return Fail(error, "WAV: RF64 files are not supported");
  return Fail(error, "not a WAV or Ogg Vorbis file (" + std::to_string(bytes.size()) + " bytes)");
}

bool AudioFileInfo::ReadWave(std::span<const std::uint8_t> bytes, AudioFileInfo& out, std::string& error) {
  if (bytes.size() < 12) return Fail(error, "WAV: truncated header (" + std::to_string(bytes.size()) + " bytes)");
  if (!Starts(bytes, 8, "WAVE")) return Fail(error, "WAV: RIFF form " + ChunkName(bytes, 8) + " is not WAVE");
  // One byte over is a last odd chunk whose pad byte the writer left out.
  const std::uint64_t declared = 8ull + U32(bytes, 4);
  // The sum is 64-bit, so a declared size near 4 GB does not wrap and slip under this limit.
  if (declared > bytes.size() + 1ull) {
    return Fail(error, "WAV: truncated: the header declares " + std::to_string(declared) + " bytes, the file has " +
                           std::to_string(bytes.size()));
  }
  // Bytes behind the declared end are ignored, and a left-out pad byte does not move the end past
  // the span.
  const std::size_t end = static_cast<std::size_t>(std::min<std::uint64_t>(declared, bytes.size()));
  std::optional<Chunk> format;
  std::optional<Chunk> data;
  std::size_t at = 12;
  // After a last odd chunk `at` can be one past `end`, hence `<` and not `!=`.
  while (at < end) {
    if (end - at < 8) return Fail(error, "WAV: truncated chunk header at byte " + std::to_string(at));
    const std::uint32_t size = U32(bytes, at + 4);
    const std::size_t body = at + 8;
    // At least 8 bytes were left, so `end - body` cannot wrap.
    if (size > end - body) {
      return Fail(error, "WAV: " + ChunkName(bytes, at) + " chunk runs past the end of the file (" +
                             std::to_string(size) + " bytes declared, " + std::to_string(end - body) + " left)");
    }
    // Notes where fmt and data lie; other chunks are stepped over. A second chunk of either kind
    // is refused, so neither silently replaces the other.
    for (auto [tag, slot] : {std::pair{"fmt ", &format}, std::pair{"data", &data}}) {
      if (!Starts(bytes, at, tag)) continue;
      if (slot->has_value()) return Fail(error, "WAV: two " + ChunkName(bytes, at) + " chunks");
      *slot = Chunk{body, size};
    }
    at = body + size + (size & 1u);  // chunks are padded to an even size
  }
  if (!format) return Fail(error, "WAV: no fmt chunk");
  if (!data) return Fail(error, "WAV: no data chunk");
  std::uint16_t tag = 0, channels = 0, blockAlign = 0, bits = 0;
  std::uint32_t rate = 0;
  // Done after the walk because the data chunk may come before fmt.
  if (!ReadFormat(bytes.subspan(format->at, format->size), tag, channels, rate, blockAlign, bits, error)) return false;
  // A partial frame at the end is not a sample.
  const std::uint32_t frames = data->size / blockAlign;
  // The division dropped a partial frame: 10 bytes at a block align of 4 make 2 frames. With
  // one-byte frames a 32-bit chunk size can exceed an int.
  if (frames > static_cast<std::uint32_t>(INT_MAX)) return Fail(error, "WAV: too many samples");
  out.format = Format::Wave;
  out.samples = static_cast<int>(frames);
  out.channels = channels;
  out.frequency = static_cast<int>(rate);
  out.bitsPerSample = bits;
  return true;
}

// The page loop leaves behind the serial, the last known granule, the header packets and whether
// the final page was seen. The tests after it judge these, and only then does the decoder get the
// file.
bool AudioFileInfo::ReadOgg(std::span<const std::uint8_t> bytes, AudioFileInfo& out, std::string& error) {
  std::size_t at = 0;
  std::uint32_t serial = 0;
  bool ended = false;
  std::optional<std::uint64_t> granule;
  std::vector<std::vector<std::uint8_t>> headers;  // the first three packets
  std::vector<std::uint8_t> partial;
  int channels = 0;
  std::uint32_t rate = 0;
  while (at < bytes.size()) {
    const std::string where = " at byte " + std::to_string(at);
    if (bytes.size() - at < kPageHeader) return Fail(error, "Ogg: truncated page header" + where);
    if (!Starts(bytes, at, "OggS")) return Fail(error, "Ogg: no page" + where);
    if (bytes[at + 4] != 0) return Fail(error, "Ogg: page version " + std::to_string(bytes[at + 4]) + where);
    const std::uint8_t flags = bytes[at + 5];
    // At most 255 lacing values of at most 255 each, so a page body stays below 64 KB.
    const std::size_t segments = bytes[at + 26];
    if (bytes.size() - at - kPageHeader < segments) return Fail(error, "Ogg: truncated page header" + where);
    const Bytes lacing = bytes.subspan(at + kPageHeader, segments);
    std::size_t bodySize = 0;
    for (const std::uint8_t n : lacing) bodySize += n;
    const std::size_t pageSize = kPageHeader + segments + bodySize;
    if (bytes.size() - at < pageSize) return Fail(error, "Ogg: page" + where + " runs past the end of the file");
    // Has to follow the page size test, as the sum runs over the whole page.
    if (OggChecksum(bytes.subspan(at, pageSize)) != U32(bytes, at + 22)) {
      return Fail(error, "Ogg: page" + where + " fails its checksum");
    }
    const Bytes body = bytes.subspan(at + kPageHeader + segments, bodySize);
    if (at == 0) {
      if ((flags & kFirstPage) == 0) return Fail(error, "Ogg: the first page does not start a stream");
      serial = U32(bytes, 14);
      // The general test below would refuse Opus as well; this one only gives a clearer reason.
      if (Starts(body, 0, "OpusHead")) return Fail(error, "Ogg: Opus streams are not supported (Vorbis only)");
      if (!Starts(body, 0, "\x01vorbis")) return Fail(error, "Ogg: the stream is not Vorbis");
      // The length test must precede the reads of `body` up to byte 29.
      if (body.size() < kIdHeader || U32(body, 7) != 0) return Fail(error, "Ogg: bad Vorbis identification header");
      channels = body[11];
      rate = U32(body, 12);
      if (channels == 0) return Fail(error, "Ogg: zero channels");
      if (rate == 0) return Fail(error, "Ogg: zero sample rate");
      if (rate > static_cast<std::uint32_t>(INT_MAX)) {
        return Fail(error, "Ogg: sample rate " + std::to_string(rate) + " too high");
      }
      // Block sizes as powers of two: 0xB8 gives 8 and 11, that is 256 and 2048 samples. Exponents
      // from 6 to 13 pass, if the small one is not above the large one.
      const int small = body[28] & 0x0F;
      const int large = body[28] >> 4;
      if (small < 6 || large > 13 || small > large || (body[29] & 1) == 0) {
        return Fail(error, "Ogg: bad Vorbis identification header");
      }
    } else if ((flags & kFirstPage) != 0 || U32(bytes, at + 14) != serial) {
      return Fail(error, "Ogg: more than one logical stream (chained or multiplexed files are not supported)");
    } else if (ended) {
      return Fail(error, "Ogg: page" + where + " after the end of the stream");
    }
    // Once three packets are held, later pages add only their granule and flags, so the audio data
    // after the headers is not gathered.
    if (headers.size() < 3) CollectPackets(lacing, body, headers, partial);
    // All ones: no packet ends on this page.
    if (const std::uint64_t position = U64(bytes, at + 6); position != ~0ull) granule = position;
    ended = (flags & kLastPage) != 0;
    // A page has at least its 27 header bytes, so the loop always moves on.
    at += pageSize;
  }
  if (!ended) return Fail(error, "Ogg: truncated: the stream has no last page");
  if (!granule) return Fail(error, "Ogg: no page gives the stream's length");
  // The last granule position counts samples per channel up to the end of the stream, which gives
  // the length without decoding.
  if (*granule > static_cast<std::uint64_t>(INT_MAX)) return Fail(error, "Ogg: too many samples");
  if (bytes.size() > static_cast<std::size_t>(INT_MAX)) return Fail(error, "Ogg: file too large");
  // Must stand before headers[1] and headers[2] are read.
  if (headers.size() < 3) return Fail(error, "Ogg: the Vorbis headers are incomplete");
  if (!CommentHeaderIsSound(headers[1])) return Fail(error, "Ogg: bad Vorbis comment header");
  if (!Starts(headers[2], 0, "\x05vorbis")) return Fail(error, "Ogg: bad Vorbis setup header");
  // The container is sound; the decoder checks the setup header.
  stb_vorbis_info info{};
  if (!OpenVorbis(bytes, info, error)) return false;
  if (info.channels != channels || info.sample_rate != rate) {
    return Fail(error, "Ogg: the decoder reads another shape than the identification header");
  }
  out.format = Format::OggVorbis;
  out.samples = static_cast<int>(*granule);
  out.channels = channels;
  out.frequency = static_cast<int>(rate);
  out.bitsPerSample = 0;
  return true;
}

std::uint32_t AudioFileInfo::OggChecksum(std::span<const std::uint8_t> page) {
  // Too short for the split below, which needs the first 26 bytes to exist.
  if (page.size() < kPageHeader) return CrcUpdate(0, page);
  static constexpr std::array<std::uint8_t, 4> kZero{};
  // Bytes 22 to 25 hold the stored checksum. Feeding four zeros in their place avoids copying the
  // page to blank them.
  std::uint32_t crc = CrcUpdate(0, page.first(22));
  crc = CrcUpdate(crc, kZero);
  return CrcUpdate(crc, page.subspan(26));
}

}  // namespace engine
