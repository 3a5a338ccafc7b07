// 0-packing: the published vectors, round trips over random data of every
// density, long raw runs, and truncated streams.

#include <gtest/gtest.h>

#include <string>

#include "tests/luamodules/sproto/SprotoTestState.h"

namespace {

using corvane_test::SprotoTestState;

// Every group of eight bytes becomes a tag byte with one bit per non-zero byte, lowest bit first,
// followed by those bytes. 08 00 00 00 03 00 02 00 has bits 0, 4 and 6 set, so it packs to 51 08
// 03 02.
TEST(SprotoPack, PublishedVectorsPackAndUnpack) {
  SprotoTestState state;
  // FF starts a raw run, and the next byte is the number of groups minus one: 30 bytes pad to four
  // groups, giving FF 03.
  const struct {
    const char* plain;
    const char* packed;
  } cases[] = {
      {"08 00 00 00 03 00 02 00 19 00 00 00 AA 01 00 00", "51 08 03 02 31 19 AA 01"},
      {"8A 8A 8A 8A 8A 8A 8A 8A 8A 8A 8A 8A 8A 8A 8A 8A 8A 8A 8A 8A 8A 8A 8A 8A 8A 8A 8A 8A 8A 8A",
       "FF 03 8A 8A 8A 8A 8A 8A 8A 8A 8A 8A 8A 8A 8A 8A 8A 8A 8A 8A 8A 8A 8A 8A 8A 8A 8A 8A 8A 8A 8A 8A 00 00"},
      {"03 00 00 00 1C 00 02 00 05 00 00 00 41 6C 69 63 65", "51 03 1C 02 F1 05 41 6C 69 63 01 65"},
      {"01 02 03 04 05 06 07 08 00 00 00 00 00 00 00 00", "FF 00 01 02 03 04 05 06 07 08 00"},
      {"", ""},
      {"00", "00"},
  };
  for (const auto& c : cases) {
    state.SetGlobalString("PLAIN", c.plain);
    state.SetGlobalString("PACKED", c.packed);
    // Both sides pass through hex, so the spacing of the literals does not matter.
    EXPECT_EQ(state.Eval("return hex(core.pack(unhex(PLAIN)))"), state.Eval("return hex(unhex(PACKED))"))
        << c.plain;
    // Unpacking yields the input padded with zeros to a multiple of 8.
    EXPECT_EQ(state.Eval("local p = unhex(PLAIN) "
                         "return hex(core.unpack(unhex(PACKED))) == hex(p .. string.rep('\\0', (8 - #p % 8) % 8))"
                         " and 'ok'"),
              "ok")
        << c.packed;
  }
  // A size argument packs only that prefix.
  EXPECT_EQ(state.Eval("return hex(core.pack(unhex('03 00 00 00 1C 00 02 00 05 00 00 00 41 6C 69'), 15))"),
            "51 03 1C 02 71 05 41 6C 69");
}

TEST(SprotoPack, RandomDataOfEveryDensityRoundTrips) {
  SprotoTestState state;
  // density is the share of non-zero bytes. The outer % 8 keeps a length that is already a
  // multiple of 8 from gaining a whole extra group. The size limit allows two header bytes per
  // started run of 2048 bytes plus two more: 3000 dense bytes may take up to 3006.
  EXPECT_EQ(state.Eval(R"(
    math.randomseed(1234)
    for round = 1, 400 do
      local n = math.random(0, 3000)
      local density = math.random(0, 10) / 10
      local bytes = {}
      for i = 1, n do
        bytes[i] = math.random() < density and string.char(math.random(1, 255)) or "\0"
      end
      local plain = table.concat(bytes)
      local packed = core.pack(plain)
      local padded = plain .. string.rep("\0", (8 - n % 8) % 8)
      if core.unpack(packed) ~= padded then return "mismatch, length " .. n .. " density " .. density end
      if #packed > #padded + 2 * math.ceil(#padded / 2048) + 2 then return "packed too long: " .. #packed end
    end
    return "ok")"),
            "ok");
}

// The total is 300 * 8 data bytes plus two headers of two bytes, or 2404. The second header sits
// at 2051, after the first header and 2048 raw bytes.
TEST(SprotoPack, RawRunsSplitAfter256Groups) {
  SprotoTestState state;
  // 300 dense groups: a full run of 256 (FF FF), then one of 44 (FF 2B).
  EXPECT_EQ(state.Eval(R"(
    local plain = string.rep("\1\2\3\4\5\6\7\8", 300)
    local packed = core.pack(plain)
    if core.unpack(packed) ~= plain then return "round trip" end
    return #packed .. " " .. hex(packed:sub(1, 2)) .. " " .. hex(packed:sub(2051, 2052)))"),
            "2404 FF FF FF 2B");
  // Groups with six or seven non-zero bytes extend a run; five end it.
  EXPECT_EQ(state.Eval(R"(
    local dense, six, five = "\1\1\1\1\1\1\1\1", "\1\1\0\1\1\0\1\1", "\1\0\1\0\1\0\1\1"
    return hex(core.pack(dense .. six .. five)))"),
            "FF 01 01 01 01 01 01 01 01 01 01 01 00 01 01 00 01 01 D5 01 01 01 01 01");
}

TEST(SprotoPack, LargeAndSmallCallsInTurnShareTheScratchSpace) {
  SprotoTestState state;
  // Results over 1 MB give the shared scratch space back; the calls after
  // them must neither see old bytes nor touch freed memory.
  EXPECT_EQ(state.Eval(R"(
    local big = string.rep("\1\0\2\0\0\3\4\5", 200000)
    local small = "\9\0\0\7"
    for _ = 1, 3 do
      local packedBig, packedSmall = core.pack(big), core.pack(small)
      if core.unpack(packedBig) ~= big then return "big" end
      if core.unpack(packedSmall) ~= small .. "\0\0\0\0" then return "small: " .. hex(core.unpack(packedSmall)) end
      if hex(packedSmall) ~= "09 09 07" then return "packed small: " .. hex(packedSmall) end
    end
    return "ok")"),
            "ok");
}

TEST(SprotoPack, TruncatedStreamsAreRefused) {
  SprotoTestState state;
  // Each stream promises more than it holds: a missing run count, a group of eight with three
  // bytes, two flagged bytes with one present, two groups with one present, and three flagged
  // bytes with two present.
  for (const char* packed : {"FF", "FF 00 01 02 03", "03 01", "FF 01 01 01 01 01 01 01 01 01", "51 08 03"}) {
    state.SetGlobalString("PACKED", packed);
    EXPECT_NE(state.Run("core.unpack(unhex(PACKED))").find("Invalid unpack stream"), std::string::npos) << packed;
  }
  EXPECT_NE(state.Run("core.unpack({})").find("Need a string or userdata"), std::string::npos);
  // The size may shorten the input but not reach past it; 4 exceeds the three bytes given.
  EXPECT_NE(state.Run("core.pack('abc', 4)").find("size out of range"), std::string::npos);
}

}  // namespace
