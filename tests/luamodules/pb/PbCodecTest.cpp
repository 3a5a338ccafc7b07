// Encoding and decoding against protoc as the peer: single-field vectors,
// a composite message both ways, options, defaults, oneofs, maps, packing.

#include "tests/luamodules/pb/PbTestSupport.h"

namespace corvane_test {
namespace {

std::string Hex(const std::string& bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out;
  // The bytes are taken as unsigned: a negative char would shift to a negative index into kDigits.
  for (unsigned char c : bytes) {
    if (!out.empty()) out += ' ';
    out += kDigits[c >> 4];
    out += kDigits[c & 15];
  }
  return out;
}

struct VectorCase {
  const char* type;
  // A Lua table constructor, pasted into source both as the encoder's input and as the expected
  // result of decoding.
  const char* luaValue;
  const char* text;  // protoc text format of the same message, "" to skip protoc
  const char* hex;
};

// A tag is the field number times 8 plus the wire type. 150 has the low seven bits 0x16, sent as
// 0x96 with the continuation bit, then 1. A negative a is sign-extended to 64 bits and takes ten
// bytes. b is zigzag coded, so -1 becomes 1 and 1 becomes 2. V4 packs its list under one tag, V4u
// repeats the tag for each element.
const VectorCase kVectors[] = {
    {"V1", "{a = 150}", "a: 150", "08 96 01"},
    {"V1", "{a = -1}", "a: -1", "08 FF FF FF FF FF FF FF FF FF 01"},
    {"V1", "{a = 0}", "a: 0", "08 00"},  // proto2: a present zero is written
    {"V2", "{b = -1}", "b: -1", "10 01"},
    {"V2", "{b = 1}", "b: 1", "10 02"},
    {"V3", "{s = 'hi'}", "s: \"hi\"", "1A 02 68 69"},
    {"V4", "{r = {1, 2, 3}}", "r: [1, 2, 3]", "22 03 01 02 03"},
    {"V4u", "{r = {1, 2, 3}}", "r: [1, 2, 3]", "20 01 20 02 20 03"},
    {"V5", "{d = 1.0}", "d: 1", "29 00 00 00 00 00 00 F0 3F"},
    {"V7", "{x = 1}", "x: 1", "3D 01 00 00 00"},
    {"V8", "{m = {x = 1}}", "m { key: \"x\" value: 1 }", "42 05 0A 01 78 10 01"},
    {"V8", "{m = {x = 0}}", "", "42 03 0A 01 78"},
    {"V9", "{c = 'Green'}", "c: Green", "48 02"},
    {"V10", "{p = 12312341234}", "p: 12312341234", "10 F2 D5 FD EE 2D"},
    {"V11", "{u = 2^63}", "u: 9223372036854775808", "08 80 80 80 80 80 80 80 80 80 01"},
    {"V12", "{flag = true}", "flag: true", "08 01"},
    {"V13", "{raw = '\\0\\255'}", "raw: \"\\000\\377\"", "0A 02 00 FF"},
};

TEST_F(PbTest, SingleFieldVectorsMatchProtocBothWays) {
  for (const VectorCase& c : kVectors) {
    SCOPED_TRACE(std::string(c.type) + " " + c.luaValue);
    const std::string ours = lua.Eval(std::string("return pb.encode('") + c.type + "', " + c.luaValue + ")");
    EXPECT_EQ(Hex(ours), c.hex);
    if (*c.text != '\0') {
      const std::string theirs = ProtocEncode("legacy.proto", c.type, c.text);
      EXPECT_EQ(Hex(theirs), c.hex);
      // The bytes travel through a global because raw binary pasted into Lua source would need
      // escaping.
      lua.SetGlobalString("bytes", theirs);
      EXPECT_EQ(lua.Run(std::string("deq(pb.decode('") + c.type + "', bytes), " + c.luaValue + ")"), "");
    }
  }
}

// Serves as protoc's input and also as the exact text expected back from it, so field order,
// indentation and losses before wins must stay as protoc prints them.
const char kPlayerText[] = R"(name: "hero"
id: -5000000000
account: 18446744073709551615
delta: -3
big_delta: -4000000000
crc: 4294967295
stamp: 1234567890123
offset: -7
big_offset: -9
score: 2.5
online: true
avatar: "\001\002\377"
faction: BLUE
stats {
  level: 12
  gold: 300
}
badges: 1
badges: 2
badges: 3
path {
  x: 1
  y: 2
}
path {
  x: 3.5
  y: -1
}
tags: "a"
tags: "b"
counters {
  key: "losses"
  value: 0
}
counters {
  key: "wins"
  value: 3
}
inventory {
  key: 7
  value {
    title: "sword"
    rarity: EPIC
    count: 1
  }
}
target_id: 42
rank: 0
seen: RARE
seen: EPIC
)";

// The same message as a decoded Lua table under default options (proto3:
// absent scalars come back as zero values, repeated fields as {}).
const char kPlayerTable[] = R"lua({
  name = "hero", id = -5000000000, account = 2^64, delta = -3, big_delta = -4000000000,
  crc = 4294967295, stamp = 1234567890123, offset = -7, big_offset = -9, score = 2.5,
  online = true, avatar = "\1\2\255", faction = "BLUE", stats = {level = 12, gold = 300},
  badges = {1, 2, 3}, path = {{x = 1, y = 2}, {x = 3.5, y = -1}}, tags = {"a", "b"},
  counters = {wins = 3, losses = 0},
  inventory = {[7] = {title = "sword", rarity = "EPIC", count = 1}},
  target_id = 42, target = "target_id", rank = 0, _rank = "rank", seen = {"RARE", "EPIC"},
})lua";

