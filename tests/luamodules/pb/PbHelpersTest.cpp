// The helper submodules: pb.buffer, pb.slice, pb.conv, pb.io, and the
// top-level byte helpers (tohex, fromhex, result, pack, unpack).

#include "tests/luamodules/pb/PbTestSupport.h"

namespace corvane_test {
namespace {

// Lua's backslash escapes are decimal, so \150 is 96 in hex. Positions are 1-based and inclusive,
// and negative ones count from the end: 2 to -2 of six characters is 2 to 5. Digits pair up across
// separators, so ab:Cd-e gives 171 and 205.
TEST_F(PbTest, HexAndResultHelpers) {
  EXPECT_EQ(lua.Run(R"lua(
    assert(pb.tohex("\8\150\1") == "08 96 01")
    assert(pb.tohex("abc", 2) == "62 63" and pb.tohex("abc", -1) == "63" and pb.tohex("") == "")
    assert(pb.fromhex("08 96 01") == "\8\150\1")
    assert(pb.fromhex("ab:Cd-e") == "\171\205")   -- non-hex ignored, odd nibble dropped
    assert(pb.result("abcdef", 2, -2) == "bcde")
  )lua"),
            "");
}

// Under i, -1 is widened to 64 bits and takes ten varint bytes, while u cuts it to 32 bits and
// takes five. Zigzag turns -1 into 1 for j and -2 into 3 for J. Parentheses put a length before
// what they enclose: v((v)) with 1 and 2 gives 01, outer length 02, inner length 01, then 02.
TEST_F(PbTest, BufferPacksFormatLetters) {
  // Without the reset before the # case, x, y, 1 and 2 would still be in front and # would insert
  // 5, not 1. Errors are searched as plain text because parentheses are magic in Lua patterns.
  EXPECT_EQ(lua.Run(R"lua(
    local buffer = require "pb.buffer"
    local cases = {
      {"vi", {8, 150}, "08 96 01"},
      {"i", {-1}, "FF FF FF FF FF FF FF FF FF 01"},
      {"u j J", {-1, -1, -2}, "FF FF FF FF 0F 01 03"},
      {"d x y", {1, 2, -1}, "01 00 00 00 02 00 00 00 FF FF FF FF"},
      {"q", {"#-2"}, "FE FF FF FF FF FF FF FF"},
      {"f F", {1.5, -2}, "00 00 C0 3F 00 00 00 00 00 00 00 C0"},
      {"b b s c", {true, false, "hi", "raw"}, "01 00 02 68 69 72 61 77"},
      {"v(vi)", {0x12, 8, 150}, "12 03 08 96 01"},
      {"v((v))", {1, 2}, "01 02 01 02"},
      {"U", {"#18446744073709551615"}, "FF FF FF FF FF FF FF FF FF 01"},
    }
    for _, c in ipairs(cases) do
      local got = pb.tohex(buffer.pack(c[1], unpack(c[2])))
      if got ~= c[3] then error(c[1] .. ": " .. got, 0) end
    end
    local b = buffer.new("x", "y")
    assert(#b == 2 and b:result() == "xy" and tostring(b):match("^pb.Buffer: "))
    assert(b:pack("vv", 1, 2) == b and pb.tohex(b:result()) == "78 79 01 02")
    b:reset()
    b:pack("vv", 1, 2)
    b:pack("#", 1)   -- a varint of #b - 1 inserted at offset 1
    assert(b:tohex() == "01 01 02", b:tohex())
    assert(b:reset("ab") == b and b:result() == "ab" and buffer("q"):result() == "q")
    -- an encode appends to a buffer, and a buffer decodes directly
    local e = buffer.new()
    assert(pb.encode("V1", {a = 150}, e) == e and pb.decode("V1", e).a == 150)
    for fmt, message in pairs({z = "invalid formater: 'z'", [")"] = "unexpected ')' in format",
                               ["(v"] = "unmatch '(' in format"}) do
      assert(errorof(buffer.pack, fmt, 1):find(message, 1, true), fmt)
    end
    b:delete()
    assert(#b == 0)
  )lua"),
            "");
}

// Each unpack goes on from where the last one stopped. *v with 1 reads the 8 at position 1 and
// leaves the cursor at 2, so +v with 2 moves to 4 and reads 18. select shows that an exhausted
// view returns one nil, not nothing.
TEST_F(PbTest, SliceReadsAndNavigatesViews) {
  // encode_order puts id (tag 16) ahead of stats (tag 114, field 14 with wire type 2), which the
  // reads below rely on. enter takes the length at the cursor and narrows the view to that
  // payload, and leave returns to the outer level just past it. On \10\5 the length 10 exceeds the
  // one byte left, so enter raises.
  EXPECT_EQ(lua.Run(R"lua(
    local slice = require "pb.slice"
    local s = slice.new("\8\150\1\18\2hi")
    assert(#s == 7 and tostring(s):match("^pb.Slice: "))
    local tag, value = s:unpack("vi")
    assert(tag == 8 and value == 150)
    assert(s:unpack("@") == 4)
    local t2, text = s:unpack("vs")
    assert(t2 == 18 and text == "hi")
    local a, b = s:unpack("v")
    assert(a == nil and b == nil and select("#", s:unpack("v")) == 1)
    assert(s:unpack("*v", 1) == 8)          -- absolute position
    assert(s:unpack("+v", 2) == 18)         -- relative move
    -- enter a length-delimited field, read inside, leave again
    local bytes = pb.encode("game.Player", {stats = {level = 3, gold = 4}, id = 9})
    pb.option "encode_order"
    bytes = pb.encode("game.Player", {stats = {level = 3, gold = 4}, id = 9})
    local v = slice(bytes)
    assert(v:unpack("v") == 16 and v:unpack("v") == 9)
    assert(v:unpack("v") == 114)
    assert(v:enter() == v and v:level() == 2)
    deq({v:unpack("vivi")}, {8, 3, 16, 4})
    assert(#v == 0)
    local same, level = v:leave()
    assert(same == v and level == 1 and #v == 0)
    local pos, start, stop = v:level(1)
    assert(pos == #bytes + 1 and start == 1 and stop == #bytes)
    -- sub-range views and decoding from a slice view
    local w = slice.new("zz\8\7zz")
    w:enter(3, 4)
    assert(pb.decode("V1", w).a == 7 and w:result() == "\8\7" and w:tohex() == "08 07")
    assert(slice.unpack("\8\1", "vv") == 8)
    assert(slice.fromhex("08 01"):unpack("vv") == 8)
    assert(errorof(slice.new("\10\5").enter, slice.new("\10\5")):find("invalid bytes length"))
    w:reset("\1\2")
    assert(#w == 2 and w:level() == 1)
    w:delete()
    assert(#w == 0 and w:unpack("v") == nil)
  )lua"),
            "");
}

// Zigzag interleaves the signs, so -1 becomes 1, 1 becomes 2 and -3 becomes 5. The 32-bit forms
// keep the low 32 bits: 0xFFFFFFFF is -1 when signed, and 2^32 + 5 comes back as 5.
TEST_F(PbTest, ConvMatchesWireForms) {
  // String mode is switched on for the last checks because the smallest int64 zigzags to 2^64 - 1,
  // which neither a double nor a signed 64-bit integer can hold.
  EXPECT_EQ(lua.Run(R"lua(
    local conv = require "pb.conv"
    assert(conv.encode_sint32(-1) == 1 and conv.decode_sint32(1) == -1 and conv.encode_sint32(1) == 2)
    assert(conv.encode_int32(0xFFFFFFFF) == -1 and conv.decode_int32(0x80000000) == -2147483648)
    assert(conv.encode_uint32(-1) == 4294967295 and conv.decode_uint32(2^32 + 5) == 5)
    assert(conv.encode_float(1.0) == 0x3F800000 and conv.decode_float(0x3FC00000) == 1.5)
    assert(conv.encode_double(1.0) == 0x3FF0000000000000 and conv.decode_double(0x4004000000000000) == 2.5)
    assert(conv.encode_sint64(-3) == 5 and conv.decode_sint64(5) == -3)
    pb.option "int64_as_string"
    assert(conv.encode_sint64("#-9223372036854775808") == "#18446744073709551615")
    assert(conv.decode_sint64("#18446744073709551615") == "#-9223372036854775808")
    assert(conv.decode_double(conv.encode_double(0.1)) == 0.1)
  )lua"),
            "");
}

// The sign of -1.0 is the top bit of its pattern, so a signed reading of 0xBFF0000000000000 would
// be negative. The largest int64 zigzags to 2^64 - 2, which has the top bit set as well.
TEST_F(PbTest, ConvDoubleBitsAreUnsignedInEveryMode) {
  // 1.0 and -1.0 have only high bits set, so they survive being held as a number, whereas -0.1
  // also fills the low bits and is tried in the two string modes only.
  EXPECT_EQ(lua.Run(R"lua(
    local conv = require "pb.conv"
    local cases = {
      {"int64_as_number", 0xBFF0000000000000, 0xFFFFFFFFFFFFFFFE},
      {"int64_as_string", "#13830554455654793216", "#18446744073709551614"},
      {"int64_as_hexstring", "#0xBFF0000000000000", "#0xFFFFFFFFFFFFFFFE"},
    }
    for _, c in ipairs(cases) do
      pb.option(c[1])
      assert(conv.encode_double(-1.0) == c[2], c[1] .. ": " .. tostring(conv.encode_double(-1.0)))
      assert(conv.encode_sint64("#9223372036854775807") == c[3], c[1])
      if c[1] ~= "int64_as_number" then    -- numbers lose the low bits
        assert(conv.decode_double(conv.encode_double(-0.1)) == -0.1, c[1])
      end
      assert(conv.encode_double(1.0) == (c[1] == "int64_as_number" and 0x3FF0000000000000 or
                                         c[1] == "int64_as_string" and "#4607182418800017408" or
                                         "#0x3FF0000000000000"), c[1])
    end
  )lua"),
            "");
}

// The list position doubles as the type id, so the names must stay in descriptor order: double is
// 1 and sint64 is 18. Input that matches nothing gives ! and -1 instead of an error.
TEST_F(PbTest, TypefmtAnswersLettersNamesAndTypeIds) {
  EXPECT_EQ(lua.Run(R"lua(
    local names = {"double", "float", "int64", "uint64", "int32", "fixed64", "fixed32", "bool", "string",
                   "group", "message", "bytes", "uint32", "enum", "sfixed32", "sfixed64", "sint32", "sint64"}
    for id, name in ipairs(names) do
      local letter, got = pb.typefmt(name)
      assert(got == id and #letter == 1, name)
      deq({pb.typefmt(letter)}, {name, id}, name)
      deq({pb.typefmt(id)}, {letter, id}, name)     -- a type id, as FieldDescriptorProto.type holds it
    end
    -- the raw letters name the type they read and write like
    local raw = {v = "int64", d = "fixed32", q = "sfixed64", c = "bytes"}
    for letter, name in pairs(raw) do assert(pb.typefmt(letter) == name, letter) end
    deq({pb.typefmt("game.Faction")}, {"enum", 14})
    deq({pb.typefmt(0)}, {"!", -1})
    deq({pb.typefmt("z")}, {"!", -1})
  )lua"),
            "");
}

// The helpers of either module take a string, a buffer or a slice. The number 5 is refused,
// although Lua's own string functions would turn it into text.
TEST_F(PbTest, HexAndResultOfAnyData) {
  EXPECT_EQ(lua.Run(R"lua(
    local buffer, slice = require "pb.buffer", require "pb.slice"
    local data = {"\1\2\3", buffer.new("\1\2\3"), slice.new("\1\2\3")}
    for i, d in ipairs(data) do
      for _, module in ipairs({buffer, slice}) do
        assert(module.tohex(d) == "01 02 03" and module.tohex(d, 2) == "02 03", i)
        assert(module.result(d, -1) == "\3", i)
      end
    end
    assert(errorof(buffer.tohex, 5):find("string/buffer/slice expected"))
  )lua"),
            "");
}

// A varint goes on while the top bit is set, so \128\128 never ends, and ten 255 bytes followed by
// 1 run past the ten bytes a 64-bit value can need. The reported offset is 1-based and names the
// start of the broken varint, not the byte where reading stopped.
TEST_F(PbTest, SliceRaisesOnMalformedVarints) {
  // Running out of data is kept apart from bad data: in the last check the length 18 has nothing
  // behind it, yet the call returns and the earlier 5 is still delivered.
  EXPECT_EQ(lua.Run(R"lua(
    local slice = require "pb.slice"
    local cases = {
      {"\128\128", "v", "invalid varint value at offset 1"},
      {"\8\255", "vi", "invalid varint value at offset 2"},
      {("\255"):rep(10) .. "\1", "U", "invalid varint value at offset 1"},
      {"\255", "s", "invalid varint value at offset 1"},
      {"\1\128", "vb", "invalid varint value at offset 2"},
    }
    for _, c in ipairs(cases) do
      local message = errorof(slice.unpack, c[1], c[2])
      if not message:find(c[3], 1, true) then error(c[2] .. ": " .. message, 0) end
      assert(errorof(function() return slice.new(c[1]):unpack(c[2]) end):find(c[3], 1, true))
    end
    -- an exhausted view is still a plain nil
    local s = slice.new("\8")
    assert(s:unpack("v") == 8 and s:unpack("v") == nil)
    assert(select(2, slice.unpack("\8\5\18", "vvs")) == 5)
  )lua"),
            "");
}

// setdefault makes a state the template for later ones and returns the previous template, nil at
// first. Under enum_as_value, \72\2 (field 9, value 2) decodes to 2 instead of a name, which shows
// that options are copied along with types.
TEST_F(PbTest, FreshStatesStartFromTheDefaultState) {
  // Clearing fresh and going back to loaded proves that the types are not shared. fresh is empty
  // by the time it becomes the default, so the next state starts without game.Player.
  EXPECT_EQ(lua.Run(R"lua(
    local loaded = pb.state()
    pb.option "enum_as_value"
    assert(loaded:setdefault() == nil)
    assert(pb.state(nil) == loaded)
    local fresh = pb.state()
    assert(fresh ~= loaded)
    assert(pb.type("game.Player"), "a fresh state starts with the default's types")
    assert(pb.decode("V9", "\72\2").c == 2, "and its options")
    pb.clear()
    pb.state(loaded)
    assert(pb.type("game.Player"), "the copy is its own")
    assert(fresh:setdefault() == loaded)
    pb.state(nil)
    assert(pb.type("game.Player") == nil, "the new default was cleared")
    assert(errorof(loaded.setdefault, 5):find("pb.State expected"))
  )lua"),
            "");
}

// The zero byte in the dumped text shows that lengths, not terminators, decide what is written and
// read.
TEST_F(PbTest, IoReadsAndDumpsFiles) {
  lua.SetGlobalString("path", PbTempDir() + "/io.bin");
  // This file has to exist before the script runs, as the test itself writes only io.bin.
  lua.SetGlobalString("schemaPath", PbTempDir() + "/fixtures.pb");
  EXPECT_EQ(lua.Run(R"lua(
    local io = require "pb.io"
    assert(io.dump(path, "ab\0", "cd") == true)
    assert(io.read(path) == "ab\0cd")
    local missing, message = io.read(path .. ".none")
    assert(missing == nil and message:find("No such file"))
    assert(pb.loadfile(schemaPath))
    local none, why, errno = pb.loadfile(path .. ".none")
    assert(none == nil and why:find(path, 1, true) and type(errno) == "number")
  )lua"),
            "");
}

// The argument order of unpack differs: a message type comes before the bytes, a format comes
// after them.
TEST_F(PbTest, PositionalPackAndUnpack) {
  EXPECT_EQ(lua.Run(R"lua(
    -- with a message type: values in field-number order
    local bytes = pb.pack("items.Item", "shield", "RARE", 3)
    deq(pb.decode("items.Item", bytes), {title = "shield", rarity = "RARE", count = 3})
    deq({pb.unpack("items.Item", bytes)}, {"shield", "RARE", 3})
    -- with a format: like buffer.pack and slice.unpack
    assert(pb.pack("vi", 8, 150) == "\8\150\1")
    deq({pb.unpack("\8\150\1", "vi")}, {8, 150})
  )lua"),
            "");
}

}  // namespace
}  // namespace corvane_test
