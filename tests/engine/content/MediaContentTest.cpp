// Audio clips (WAV, Ogg Vorbis) and animation assets from bundles.

#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <span>
#include <tuple>

#include "engine/animation/AnimationClip.h"
#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorController.h"
#include "engine/animation/AnimatorOverrideController.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/content/AudioClipDecoder.h"
#include "engine/content/AudioFileInfo.h"
#include "tests/engine/content/ContentFixture.h"

namespace contenttest {
namespace {

using engine::AsyncOperationHandle;
using engine::AsyncOperationStatus;
using engine::AudioClipDecoder;
using engine::AudioFileInfo;
using engine::ContentSystem;
using Bytes = std::vector<std::uint8_t>;

// Little-endian byte writer for hand-made files.
struct Writer {
  Bytes bytes;
  // Writes the characters without the terminating zero. The length comes from strlen, so a tag
  // cannot contain a zero byte.
  Writer& Tag(const char* tag) {
    bytes.insert(bytes.end(), tag, tag + std::strlen(tag));
    return *this;
  }
  // Takes a wider type than it writes: only the low two bytes of v are kept.
  Writer& U16(std::uint32_t v) { return Int(v, 2); }
  Writer& U32(std::uint32_t v) { return Int(v, 4); }
  // Writes the lowest byte first: 0x0102 with n = 2 gives 02 01. n must not exceed 8, as a shift
  // by 64 bits or more is undefined.
  Writer& Int(std::uint64_t v, int n) {
    for (int i = 0; i < n; ++i) bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    return *this;
  }
  Writer& Append(const Bytes& more) {
    bytes.insert(bytes.end(), more.begin(), more.end());
    return *this;
  }
  // The size field holds the body length without the pad byte: a 5-byte body is written with size
  // 5 and takes 6 bytes, so that the next chunk starts at an even offset.
  Writer& Chunk(const char* id, const Bytes& body, bool pad = true) {
    Tag(id).U32(static_cast<std::uint32_t>(body.size())).Append(body);
    if (pad && body.size() % 2 == 1) bytes.push_back(0);
    return *this;
  }
};

// These are the standard WAVE format codes, written directly into the fmt chunk.
constexpr std::uint16_t kPcm = 1;
constexpr std::uint16_t kFloat = 3;

// Describes a WAV file to be made. The defaults alone give 8 kHz mono 16-bit PCM without samples,
// so a test names only the fields it cares about.
struct WaveShape {
  std::uint16_t tag = kPcm;
  std::uint16_t channels = 1;
  std::uint32_t rate = 8000;
  // Used as bits / 8 for the sizes, so it should be a multiple of 8.
  std::uint16_t bits = 16;
  std::uint32_t dataBytes = 0;  // 0: frames * block align
  int frames = 0;
  bool extensible = false;
  bool dataFirst = false;  // data chunk before fmt, an odd-sized chunk between
};

// Builds the body of the fmt chunk without its id and size. It takes 16 bytes in the plain form
// and 40 in the extensible one.
Bytes FormatChunk(const WaveShape& s) {
  Writer f;
  // Bytes in one frame across all channels: 2 channels of 16 bits give 4, and at 22050 Hz the byte
  // rate written below is then 88200.
  const std::uint16_t align = static_cast<std::uint16_t>(s.channels * (s.bits / 8));
  f.U16(s.extensible ? 0xFFFE : s.tag).U16(s.channels).U32(s.rate).U32(s.rate * align).U16(align).U16(s.bits);
  if (s.extensible) {
    // The extension length 22 covers 2 bytes of valid bits, 4 of channel mask and a 16-byte
    // sub-format id that opens with the real format tag. A 24-bit shape declares only 20 valid
    // bits, so a reader that mixes up valid and stored bits gives itself away.
    f.U16(22).U16(s.bits == 24 ? 20 : s.bits).U32(0x3).U16(s.tag);
    // These 14 bytes complete the sub-format id begun by the tag.
    f.Append({0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71});
  }
  return f.bytes;
}

// A WAV file; `fmt` replaces the fmt chunk's body when given.
Bytes MakeWave(const WaveShape& s, const Bytes* fmt = nullptr) {
  // A non-zero dataBytes wins over frames, which allows a size that is not a whole number of
  // frames.
  const std::uint32_t size =
      s.dataBytes != 0 ? s.dataBytes : static_cast<std::uint32_t>(s.frames * s.channels * (s.bits / 8));
  Bytes samples(size);
  // A fixed pattern that wraps at 256; since 37 is odd, no value repeats within 256 bytes.
  for (std::uint32_t i = 0; i < size; ++i) samples[i] = static_cast<std::uint8_t>(i * 37);
  Writer body;
  const Bytes format = fmt != nullptr ? *fmt : FormatChunk(s);
  if (s.dataFirst) {
    // The 5-byte LIST chunk forces a pad byte, so a reader that ignores padding misses the fmt
    // chunk after it.
    body.Chunk("data", samples).Chunk("LIST", Bytes(5, 'x')).Chunk("fmt ", format);
  } else {
    body.Chunk("fmt ", format).Chunk("data", samples);
  }
  Writer file;
  // The RIFF size counts the WAVE tag and the chunks but not the first 8 bytes. 100 stereo 16-bit
  // frames make 24 + 408 bytes of chunks, so the field holds 436 and the file has 444 bytes.
  file.Tag("RIFF").U32(static_cast<std::uint32_t>(4 + body.bytes.size())).Tag("WAVE").Append(body.bytes);
  return file.bytes;
}

// 16-bit PCM with a tone, for the encoder.
Bytes MakeTone(int channels, int rate, int frames) {
  Writer data;
  for (int i = 0; i < frames; ++i) {
    // The peak of 8000 is well inside the 16-bit range, so the cast cannot overflow.
    const auto v = static_cast<std::int16_t>(8000 * std::sin(i * 0.05));
    // Each channel gets the same value, and the cast to unsigned keeps the two's complement bits.
    for (int c = 0; c < channels; ++c) data.U16(static_cast<std::uint16_t>(v));
  }
  WaveShape shape{.channels = static_cast<std::uint16_t>(channels), .rate = static_cast<std::uint32_t>(rate)};
  shape.dataBytes = static_cast<std::uint32_t>(data.bytes.size());
  Bytes wave = MakeWave(shape);
  // Replaces the filler pattern with the tone. This works because the data chunk is the last one
  // and 16-bit samples take an even number of bytes, so no pad byte follows them.
  std::copy(data.bytes.begin(), data.bytes.end(), wave.end() - static_cast<std::ptrdiff_t>(data.bytes.size()));
  return wave;
}

// Ogg Vorbis made at test time by vorbis-tools' encoder (scripts/install-deps.sh).
Bytes EncodeOgg(const fs::path& dir, int channels, int rate, int frames) {
  // Checked up front so that a machine without the encoder gets a clear failure. The caller then
  // receives an empty result and has to stop on it.
  if (std::system("command -v oggenc > /dev/null 2>&1") != 0) {
    ADD_FAILURE() << "oggenc not found: install vorbis-tools (scripts/install-deps.sh)";
    return {};
  }
  fs::create_directories(dir);
  const fs::path wav = dir / "tone.wav";
  const fs::path ogg = dir / "tone.ogg";
  engine::File::WriteAllBytes(wav.string(), MakeTone(channels, rate, frames));
  // The paths are put in single quotes for the shell, so they must not contain one themselves.
  const std::string command = "oggenc -Q -o '" + ogg.string() + "' '" + wav.string() + "'";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  Bytes bytes;
  EXPECT_TRUE(engine::File::TryReadAllBytes(ogg.string(), bytes));
  return bytes;
}

std::string ReadError(const Bytes& bytes) {
  AudioFileInfo info;
  // A value no file can yield, set so that a refused read that still writes to the result is
  // noticed.
  info.samples = -7;
  std::string error;
  // Returned as text, so that a wrongly accepted file shows up in the caller's substring check
  // instead of passing unnoticed.
  if (AudioFileInfo::Read(bytes, info, error)) return "(accepted)";
  EXPECT_EQ(info.samples, -7) << "a refused file changed the result";
  EXPECT_FALSE(error.empty());
  return error;
}

// An Ogg page has a 27-byte header whose last byte counts the segments, then one length byte per
// segment, then the data. Two segments of 255 and 10 bytes give 27 + 2 + 265 = 294. Nothing is
// checked against the end of the buffer, so `at` must be the start of a complete page.
std::size_t PageSize(const Bytes& ogg, std::size_t at) {
  const std::size_t segments = ogg[at + 26];
  std::size_t size = 27 + segments;
  for (std::size_t i = 0; i < segments; ++i) size += ogg[at + 27 + i];
  return size;
}

// Offsets of the pages of a well-formed file.
std::vector<std::size_t> PageOffsets(const Bytes& ogg) {
  std::vector<std::size_t> offsets;
  // Each step is at least 27 bytes, so the loop ends; it lands on page starts only when the pages
  // follow one another without gaps.
  for (std::size_t at = 0; at < ogg.size(); at += PageSize(ogg, at)) offsets.push_back(at);
  return offsets;
}

// Recomputes the checksum of the page at `at` after an edit.
void FixChecksum(Bytes& ogg, std::size_t at) {
  // The old checksum is still in the page at this point, so the result is right only if
  // OggChecksum leaves those four bytes out. The edit must not have touched the segment table,
  // which gives the page's extent.
  const std::uint32_t crc = AudioFileInfo::OggChecksum(std::span(ogg).subspan(at, PageSize(ogg, at)));
  // The checksum field is at bytes 22 to 25 of the page header, lowest byte first.
  for (int i = 0; i < 4; ++i) ogg[at + 22 + i] = static_cast<std::uint8_t>(crc >> (8 * i));
}

TEST(AudioFileInfoTest, ReadsTheShapeOfEveryWavVariant) {
  struct Case {
    const char* name;
    WaveShape shape;
    int samples;
    float length;  // seconds, of the clip made from it
  };
  // The length is samples divided by rate, so 441 frames at 22050 Hz last 0.02 s. Seven bytes of
  // 16-bit mono hold 3 whole frames, and 3 / 8000 is 0.000375 s.
  const Case cases[] = {
      {"pcm8 mono", {.tag = kPcm, .channels = 1, .rate = 8000, .bits = 8, .frames = 800}, 800, 0.1f},
      {"pcm16 stereo", {.tag = kPcm, .channels = 2, .rate = 44100, .bits = 16, .frames = 4410}, 4410, 0.1f},
      {"pcm24 mono", {.tag = kPcm, .channels = 1, .rate = 48000, .bits = 24, .frames = 1200}, 1200, 0.025f},
      {"pcm32 stereo", {.tag = kPcm, .channels = 2, .rate = 22050, .bits = 32, .frames = 441}, 441, 0.02f},
      {"float32 stereo", {.tag = kFloat, .channels = 2, .rate = 32000, .bits = 32, .frames = 640}, 640, 0.02f},
      {"float64 mono", {.tag = kFloat, .channels = 1, .rate = 16000, .bits = 64, .frames = 16000}, 16000, 1.0f},
      {"extensible pcm24 6ch",
       {.tag = kPcm, .channels = 6, .rate = 48000, .bits = 24, .frames = 96, .extensible = true},
       96,
       0.002f},
      {"extensible float32",
       {.tag = kFloat, .channels = 2, .rate = 44100, .bits = 32, .frames = 441, .extensible = true},
       441,
       0.01f},
      {"data before fmt, odd chunk padded",
       {.channels = 1, .rate = 11025, .bits = 16, .frames = 2205, .dataFirst = true},
       2205,
       0.2f},
      // 7 bytes of 2-byte frames: the partial frame is no sample.
      {"partial last frame", {.channels = 1, .rate = 8000, .bits = 16, .dataBytes = 7}, 3, 0.000375f},
      {"no samples", {.channels = 2, .rate = 8000, .bits = 16, .frames = 0}, 0, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AudioFileInfo info;
    std::string error;
    ASSERT_TRUE(AudioFileInfo::Read(MakeWave(c.shape), info, error)) << error;
    EXPECT_EQ(info.format, AudioFileInfo::Format::Wave);
    EXPECT_EQ(info.samples, c.samples);
    EXPECT_EQ(info.channels, c.shape.channels);
    EXPECT_EQ(info.frequency, static_cast<int>(c.shape.rate));
    // The stored width is expected: the extensible 24-bit case declares 20 valid bits and must
    // still report 24.
    EXPECT_EQ(info.bitsPerSample, c.shape.bits);
    // The same bytes go through the decoder as well, so that the shape read from the header and
    // the finished clip are held to the same numbers.
    const engine::Ref<engine::AudioClip> clip = AudioClipDecoder::FromBytes("c", MakeWave(c.shape), "test", error);
    ASSERT_NE(clip, nullptr) << error;
    EXPECT_EQ(clip->channels(), c.shape.channels);
    EXPECT_EQ(clip->frequency(), static_cast<int>(c.shape.rate));
    EXPECT_FLOAT_EQ(clip->length(), c.length);
  }
  // A last odd chunk whose pad byte the writer left out still reads.
  Bytes unpadded = MakeWave({.channels = 1, .rate = 8000, .bits = 8, .frames = 5});
  // The RIFF size still counts the removed pad byte: it declares 50 bytes in all and the file has
  // 49. This is the one shortfall that must be accepted; the next test expects other cuts to be
  // refused.
  unpadded.pop_back();
  AudioFileInfo info;
  std::string error;
  ASSERT_TRUE(AudioFileInfo::Read(unpadded, info, error)) << error;
  EXPECT_EQ(info.samples, 5);
}

TEST(AudioFileInfoTest, RefusesMalformedWavFilesWithTheReason) {
  // The edits below rely on this layout: the fmt chunk at 12 with its body at 20, the data chunk
  // at 36 with its size at 40, samples from 44. There are 400 bytes of samples and 444 in all.
  const WaveShape good{.channels = 2, .rate = 22050, .bits = 16, .frames = 100};
  // Edits the fmt body before the file is put together, so the chunk and RIFF sizes fit the edited
  // body and only the intended field is bad.
  auto withFormat = [&](auto edit) {
    Bytes fmt = FormatChunk(good);
    edit(fmt);
    return MakeWave(good, &fmt);
  };
  // Offsets are within the fmt body: 0 format tag, 2 channels, 4 sample rate, 8 byte rate, 12
  // block align, 14 bits per sample.
  auto set16 = [](Bytes& b, std::size_t at, std::uint16_t v) {
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
  };
  Bytes dataTooLong = MakeWave(good);
  dataTooLong[40] = 0xFF;  // the data chunk's size: 400 -> 511
  Bytes declaredTooLong = MakeWave(good);
  // Changes the second byte of the RIFF size: 436 is 0x01B4 and becomes 0x40B4, or 16564, far more
  // than the file holds.
  declaredTooLong[5] = 0x40;
  Bytes extensibleUnknown = MakeWave({.channels = 2, .rate = 8000, .bits = 16, .frames = 4, .extensible = true});
  // The fmt body starts at 20 and its sub-format id at 24 within it. Offset 26 is thus just past
  // the format tag, which stays valid while the rest of the id no longer matches.
  extensibleUnknown[20 + 26] ^= 0xFF;  // a GUID byte of the sub-format
  Bytes noData = MakeWave(good);
  // Renaming the chunk keeps its size right, so the reader can step over it and then finds no
  // samples.
  std::memcpy(noData.data() + 36, "junk", 4);
  Bytes twoFormats = MakeWave(good);
  // The data chunk turns into a second fmt chunk with a sound size, so the repetition itself has
  // to be caught.
  std::memcpy(twoFormats.data() + 36, "fmt ", 4);

  // Each expected text is a part of the message, so the tests fix the reason but not the full
  // wording.
  const std::pair<Bytes, std::string> cases[] = {
      {{}, "not a WAV or Ogg Vorbis file (0 bytes)"},
      {Bytes{'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A'}, "WAV: truncated header (10 bytes)"},
      {Writer().Tag("RIFF").U32(4).Tag("AVI ").bytes, "WAV: RIFF form \"AVI \" is not WAVE"},
      {Writer().Tag("\x89PNG\r\n\x1a\n").U32(0).bytes, "not a WAV or Ogg Vorbis file"},
      {Writer().Tag("RIFX").U32(4).Tag("WAVE").bytes, "big-endian (RIFX)"},
      {declaredTooLong, "WAV: truncated: the header declares"},
      {[&] {
         // The sizes in the headers stay as they were, so the file ends 10 bytes before its
         // declared end.
         Bytes b = MakeWave(good);
         b.resize(b.size() - 10);
         return b;
       }(),
       "WAV: truncated: the header declares"},
      {dataTooLong, "WAV: \"data\" chunk runs past the end of the file"},
      {noData, "WAV: no data chunk"},
      {Writer().Tag("RIFF").U32(16).Tag("WAVE").Chunk("data", Bytes(4)).bytes, "WAV: no fmt chunk"},
      {twoFormats, "WAV: two \"fmt \" chunks"},
      {withFormat([](Bytes& f) { f.resize(14); }), "WAV: fmt chunk too short (14 bytes, need 16)"},
      {withFormat([&](Bytes& f) { set16(f, 2, 0); }), "WAV: zero channels"},
      {withFormat([](Bytes& f) { std::fill(f.begin() + 4, f.begin() + 8, 0); }), "WAV: zero sample rate"},
      {withFormat([&](Bytes& f) { set16(f, 0, 2); }), "WAV: format 0x0002 (MS ADPCM) is not supported"},
      {withFormat([&](Bytes& f) { set16(f, 14, 12); }), "WAV: 12-bit PCM is not supported"},
      {withFormat([&](Bytes& f) { set16(f, 0, kFloat); }), "WAV: 16-bit float is not supported"},
      {withFormat([&](Bytes& f) { set16(f, 12, 3); }), "WAV: block align 3 does not match 2 channels of 16 bits (4)"},
      {withFormat([&](Bytes& f) { set16(f, 0, 0xFFFE); }), "WAV: extensible fmt chunk too short"},
      {extensibleUnknown, "WAV: unknown extensible sub-format"},
  };
  for (const auto& [bytes, expected] : cases) {
    SCOPED_TRACE(expected);
    EXPECT_THAT(ReadError(bytes), ::testing::HasSubstr(expected));
  }
  // No cut of a file is read as a shorter one (nor read past: the
  // sanitizer build watches).
  const Bytes whole = MakeWave(good);
  // Covers each proper prefix, from empty to one byte short. The data size is even, so the
  // leniency for a missing pad byte cannot apply to the last cut.
  for (std::size_t n = 0; n < whole.size(); ++n) {
    AudioFileInfo info;
    std::string error;
    EXPECT_FALSE(AudioFileInfo::Read(std::span(whole).first(n), info, error)) << n;
  }
}

TEST(AudioFileInfoTest, ReadsOggVorbisAndRefusesDamagedStreams) {
  // The process id keeps test processes that run at the same time out of each other's files.
  const fs::path dir = fs::temp_directory_path() / ("corvane-media-ogg-" + std::to_string(::getpid()));
  const Bytes ogg = EncodeOgg(dir, 2, 22050, 12345);
  const Bytes mono = EncodeOgg(dir / "mono", 1, 8000, 800);
  // Removed before the ASSERT, so the directory goes away even when encoding failed.
  fs::remove_all(dir);
  ASSERT_FALSE(ogg.empty());
  // The tuples hold pointers, which avoids copying the encoded files.
  for (const auto& [bytes, channels, rate, samples] :
       {std::tuple{&ogg, 2, 22050, 12345}, std::tuple{&mono, 1, 8000, 800}}) {
    AudioFileInfo info;
    std::string error;
    ASSERT_TRUE(AudioFileInfo::Read(*bytes, info, error)) << error;
    EXPECT_EQ(info.format, AudioFileInfo::Format::OggVorbis);
    EXPECT_EQ(info.channels, channels);
    EXPECT_EQ(info.frequency, rate);
    EXPECT_EQ(info.samples, samples);
  }

  const std::vector<std::size_t> pages = PageOffsets(ogg);
  // The edits need three pages: the identification header on the first, comments and setup
  // starting on the second, audio on the third.
  ASSERT_GE(pages.size(), 3u);
  Bytes flipped = ogg;
  // The checksum is deliberately not recomputed here. The other edits to header fields do
  // recompute it, or the reader would stop at the checksum before it reached the field under test.
  flipped[pages[2] + PageSize(ogg, pages[2]) - 1] ^= 0x10;  // the last byte of an audio page
  Bytes noChannels = ogg;
  // 27 plus the segment count is where the page's data starts. The channel count follows the
  // packet type, the 6 letters of "vorbis" and a 4-byte version: 1 + 6 + 4 = 11.
  noChannels[27 + noChannels[26] + 11] = 0;
  FixChecksum(noChannels, 0);
  Bytes badSetup = ogg;  // the setup header ("\x05vorbis...") follows the comments on the second page
  // The search starts at the second page, and the -1 leaves the literal's terminating zero out of
  // the pattern.
  const auto setup = std::search(badSetup.begin() + static_cast<std::ptrdiff_t>(pages[1]), badSetup.end(),
                                 std::begin("\x05vorbis"), std::end("\x05vorbis") - 1);
  ASSERT_NE(setup, badSetup.end());
  // Offset 8 skips the 7-byte packet header and the codebook count.
  setup[8] ^= 0xFF;  // the first codebook's sync pattern
  FixChecksum(badSetup, pages[1]);
  Bytes notVorbis = ogg;
  // Changes only the first letter of the "vorbis" signature, which must match in case too.
  notVorbis[27 + notVorbis[26] + 1] = 'V';
  FixChecksum(notVorbis, 0);
  // A vendor string longer than its packet: the decoder would write past its memory.
  Bytes longVendor = ogg;
  const auto comment = std::search(longVendor.begin() + static_cast<std::ptrdiff_t>(pages[1]), longVendor.end(),
                                   std::begin("\x03vorbis"), std::end("\x03vorbis") - 1);
  ASSERT_NE(comment, longVendor.end());
  // The vendor length is the 4-byte number right after the 7-byte packet header; it becomes
  // 0xF0F0F0F0, about 4 billion.
  std::fill(comment + 7, comment + 11, 0xF0);
  FixChecksum(longVendor, pages[1]);
  Bytes badBlocks = ogg;
  // The block sizes share byte 28 of the identification packet, one exponent in each half: 5
  // stands for 2^5 = 32.
  badBlocks[27 + badBlocks[26] + 28] = 0x55;  // block sizes of 32 samples: below the least
  FixChecksum(badBlocks, 0);
  Bytes chained = ogg;
  // Both streams are intact on their own, so only their being joined can be the reason for
  // refusal.
  chained.insert(chained.end(), mono.begin(), mono.end());

  // The first three cases cut the file at a page border, inside the last page and inside the first
  // 27-byte header, as each has its own message.
  const std::pair<Bytes, std::string> cases[] = {
      {Bytes(ogg.begin(), ogg.begin() + static_cast<std::ptrdiff_t>(pages.back())),
       "Ogg: truncated: the stream has no last page"},
      {Bytes(ogg.begin(), ogg.end() - 1), "runs past the end of the file"},
      {Bytes(ogg.begin(), ogg.begin() + 20), "Ogg: truncated page header at byte 0"},
      {flipped, "fails its checksum"},
      {noChannels, "Ogg: zero channels"},
      {notVorbis, "Ogg: the stream is not Vorbis"},
      {badSetup, "Ogg: Vorbis headers refused"},
      {longVendor, "Ogg: bad Vorbis comment header"},
      {badBlocks, "Ogg: bad Vorbis identification header"},
      {chained, "more than one logical stream"},
      {[&] {
         // One stray byte after the last page must be read as the start of a cut page, not
         // skipped.
         Bytes b = ogg;
         b.push_back(0);
         return b;
       }(),
       "Ogg: truncated page header at byte"},
  };
  for (const auto& [bytes, expected] : cases) {
    SCOPED_TRACE(expected);
    EXPECT_THAT(ReadError(bytes), ::testing::HasSubstr(expected));
  }
  // Samples the proper prefixes from the empty one on. The step of 97 bytes makes the cuts fall at
  // varied places within the pages.
  for (std::size_t n = 0; n < ogg.size(); n += 97) {
    AudioFileInfo info;
    std::string error;
    EXPECT_FALSE(AudioFileInfo::Read(std::span(ogg).first(n), info, error)) << n;
  }
}

// A project with sounds and a door's clips, controller and override
// controller, built with the real builder; types come from the file names.
class MediaContentTest : public ContentFixture {
 protected:
  void BuildMedia() {
    const fs::path project = root_ / "project";
    fs::create_directories(project / "sfx");
    // 22050 frames at 44100 Hz last half a second, which the load test checks.
    engine::File::WriteAllBytes((project / "sfx/click.wav").string(),
                                MakeWave({.tag = kPcm, .channels = 2, .rate = 44100, .bits = 16, .frames = 22050}));
    const Bytes ogg = EncodeOgg(root_ / "encode", 1, 22050, 11025);
    engine::File::WriteAllBytes((project / "sfx/theme.ogg").string(), ogg);
    // Starts like a WAV file but has no valid header. The build has to accept it, since the
    // failure is expected only when the asset is loaded.
    WriteText(project / "sfx/broken.wav", "RIFF but not really");
    // The events are listed with the later one first, so that the test can see them sorted by time
    // after loading.
    WriteText(project / "anim/door_open.anim.json", R"({"type": "AnimationClip", "name": "door_open", "fields": {
      "length": 0.5, "frameRate": 30, "wrapMode": "Once",
      "events": [{"fields": {"time": 0.5, "functionName": "Opened", "stringParameter": "wide"}},
                 {"fields": {"time": 0.1, "functionName": "Creak", "intParameter": 2}}]}})");
    WriteText(project / "anim/door_closed.anim.json",
              R"({"type": "AnimationClip", "name": "door_closed", "fields": {"length": 1, "wrapMode": "Loop"}})");
    WriteText(project / "anim/red_door_open.anim.json",
              R"({"type": "AnimationClip", "name": "red_door_open", "fields": {"length": 0.25}})");
    // The states "open" and "ajar" use the same clip, so three states refer to two distinct clips.
    WriteText(project / "anim/door.controller.json", R"({"type": "AnimatorController", "name": "door", "fields": {
      "parameters": [{"fields": {"name": "open", "type": "Bool"}}],
      "states": [{"fields": {"name": "closed", "motion": {"asset": "anim/door_closed.anim.json"}}},
                 {"fields": {"name": "open", "motion": {"asset": "anim/door_open.anim.json"}}},
                 {"fields": {"name": "ajar", "motion": {"asset": "anim/door_open.anim.json"}, "speed": 0.5}}],
      "transitions": [{"fields": {"from": "closed", "to": "open",
                                  "conditions": [{"fields": {"mode": "If", "parameter": "open"}}]}}],
      "defaultState": "closed"}})");
    // Overrides only the open clip; the closed one has to fall through to the original.
    WriteText(project / "anim/red_door.overrideController.json", R"({"type": "AnimatorOverrideController", "fields": {
      "runtimeAnimatorController": {"asset": "anim/door.controller.json"},
      "overrides": [{"fields": {"originalClip": {"asset": "anim/door_open.anim.json"},
                                "overrideClip": {"asset": "anim/red_door_open.anim.json"}}}]}})");
    // Names itself as its base controller, to check that the loader detects the cycle instead of
    // following it without end.
    WriteText(project / "anim/loop.overrideController.json", R"({"type": "AnimatorOverrideController", "fields": {
      "runtimeAnimatorController": {"asset": "anim/loop.overrideController.json"}}})");
    engine::File::WriteAllBytes((project / "sfx/creak.wav").string(),
                                MakeWave({.tag = kPcm, .channels = 1, .rate = 8000, .bits = 8, .frames = 4000}));
    WriteText(project / "door.prefab.json", R"({"name": "Door", "root": {"name": "Door", "components": [
      {"type": "Animator", "fields": {"runtimeAnimatorController": {"asset": "anim/red_door.overrideController.json"}}},
      {"type": "AudioSource", "fields": {"clip": {"asset": "sfx/creak.wav"}, "playOnAwake": false}}]}})");
    // The creak sound is in the door group, so the prefab finds both its controller and its sound
    // in its own bundle. The sound group holds the files that are loaded only by themselves.
    WriteText(project / "content.json", R"({"name": "media", "localLoadPath": "{ContentOut}/local", "groups": [
      {"name": "sound", "location": "local", "assets": [
        {"path": "sfx/click.wav", "address": "click"}, {"path": "sfx/theme.ogg", "address": "theme"},
        {"path": "sfx/broken.wav", "address": "broken"}]},
      {"name": "door", "location": "local", "assets": [
        {"path": "anim/door_open.anim.json", "address": "door_open"},
        {"path": "anim/door_closed.anim.json", "address": "door_closed"},
        {"path": "anim/red_door_open.anim.json", "address": "red_door_open"},
        {"path": "anim/door.controller.json", "address": "door"},
        {"path": "anim/red_door.overrideController.json", "address": "red_door"},
        {"path": "anim/loop.overrideController.json", "address": "loop"},
        {"path": "sfx/creak.wav", "address": "creak"}, {"path": "door.prefab.json", "address": "door_prefab"}]}]})");
    ASSERT_FALSE(BuildProject(project / "content.json").empty());
  }

  // Loads and waits, and keeps the handle in handles_ so that the asset's operation stays
  // referenced until TearDown. On failure the checks are only recorded, so callers test the result
  // for null before using it.
  template <class T>
  engine::Ref<T> Load(const std::string& address) {
    AsyncOperationHandle handle = ContentSystem::instance().LoadAssetAsync<T>(address);
    EXPECT_TRUE(handle.WaitForCompletion());
    EXPECT_EQ(handle.Status(), AsyncOperationStatus::Succeeded) << address << ": " << handle.OperationException();
    engine::Ref<T> result = handle.ResultAs<T>();
    handles_.push_back(handle);
    return result;
  }
  std::string LoadError(const std::string& address, engine::TypeId type) {
    AsyncOperationHandle handle = ContentSystem::instance().LoadAssetAsync(address, type);
    handle.WaitForCompletion();
    EXPECT_EQ(handle.Status(), AsyncOperationStatus::Failed) << address;
    // Copied out before the release, after which the handle is no longer valid.
    const std::string error = handle.OperationException();
    handle.Release();
    return error;
  }
  void TearDown() override {
    // The handles go first, while the content system the base class tears down is still in place.
    for (AsyncOperationHandle& handle : handles_) handle.Release();
    ContentFixture::TearDown();
  }
  // One entry per successful or failed Load call; LoadError releases its own handle and adds none.
  std::vector<AsyncOperationHandle> handles_;
};