// The table has account = 2^64, the double that 18446744073709551615 rounds to. target and _rank
// are not set in the text: the decoder adds them to name the member that was present.
TEST_F(PbTest, ProtocEncodedMessageDecodesToExpectedTable) {
  lua.SetGlobalString("bytes", ProtocEncode("game.proto", "game.Player", kPlayerText));
  EXPECT_EQ(lua.Run(std::string("deq(pb.decode('game.Player', bytes), ") + kPlayerTable + ")"), "");
}

TEST_F(PbTest, OurEncodingDecodesWithProtoc) {
  // account needs the string form: 2^64-1 is not a double.
  const std::string bytes = lua.Eval(std::string("local t = ") + kPlayerTable +
                                     " t.account = '#18446744073709551615'"
                                     " return pb.encode('game.Player', t)");
  // rfind from position 0 is a prefix test. It stops the test before a Lua error message is handed
  // to protoc as if it were encoded data.
  ASSERT_EQ(bytes.rfind("ERROR", 0), std::string::npos) << bytes;
  EXPECT_EQ(ProtocDecode("game.proto", "game.Player", bytes), kPlayerText);
}

// Both calls build the same message, but the second adds the unknown key zzz and assigns name
// again. With encode_order the bytes must agree whatever order the table is walked in.
TEST_F(PbTest, EncodeOrderGivesStableBytesProtocAccepts) {
  // Map entries keep table order even then, so compare without maps.
  const char kBuild[] = "local t = {} for k, v in pairs(%s) do t[k] = v end"
                        " t.counters = nil t.inventory = nil t.account = '#18446744073709551615'";
  // snprintf cuts off at 2048 bytes, so a kPlayerTable that outgrows the buffers would leave
  // incomplete Lua source.
  char first[2048], second[2048];
  std::snprintf(first, sizeof first, kBuild, kPlayerTable);
  std::snprintf(second, sizeof second, kBuild, kPlayerTable);
  const std::string a = lua.Eval(std::string("pb.option 'encode_order' ") + first + " return pb.encode('game.Player', t)");
  // Relies on the option set by the Eval before it in the same state, so the two calls cannot be
  // swapped.
  const std::string b = lua.Eval(std::string(second) + " t.zzz = 1 t.name = 'hero' return pb.encode('game.Player', t)");
  EXPECT_EQ(a, b);
  const std::string text = ProtocDecode("game.proto", "game.Player", a);
  EXPECT_NE(text.find("name: \"hero\"\nid: -5000000000\n"), std::string::npos) << text;
  EXPECT_NE(text.find("target_id: 42\nrank: 0\nseen: RARE\nseen: EPIC\n"), std::string::npos) << text;
}

