// Frame format: byte-exact vectors, round trips under every option, frames
// exchanged with the lz4 command-line tool, and malformed frames.

#include <string>
#include <vector>

#include "tests/luamodules/lz4/Lz4Fixture.h"

namespace corvane_test {
namespace {

using Lz4Frame = Lz4Fixture;

TEST_F(Lz4Frame, CompressMatchesKnownFrames) {
  struct Case {
    const char* call;
    const char* hex;
  };
  // The abc frame reads: magic 04224D18, flags 60, block size 40, header checksum 82, then
  // 03000080, a little-endian length of 3 whose top bit marks stored bytes, then 616263 and four
  // zero bytes as the end mark. content_checksum turns the flags into 64 and adds four bytes at
  // the end. An options argument that is not a table leaves the frame unchanged.
  const Case cases[] = {
      {R"(lz4.compress(""))", "04224D1860408200000000"},
      {R"(lz4.compress("abc"))", "04224D186040820300008061626300000000"},
      {R"(lz4.compress("abc", {content_checksum = true}))", "04224D186440A70300008061626300000000FF53D132"},
      {R"(lz4.compress("abc", "not a table"))", "04224D186040820300008061626300000000"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(lua.Eval(std::string("return hex(") + c.call + ")"), c.hex) << c.call;
  }
}

// 65537 spills one byte into a second 64 KB block, and 5 MB exceeds the largest block size, 4 MB,
// so both linked and independent blocks get data that crosses a block boundary.
TEST_F(Lz4Frame, RoundTripsEverySizeUnderEveryOption) {
  EXPECT_EQ(lua.Run(R"(
    local options = {
      {},
      {compression_level = 9},
      {compression_level = 12, block_size = lz4.block_4MB},
      {block_independent = true, block_size = lz4.block_64KB},
      {content_checksum = true, block_checksum = true, content_size = true},
      {auto_flush = true, block_size = lz4.block_256KB, compression_level = -5},
    }
    for _, n in ipairs({0, 1, 12, 13, 65535, 65536, 65537, 5 * 1024 * 1024}) do
      local data = sample(n, n)
      for i, o in ipairs(options) do
        local back = lz4.decompress(lz4.compress(data, o))
        assert(back == data, "size " .. n .. " option set " .. i)
      end
    end
  )"),
            "");
}

// FLG is byte 5 and BD byte 6, after the 4-byte magic. 0x40 in FLG is the version, so independent
// blocks add 0x20 and give 0x60; BD is the size code times 16. The 300000 bytes exceed 256 KB
// (262144) but fit 1 MB, so a 4 MB request also ends at code 6, 0x60. The sample must be larger
// than one default block: a single-block frame is marked independent, as the known abc frame
// shows.
TEST_F(Lz4Frame, OptionsShapeTheFrameHeader) {
  // FLG bits: 5 independent, 4 block checksum, 3 content size, 2 content checksum.
  EXPECT_EQ(lua.Run(R"(
    local big = sample(300000, 3)
    local function flg(o) return lz4.compress(big, o):byte(5) end
    local function bd(o) return lz4.compress(big, o):byte(6) end
    assert(flg({}) == 0x40, "linked blocks by default")
    assert(flg({block_independent = true}) == 0x60)
    assert(flg({block_checksum = true}) == 0x50)
    assert(flg({content_size = true}) == 0x48)
    assert(flg({content_checksum = true}) == 0x44)
    assert(bd({}) == 0x40 and bd({block_size = lz4.block_256KB}) == 0x50)
    -- liblz4 shrinks the block size to the smallest that holds the input.
    assert(bd({block_size = lz4.block_1MB}) == 0x60 and bd({block_size = lz4.block_4MB}) == 0x60)
    local sizes = {}
    for _, level in ipairs({0, 9}) do sizes[level] = #lz4.compress(big, {compression_level = level}) end
    assert(sizes[9] < sizes[0], "higher level compresses better")
    assert(lz4.block_64KB == 4 and lz4.block_256KB == 5 and lz4.block_1MB == 6 and lz4.block_4MB == 7)
    assert(lz4.version:match("^%d+%.%d+%.%d+$"))
  )"),
            "");
}

TEST_F(Lz4Frame, MistypedOptionsRaise) {
  struct Case {
    const char* options;
    const char* error;
  };
  // Types are checked strictly: 0 and 1 do not pass as booleans. A block_size of 9 is a number, so
  // it gets past that check and is refused during compression, as the size codes run from 4 to 7.
  const Case cases[] = {
      {"{block_size = 'big'}", "field 'block_size' must be a number"},
      {"{compression_level = {}}", "field 'compression_level' must be a number"},
      {"{auto_flush = 1}", "field 'auto_flush' must be a boolean"},
      {"{block_independent = 'yes'}", "field 'block_independent' must be a boolean"},
      {"{content_checksum = 0}", "field 'content_checksum' must be a boolean"},
      {"{block_size = 9}", "compression failed: ERROR_maxBlockSize_invalid"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(lua.Eval(std::string("return try(lz4.compress, 'x', ") + c.options + ")"), c.error) << c.options;
  }
}

TEST_F(Lz4Frame, DecodesFramesFromTheCommandLineTool) {
  ASSERT_EQ(lua.Run("data = sample(700000, 11)"), "");
  // The plain file is written once and serves all variants, while packed is overwritten by each.
  WriteFile("plain", lua.Eval("return data"));
  const std::vector<std::string> variants = {
      "",              // linked blocks, content checksum
      "-BD -B4",       // explicitly dependent 64 KB blocks
      "-BI -B7 -BX",   // independent 4 MB blocks with block checksums
      "--content-size --no-frame-crc -9",
      "-B5 --favor-decSpeed -12",
  };
  for (const std::string& args : variants) {
    ASSERT_TRUE(RunLz4("-z " + args, "plain", "packed")) << args;
    lua.SetGlobalString("packed", ReadFile("packed"));
    EXPECT_EQ(lua.Run("assert(lz4.decompress(packed) == data)"), "") << args;
  }
  // Two frames back to back decode as their concatenation.
  ASSERT_TRUE(RunLz4("-z", "plain", "packed"));
  lua.SetGlobalString("packed", ReadFile("packed"));
  EXPECT_EQ(lua.Run("assert(lz4.decompress(packed .. lz4.compress('tail')) == data .. 'tail')"), "");
}

TEST_F(Lz4Frame, CommandLineToolDecodesOurFrames) {
  const std::vector<std::string> options = {
      "{}",
      "{content_checksum = true, block_checksum = true}",
      "{block_independent = true, block_size = lz4.block_1MB, compression_level = 10}",
      "{content_size = true, block_size = lz4.block_256KB}",
  };
  // At 900000 bytes the sample takes 14 blocks of the default 64 KB, 4 of 256 KB, or a single one
  // of 1 MB, so the tool meets frames with one block and with several.
  ASSERT_EQ(lua.Run("data = sample(900000, 5)"), "");
  const std::string data = lua.Eval("return data");
  for (const std::string& o : options) {
    WriteFile("ours.lz4", lua.Eval("return lz4.compress(data, " + o + ")"));
    ASSERT_TRUE(RunLz4("-d", "ours.lz4", "back")) << o;
    EXPECT_EQ(ReadFile("back"), data) << o;
  }
}

TEST_F(Lz4Frame, MalformedFramesRaise) {
  // Both checksums are on so that damage to the data is noticed. flip adds one modulo 256, so the
  // chosen byte does change, even from 255, which becomes 0.
  ASSERT_EQ(lua.Run(R"(
    good = lz4.compress(sample(200000, 9), {content_checksum = true, block_checksum = true})
    function flip(s, at) return s:sub(1, at - 1) .. string.char((s:byte(at) + 1) % 256) .. s:sub(at + 1) end
  )"),
            "");
  struct Case {
    const char* input;
    const char* error;
  };
  // The positions follow the frame layout: bytes 1 to 4 are the magic, 7 the header checksum, 8 to
  // 11 the first block's size, then its data, where byte 200 lies; the last four bytes are the
  // content checksum. Junk after a complete frame is read as the start of another. In the last row
  // 0 0 64 0 is little-endian for 64 * 65536 = 4194304, above the 65536 the header allows.
  const Case cases[] = {
      {"''", "decompression failed: truncated frame"},
      {"good:sub(1, 3)", "decompression failed: truncated frame"},
      {"good:sub(1, 6)", "decompression failed: truncated frame"},
      {"good:sub(1, math.floor(#good / 2))", "decompression failed: truncated frame"},
      {"good:sub(1, #good - 4)", "decompression failed: truncated frame"},
      {"good:sub(1, #good - 1)", "decompression failed: truncated frame"},
      {"flip(good, 1)", "decompression failed: ERROR_frameType_unknown"},
      {"flip(good, 7)", "decompression failed: ERROR_headerChecksum_invalid"},
      {"flip(good, #good)", "decompression failed: ERROR_contentChecksum_invalid"},
      {"flip(good, 200)", "decompression failed: ERROR_blockChecksum_invalid"},
      {"good .. 'junk junk junk'", "decompression failed: ERROR_frameType_unknown"},
      // A block header claiming 4 MB inside a 64 KB-block frame.
      {"good:sub(1, 7) .. '\\0\\0\\64\\0' .. string.rep('x', 100)", "decompression failed: ERROR_maxBlockSize_invalid"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(lua.Eval(std::string("return try(lz4.decompress, ") + c.input + ")"), c.error) << c.input;
  }
}

}  // namespace
}  // namespace corvane_test
