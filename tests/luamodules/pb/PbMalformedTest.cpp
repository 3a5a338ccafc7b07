// Malformed input: every decoder path answers with a Lua error, never a crash.

#include "tests/luamodules/pb/PbTestSupport.h"

namespace corvane_test {
namespace {

// Offsets are one-based. A type mismatch points at the tag, while a bad value points at where the
// value starts: in "\26\5hi" the tag is at 1 and the length 5 at offset 2, with two bytes behind
// it. The search is plain text because the messages contain parentheses, which are magic in Lua
// patterns.
TEST_F(PbTest, DecodeErrorsCarryOffsets) {
  // A tag is the field number times 8 plus the wire type. So 15 is field 1 with the undefined type
  // 7, and 12 is a group end that no group start precedes.
  EXPECT_EQ(lua.Run(R"lua(
    local cases = {
      {"V1", "\10\1\65", "type mismatch for field 'a' at offset 1, varint expected for type int32, got bytes"},
      {"V4u", "\37\1\0\0\0", "type mismatch for repeated field 'r' at offset 1, varint expected for type int32, got 32bit"},
      {"V3", "\26\5hi", "unfinished bytes (len 5 at offset 2)"},
      {"V1", "\8\255", "invalid varint value at offset 2"},
      {"V7", "\61\1\0", "invalid fixed32 value at offset 2"},
      {"V5", "\41\1\2\3", "invalid fixed64 value at offset 2"},
      {"V1", "\8\1\0", "invalid tag at offset 3"},
      {"V1", "\15", "invalid tag at offset 1"},
      {"V1", "\12", "unexpected group end at offset 1"},
      {"V1", "\11\8\1", "type mismatch for field 'a' at offset 1, varint expected for type int32, got gstart"},
      {"V1", "\19\8\1", "invalid gstart value at offset 2"},
      {"V3", "\26\255\255\255\255\15", "unfinished bytes (len 4294967295 at offset 2)"},
      {"V3", "\26\255\255\255\255\255\255\255\255\255\255", "invalid bytes length at offset 2"},
      {"V4", "\34\3\1\2", "unfinished bytes (len 3 at offset 2)"},
      {"V4", "\34\1\128", "invalid varint value at offset 3"},
      {"V8", "\66\2\10\5", "unfinished bytes"},
      {"V8", "\66\2\13\0", "type mismatch for field 'key'"},
    }
    for _, c in ipairs(cases) do
      local message = errorof(pb.decode, c[1], c[2])
      if not message:find(c[3], 1, true) then error(c[3] .. " <> " .. message, 0) end
    end
    assert(errorof(pb.decode, "Nope", ""):find("type 'Nope' does not exists", 1, true))
  )lua"),
            "");
}

TEST_F(PbTest, EveryTruncationOfAMessageErrorsOrDecodes) {
  // The bound follows from the seven top-level records written here. The empty prefix and the six
  // cuts between records can decode, which is seven successes, and the check allows eight. Another
  // member, map entry or path element adds a record, so the bound has to grow with the message.
  EXPECT_EQ(lua.Run(R"lua(
    local bytes = pb.encode("game.Player", {name = "hero", id = -5, stats = {level = 3},
      path = {{x = 1.5}}, counters = {a = 1}, inventory = {[2] = {title = "t"}}, badges = {1, 300}})
    local failures = 0
    for n = 0, #bytes - 1 do
      local ok, e = pcall(pb.decode, "game.Player", bytes:sub(1, n))
      if not ok then
        failures = failures + 1
        assert(type(e) == "string" and e:find("offset"), tostring(e))
      end
    end
    -- cuts inside a field must fail; only cuts between top-level fields decode
    assert(failures >= #bytes - 8, failures .. " of " .. #bytes)
    assert(pcall(pb.decode, "game.Player", bytes))
  )lua"),
            "");
}

TEST_F(PbTest, RandomBuffersNeverCrash) {
  // The fixed seed repeats the same inputs for a given random generator. Whatever decodes must
  // also encode again, and the final count keeps the test from passing when nothing decoded at
  // all. The last assertion shows that loading noise left the fixture types in place.
  EXPECT_EQ(lua.Run(R"lua(
    math.randomseed(7)
    local types = {"game.Player", "Settings", "V4", "V8", "items.Item"}
    local decoded = 0
    for i = 1, 3000 do
      local n = math.random(0, 64)
      local t = {}
      for k = 1, n do t[k] = string.char(math.random(0, 255)) end
      local ok, result = pcall(pb.decode, types[i % #types + 1], table.concat(t))
      if ok then
        decoded = decoded + 1
        assert(type(result) == "table")
        assert(pcall(pb.encode, types[i % #types + 1], result))
      end
      pcall(pb.load, table.concat(t))
      local s = require("pb.slice").new(table.concat(t))
      pcall(s.unpack, s, "vsdqFfijuxyIJUXYtSbce", 3)
    end
    assert(decoded > 0)
    assert(pb.type("game.Player"))
  )lua"),
            "");
}

// Messages are built from the inside out, since each wrapper needs the length of its content. 0x32
// is field 6, length-delimited. Depth 50 passes and 150 fails, so the exact limit is not pinned
// here. The last case nests groups of field 1001 instead (start tag 8011, stored as 203 62), which
// have no length to skip by.
TEST_F(PbTest, DeepNestingIsRefused) {
  EXPECT_EQ(lua.Run(R"lua(
    -- 150 nested "parent" messages: Settings{parent = Settings{...}}
    local buffer = require "pb.buffer"
    local bytes = "\56\1"
    for i = 1, 150 do bytes = buffer.pack("vs", 0x32, bytes) end
    assert(errorof(pb.decode, "Settings", bytes):find("nesting too deep"))
    local fine = "\56\1"
    for i = 1, 50 do fine = buffer.pack("vs", 0x32, fine) end
    assert(pb.decode("Settings", fine).parent.parent.parent)
    local deep = ""
    for i = 1, 150 do deep = "\203\62" .. deep .. "\204\62" end
    assert(errorof(pb.decode, "V1", deep):find("offset"))
  )lua"),
            "");
}

}  // namespace
}  // namespace corvane_test