// Loads the controllers first, in a process that registered no animation
// types, so the content system alone must know the type names.
TEST_F(MediaContentTest, ControllersClipsAndSoundsLoadByAddress) {
  BuildMedia();
  ASSERT_TRUE(Initialise());
  // Asked for by the base type and then cast, which shows that a lookup by base type finds the
  // derived controller.
  auto door = Load<engine::RuntimeAnimatorController>("door").Cast<engine::AnimatorController>();
  ASSERT_NE(door, nullptr);
  EXPECT_EQ(door->name(), "door");
  ASSERT_EQ(door->states().size(), 3u);
  engine::AnimationClip* open = door->FindState("open")->getMotion();
  ASSERT_NE(open, nullptr);
  EXPECT_EQ(open->name(), "door_open");
  EXPECT_EQ(door->FindState("ajar")->getMotion(), open);  // one entry, one object
  ASSERT_EQ(open->events().size(), 2u);
  EXPECT_EQ(open->events()[0]->functionName, "Creak");  // sorted by time
  EXPECT_EQ(open->events()[1]->stringParameter, "wide");
  EXPECT_EQ(door->animationClips().size(), 2u);

  auto red = Load<engine::AnimatorOverrideController>("red_door");
  ASSERT_NE(red, nullptr);
  ASSERT_NE(red->runtimeAnimatorController(), nullptr);
  // The override controller exposes the state machine of its base, so the state still names the
  // original clip; ResolveClip does the replacement.
  engine::AnimationClip* baseOpen = red->stateMachine()->FindState("open")->getMotion();
  ASSERT_NE(red->ResolveClip(baseOpen), nullptr);
  EXPECT_EQ(red->ResolveClip(baseOpen)->name(), "red_door_open");
  // A clip without an override resolves to itself.
  EXPECT_EQ(red->ResolveClip(red->stateMachine()->FindState("closed")->getMotion())->name(), "door_closed");

  auto clip = Load<engine::AnimationClip>("door_open");
  ASSERT_NE(clip, nullptr);
  EXPECT_FLOAT_EQ(clip->length(), 0.5f);
  EXPECT_FLOAT_EQ(clip->frameRate(), 30.0f);

  auto click = Load<engine::AudioClip>("click");
  ASSERT_NE(click, nullptr);
  EXPECT_EQ(click->name(), "click");
  EXPECT_EQ(click->samples(), 22050);
  EXPECT_EQ(click->channels(), 2);
  EXPECT_EQ(click->frequency(), 44100);
  EXPECT_FLOAT_EQ(click->length(), 0.5f);
  // 11025 samples at 22050 Hz give the half second expected below, so encoding must keep the exact
  // sample count.
  auto theme = Load<engine::AudioClip>("theme");
  ASSERT_NE(theme, nullptr);
  EXPECT_EQ(theme->samples(), 11025);
  EXPECT_EQ(theme->channels(), 1);
  EXPECT_FLOAT_EQ(theme->length(), 0.5f);
}