// Under int64_as_string, values from -2^31 to 2^32 - 1 come back as numbers and those outside as
// strings led by "#": -2147483648 is a number, -2147483649 a string. account is unsigned, so "-1"
// wraps to 2^64 - 1. Signs before the "#" combine, which makes "--+#7" 7.
TEST_F(PbTest, Int64OptionsAtTheRangeEdges) {
  // field, wire value given as a string, expected Lua value per option
  EXPECT_EQ(lua.Run(R"lua(
    local cases = {
      -- option, field, input, decoded
      {"int64_as_number", "id", "#2147483648", 2147483648},
      {"int64_as_number", "account", "#9223372036854775808", 2^63},
      {"int64_as_string", "id", "#2147483648", 2147483648},
      {"int64_as_string", "id", "#-2147483648", -2147483648},
      {"int64_as_string", "id", "#-2147483649", "#-2147483649"},
      {"int64_as_string", "account", "#4294967295", 4294967295},
      {"int64_as_string", "account", "#4294967296", "#4294967296"},
      {"int64_as_string", "account", "#9223372036854775808", "#9223372036854775808"},
      {"int64_as_string", "account", "-1", "#18446744073709551615"},
      {"int64_as_string", "big_delta", "-9223372036854775808", "#-9223372036854775808"},
      {"int64_as_string", "stamp", "0x100000000", "#4294967296"},
      {"int64_as_hexstring", "id", "#-5000000000", "#-0x12A05F200"},
      {"int64_as_hexstring", "account", "#4294967296", "#0x100000000"},
      {"int64_as_hexstring", "big_offset", "#-9223372036854775808", "#-0x8000000000000000"},
      {"int64_as_hexstring", "id", "--+#7", 7},
    }
    for _, c in ipairs(cases) do
      pb.option(c[1])
      local t = pb.decode("game.Player", pb.encode("game.Player", {[c[2]] = c[3]}))
      if t[c[2]] ~= c[4] then
        error(c[1] .. " " .. c[2] .. " " .. c[3] .. ": got " .. tostring(t[c[2]]), 0)
      end
      -- the decoded form encodes back to the same bytes
      assert(pb.encode("game.Player", {[c[2]] = t[c[2]]}) == pb.encode("game.Player", {[c[2]] = c[3]}))
    end
  )lua"),
            "");
}

// An enum field takes a name, a number or a numeric string, as seen shows with "RARE", 2 and "0".
// In "\72\5", 72 is field 9 * 8 with wire type 0, and 5 has no name in that enum, so it stays a
// number.
TEST_F(PbTest, EnumOptionsAndUnknownValues) {
  EXPECT_EQ(lua.Run(R"lua(
    local bytes = pb.encode("game.Player", {faction = "BLUE", seen = {"RARE", 2, "0"}})
    deq(pb.decode("game.Player", bytes).seen, {"RARE", "EPIC", "COMMON"})
    pb.option "enum_as_value"
    local t = pb.decode("game.Player", bytes)
    assert(t.faction == 2 and t.seen[3] == 0, tostring(t.faction))
    pb.option "enum_as_name"
    -- 99 is not a value of Faction: it stays a number
    assert(pb.decode("game.Player", pb.encode("game.Player", {faction = 99})).faction == 99)
    assert(pb.decode("V9", "\72\5").c == 5)
  )lua"),
            "");
}

// Options stay set until their counterpart is given, so each step builds on the ones before it and
// their order matters. "\56\3" is field 7 as a varint, version = 3; "\16\1" is field 2, id = 1.
// zero3 lacks stats, the oneof members and rank, because these track presence.
TEST_F(PbTest, DefaultModesOnProto2AndProto3) {
  EXPECT_EQ(lua.Run(R"lua(
    local zero3 = {name = "", id = 0, account = 0, delta = 0, big_delta = 0, crc = 0, stamp = 0,
      offset = 0, big_offset = 0, score = 0, online = false, avatar = "", faction = "NEUTRAL",
      badges = {}, path = {}, tags = {}, counters = {}, inventory = {}, seen = {}}
    -- auto: proto3 gets zero values, proto2 nothing
    deq(pb.decode("game.Player", ""), zero3)
    deq(pb.decode("Settings", ""), {})
    pb.option "use_default_values"
    deq(pb.decode("Settings", ""), {volume = 7, lang = "en", color = "Green", ratio = 1.5})
    pb.option "decode_default_array"
    deq(pb.decode("Settings", "\56\3"), {volume = 7, lang = "en", color = "Green", ratio = 1.5,
      slots = {}, version = 3})
    pb.option "no_decode_default_array"
    pb.option "no_default_values"
    deq(pb.decode("game.Player", "\16\1"), {id = 1})
    pb.option "decode_default_array"
    deq(pb.decode("game.Player", ""), {badges = {}, path = {}, tags = {}, counters = {}, inventory = {}, seen = {}})
    pb.option "no_decode_default_array"
    pb.option "auto_default_values"
    pb.option "decode_default_message"
    deq(pb.decode("game.Player", "").stats, {level = 0, gold = 0})
    pb.option "no_decode_default_message"
    assert(pb.decode("game.Player", "").stats == nil)
  )lua"),
            "");
}