// A template's components reach a controller (through its override) and a
// sound of the template's own bundle.
TEST_F(MediaContentTest, TemplatesReferToControllersAndSoundsOfTheirBundle) {
  BuildMedia();
  ASSERT_TRUE(Initialise());
  auto door = Load<engine::GameObject>("door_prefab");
  ASSERT_NE(door, nullptr);
  // GetComponent returns bare pointers; they are used only while door holds the template.
  auto* animator = door->GetComponent<engine::Animator>();
  ASSERT_NE(animator, nullptr);
  engine::RuntimeAnimatorController* controller = animator->runtimeAnimatorController();
  ASSERT_NE(controller, nullptr);
  // The state machine gives the original clip, so the red name below proves that the prefab points
  // at the override controller and not at its base.
  engine::AnimationClip* open = controller->stateMachine()->FindState("open")->getMotion();
  EXPECT_EQ(controller->ResolveClip(open)->name(), "red_door_open");
  auto* source = door->GetComponent<engine::AudioSource>();
  ASSERT_NE(source, nullptr);
  ASSERT_NE(source->clip(), nullptr);
  EXPECT_EQ(source->clip()->samples(), 4000);
  EXPECT_FLOAT_EQ(source->clip()->length(), 0.5f);
}

TEST_F(MediaContentTest, BadSoundsAndSelfReferringControllersFailTheirLoad) {
  BuildMedia();
  ASSERT_TRUE(Initialise());
  // The message must carry the address, the source path and the decoder's own reason, in that
  // order.
  EXPECT_THAT(LoadError("broken", engine::AudioClip::StaticTypeId()),
              ::testing::HasSubstr("asset broken: sfx/broken.wav: WAV: "));
  // The message spells out the chain of references; for a controller based on itself it is the
  // same path twice.
  EXPECT_THAT(LoadError("loop", engine::AnimatorOverrideController::StaticTypeId()),
              ::testing::HasSubstr("refers back to itself: anim/loop.overrideController.json -> "
                                   "anim/loop.overrideController.json"));
  // Asked for as another type, a sound is no location at all.
  EXPECT_THAT(LoadError("click", engine::AnimationClip::StaticTypeId()), ::testing::HasSubstr("no location"));
}

}  // namespace
}  // namespace contenttest