// rawget bypasses the metatable, so nil there beside t.volume == 7 proves that the default is
// served through __index. badges is stored in the message itself; a list living in the shared
// defaults table would carry an append over to other messages.
TEST_F(PbTest, DefaultMetatableServesScalarsWithoutStoringThem) {
  EXPECT_EQ(lua.Run(R"lua(
    pb.option "use_default_metatable"
    local t = pb.decode("Settings", "")
    assert(t.volume == 7 and t.lang == "en" and t.color == "Green")
    assert(rawget(t, "volume") == nil)
    assert(getmetatable(t) == pb.defaults("Settings"))
    local d = pb.defaults("Settings")
    assert(d.__index == d and d.muted == nil and d.slots == nil)
    local p = pb.decode("game.Player", "\16\1")
    assert(p.id == 1 and p.name == "" and rawget(p, "name") == nil)
    deq(rawget(p, "badges"), {})
  )lua"),
            "");
}

// target_id and rank track presence, so their zeros are written. Their tags need two bytes: 21 * 8
// = 168 is A8 01 and 22 * 8 = 176 is B0 01. With encode_default_values a map entry also writes its
// zero value, the 10 00 at the end.
TEST_F(PbTest, ZeroValuesAreSkippedUnlessPresenceOrOption) {
  EXPECT_EQ(lua.Run(R"lua(
    local function hex(t) return pb.tohex(pb.encode("game.Player", t)) end
    assert(hex({id = 0, name = "", online = false, badges = {}, faction = "NEUTRAL"}) == "")
    assert(hex({target_id = 0}) == "A8 01 00", hex({target_id = 0}))   -- oneof member
    assert(hex({rank = 0}) == "B0 01 00")                                -- proto3 optional
    assert(hex({badges = {1, 2, 3}}) == "7A 03 01 02 03")                -- packed by default
    pb.option "encode_default_values"
    assert(hex({id = 0}) == "10 00")
    assert(hex({badges = {}}) == "7A 00")
    assert(hex({counters = {x = 0}}) == "92 01 05 0A 01 78 10 00")
  )lua"),
            "");
}

// In entries, the first counters record is empty and gives key "" with 0; the last has no key
// either, so its 9 replaces that 0. The inventory record has key 4 alone and gets an empty
// message. In twice, stats arrives as level, then as gold (172, 2 is 44 + 2 * 128 = 300); unknown
// field 127 and the unknown group 1001 are skipped, the group up to its end tag.
TEST_F(PbTest, OneofMapsAndPackingOnDecode) {
  EXPECT_EQ(lua.Run(R"lua(
    pb.option "no_default_values"
    -- oneof: the oneof name tells which member came; the name key is ignored on encode
    local t = pb.decode("game.Player", pb.encode("game.Player", {target_name = "boss", target = "junk"}))
    deq(t, {target_name = "boss", target = "target_name"})
    deq(pb.decode("game.Player", pb.encode("game.Player", {rank = 5})), {rank = 5, _rank = "rank"})
    -- map entries with key or value missing on the wire take defaults
    local entries = "\146\1\0" .. "\154\1\2\8\4" .. "\146\1\2\16\9"
    deq(pb.decode("game.Player", entries), {counters = {[""] = 9}, inventory = {[4] = {}}})
    -- both packed and unpacked forms are accepted, and mix in one array
    deq(pb.decode("V4", "\32\1\34\2\2\3\32\4"), {r = {1, 2, 3, 4}})
    deq(pb.decode("V4u", "\34\2\5\6"), {r = {5, 6}})
    -- a singular message seen twice merges; unknown fields are skipped
    local twice = "\114\2\8\1" .. "\248\7\1" .. "\114\3\16\172\2" .. "\203\62\8\1\204\62"
    deq(pb.decode("game.Player", twice), {stats = {level = 1, gold = 300}})
  )lua"),
            "");
}

// The text format names the group Extra, while the Lua table uses the key extra. Each direction is
// checked once: protoc reads our bytes, then pb reads protoc's.
TEST_F(PbTest, GroupsRoundTripThroughProtoc) {
  const std::string bytes = lua.Eval("return pb.encode('Settings', {version = 1, extra = {code = -2}})");
  EXPECT_EQ(ProtocDecode("legacy.proto", "Settings", bytes), "version: 1\nExtra {\n  code: -2\n}\n");
  lua.SetGlobalString("bytes", ProtocEncode("legacy.proto", "Settings", "version: 4 Extra { code: 9 }"));
  EXPECT_EQ(lua.Run("deq(pb.decode('Settings', bytes), {version = 4, extra = {code = 9}})"), "");
}

// "\56\2" carries version alone, so volume stays 1: decoding into a table neither clears it nor
// writes the declared default 7 over it.
TEST_F(PbTest, DecodeIntoGivenTableKeepsOtherKeys) {
  EXPECT_EQ(lua.Run(R"lua(
    local t = {keep = true, volume = 1}
    local r = pb.decode("Settings", "\56\2", t)
    assert(r == t and t.keep and t.version == 2 and t.volume == 1)
  )lua"),
            "");
}

}  // namespace
}  // namespace corvane_test
