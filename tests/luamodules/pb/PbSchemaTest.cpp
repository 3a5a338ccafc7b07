// Schema loading, replacement and removal, introspection, hooks, states and
// the argument errors scripts see.

#include "tests/luamodules/pb/PbTestSupport.h"

namespace corvane_test {
namespace {

// Compiles a schema text with protoc into FileDescriptorSet bytes.
std::string CompileSchema(const std::string& fileName, const std::string& text) {
  const std::string dir = PbTempDir() + "/extra";
  std::system(("mkdir -p " + dir).c_str());
  WriteWholeFile(dir + "/" + fileName, text);
  const std::string out = dir + "/" + fileName + ".pb";
  EXPECT_EQ(RunProtoc(dir, "--include_imports --descriptor_set_out=" + out + " " + fileName), "");
  return ReadWholeFile(out);
}

// The position is 1-based and, on success, one past the last byte, so empty input gives 1. On
// failure it is where the failing top-level entry begins, not the byte where reading stopped:
// \10\0 is a complete, empty file entry of two bytes, so the broken tag after it is reported at 3.
TEST_F(PbTest, LoadReportsPositionReached) {
  EXPECT_EQ(lua.Run(R"lua(
    local ok, pos = pb.load(schema)
    assert(ok == true and pos == #schema + 1, tostring(pos))
    assert(select(2, pb.load("")) == 1)
    -- a file entry cut short fails at that entry's offset
    local ok2, pos2 = pb.load(schema:sub(1, 40))
    assert(ok2 == false and pos2 == 1, tostring(pos2))
    local ok3, pos3 = pb.load("\10\0" .. "\255\255")
    assert(ok3 == false and pos3 == 3, tostring(pos3))
    -- failed loads leave the loaded types alone
    assert(pb.type("game.Player") == ".game.Player")
  )lua"),
            "");
}

TEST_F(PbTest, LaterLoadReplacesTypesAndKeepsTheRest) {
  // The message has no package, so its full name is .V1 like the fixture's, and that name decides
  // what is replaced, although the file is a different one.
  lua.SetGlobalString("patch", CompileSchema("patch.proto", "syntax = \"proto2\"; message V1 { optional string a = 1; }"));
  // The last load wins in either direction: a goes from int32 to string and back. The text value
  // would raise an integer format error if encode still used the old field.
  EXPECT_EQ(lua.Run(R"lua(
    assert(select(3, pb.field("V1", "a")) == "int32")
    assert(pb.load(patch))
    assert(select(3, pb.field("V1", "a")) == "string")
    assert(pb.decode("V1", pb.encode("V1", {a = "now text"})).a == "now text")
    assert(pb.type("Settings") and pb.type("game.Player"))
    -- loading the same file again is fine
    assert(pb.load(schema))
    assert(select(3, pb.field("V1", "a")) == "int32")
  )lua"),
            "");
}

TEST_F(PbTest, SchemaWithoutItsImportsStillLoads) {
  // game.proto alone (no --include_imports): items.* stay unknown until loaded.
  const std::string out = PbTempDir() + "/game-only.pb";
  // ASSERT ends the test here, since the script can't show anything without this file.
  ASSERT_EQ(RunProtoc(PbFixtureDir(), "--descriptor_set_out=" + out + " game.proto"), "");
  lua.SetGlobalString("gameOnly", ReadWholeFile(out));
  lua.SetGlobalString("full", FixtureSchema());
  // game.Player loads although its reference to items.Item leads nowhere yet, and only encoding
  // such an item raises. Loading the full set afterwards closes the gap in the same state. The
  // script works in a new state because the fixture's own already knows items.Item, and it puts
  // the old one back at the end.
  EXPECT_EQ(lua.Run(R"lua(
    local old = pb.state(nil)
    assert(pb.load(gameOnly))
    assert(pb.type("game.Player") and not pb.type("items.Item"))
    assert(errorof(pb.encode, "game.Player", {inventory = {[1] = {}}}):find("does not exists"))
    assert(pb.load(full))
    deq(pb.decode("game.Player", pb.encode("game.Player", {inventory = {[1] = {title = "x"}}})).inventory,
        {[1] = {title = "x", rarity = "COMMON", count = 0}})
    pb.state(old)
  )lua"),
            "");
}

// clear takes a type, a type and a field, or nothing, and removes just that much. The form without
// arguments comes last because it leaves no types to test with.
TEST_F(PbTest, ClearRemovesTypesFieldsOrEverything) {
  // In \114\2\8\1\16\5 the tag 114 is field 14 with wire type 2, which was stats. Its length 2 is
  // enough to step over 8 and 1 without knowing the type, and 16, 5 is then read as id = 5.
  EXPECT_EQ(lua.Run(R"lua(
    pb.clear("V1")
    assert(pb.type("V1") == nil and pb.type("V2") == ".V2")
    assert(errorof(pb.encode, "V1", {}):find("type 'V1' does not exists", 1, true))
    pb.clear("game.Player.Stats")
    assert(pb.type("game.Player.Stats") == nil and pb.type("game.Player"))
    -- a field whose type went away is skipped on decode
    deq(pb.decode("game.Player", "\114\2\8\1\16\5").id, 5)
    pb.clear("Settings", "volume")
    assert(pb.field("Settings", "volume") == nil and pb.field("Settings", "lang") == "lang")
    pb.clear()
    assert(pb.type("game.Player") == nil)
    local n = 0
    for _ in pb.types() do n = n + 1 end
    assert(n == 0)
  )lua"),
            "");
}

// pb.types yields the full name, the name without its package and the kind. Nested types keep the
// outer message in the short name, so .game.Player.Stats becomes Player.Stats, and a map field
// shows up through an entry type of kind map.
TEST_F(PbTest, TypesAndFieldsIntrospection) {
  // pb.field gives up to seven results: name, number, type, default, label and, for a oneof
  // member, the oneof's name and index. The loop compares positions 1 to 7 one by one because a
  // nil default leaves a hole, and Lua's length operator is unreliable on such a table.
  EXPECT_EQ(lua.Run(R"lua(
    local kinds = {}
    for name, base, kind in pb.types() do kinds[name] = base .. ":" .. kind end
    assert(kinds[".game.Player"] == "Player:message")
    assert(kinds[".game.Player.Stats"] == "Player.Stats:message")
    assert(kinds[".game.Player.CountersEntry"] == "Player.CountersEntry:map")
    assert(kinds[".game.Faction"] == "Faction:enum")
    assert(kinds[".Color"] == "Color:enum")
    deq({pb.type("items.Item")}, {".items.Item", "Item", "message"})
    deq({pb.type(".game.Player.Stats")}, {".game.Player.Stats", "Player.Stats", "message"})
    assert(pb.type("Nope") == nil)
    local cases = {
      {"game.Player", "target_id", {"target_id", 21, "int32", nil, "optional", "target", 0}},
      {"game.Player", 15, {"badges", 15, "int32", nil, "packed"}},
      {"game.Player", "tags", {"tags", 17, "string", nil, "repeated"}},
      {"game.Player", "stats", {"stats", 14, ".game.Player.Stats", nil, "optional"}},
      {"game.Player", "counters", {"counters", 18, ".game.Player.CountersEntry", nil, "repeated"}},
      {"game.Player", "rank", {"rank", 22, "int32", nil, "optional", "_rank", 1}},
      {"Settings", "volume", {"volume", 1, "int32", "7", "optional"}},
      {"Settings", "color", {"color", 3, ".Color", "Green", "optional"}},
      {"Settings", "ratio", {"ratio", 8, "double", "1.5", "optional"}},
      {"Settings", "version", {"version", 7, "int32", nil, "optional"}},
      {"V4u", "r", {"r", 4, "int32", nil, "repeated"}},
    }
    for _, c in ipairs(cases) do
      local got = {pb.field(c[1], c[2])}
      for i = 1, 7 do
        if got[i] ~= c[3][i] then error(c[1] .. "." .. c[2] .. " #" .. i .. ": " .. tostring(got[i]), 0) end
      end
    end
    assert(pb.field("game.Player", "nope") == nil and pb.field("game.Player", 99) == nil)
    local names = {}
    for name, number in pb.fields("game.Player") do names[#names + 1] = number end
    assert(#names == 23 and names[1] == 1 and names[23] == 23)
    assert(pb.enum("game.Faction", "BLUE") == 2 and pb.enum(".game.Faction", 1) == "RED")
    assert(pb.enum("game.Faction", "PURPLE") == nil and pb.enum("game.Faction", 7) == nil)
    -- an enum yields its values in declaration order
    local values = {}
    for name, number in pb.fields("game.Faction") do values[#values + 1] = name .. "=" .. number end
    assert(table.concat(values, " ") == "NEUTRAL=0 RED=1 BLUE=2", table.concat(values, " "))
    for _ in pb.fields("Nope") do error("unknown type yields nothing") end
    deq({pb.typefmt("sint64")}, {"J", 18})
    deq({pb.typefmt("j")}, {"sint32", 17})
    deq({pb.typefmt("game.Player")}, {"message", 11})
    assert(pb.typefmt("nothing") == "!")
  )lua"),
            "");
}

// A decode hook may change the table it gets and return nothing, as the first Stats hook does, or
// return a replacement, as the Vec2 hook does with 1,2. The enum hook gets the decoded name, RED,
// and not the number 1.
TEST_F(PbTest, DecodeAndEncodeHooks) {
  // The error is raised as a table because adding text to it on the way out would lose code = 42.
  // Encode hooks work the other way round: {5, 6} becomes x = 5 and y = 6 before the fields are
  // written, so a hook that answers with 5 is an error.
  EXPECT_EQ(lua.Run(R"lua(
    pb.hook("game.Player.Stats", function(t) t.sum = t.level + t.gold end)
    pb.hook("game.Vec2", function(v) return v.x .. "," .. v.y end)
    pb.hook("game.Faction", function(f) return "faction:" .. f end)
    local bytes = pb.encode("game.Player", {stats = {level = 1, gold = 2}, path = {{x = 1, y = 2}}, faction = 1})
    assert(pb.decode("game.Player", bytes).stats.sum == nil)   -- hooks are off by default
    pb.option "enable_hooks"
    local t = pb.decode("game.Player", bytes)
    assert(t.stats.sum == 3 and t.path[1] == "1,2" and t.faction == "faction:RED", tostring(t.path[1]))
    -- one argument reads the hook, two replace it and return the old one
    assert(type(pb.hook("game.Vec2")) == "function")
    assert(type(pb.hook("game.Vec2", nil)) == "function" and pb.hook("game.Vec2") == nil)
    -- an error inside a hook reaches the caller unchanged
    pb.hook("game.Player.Stats", function() error({code = 42}) end)
    local ok, e = pcall(pb.decode, "game.Player", bytes)
    assert(not ok and type(e) == "table" and e.code == 42)
    pb.option "disable_hooks"

    pb.encode_hook("game.Vec2", function(v) return {x = v[1], y = v[2]} end)
    pb.option "enable_enchooks"
    deq(pb.decode("game.Player", pb.encode("game.Player", {path = {{5, 6}}})).path, {{x = 5, y = 6}})
    pb.encode_hook("game.Vec2", function() return 5 end)
    assert(errorof(pb.encode, "game.Player", {path = {{}}}):find("encode hook"))
    assert(errorof(pb.hook, "Nope"):find("type 'Nope' does not exists", 1, true))
  )lua"),
            "");
}

// Encode hooks run before the check that a message value is a table, so a number or a string can
// stand for a message. A hook that returns nothing leaves the value as it was: {x = 3} passes
// through the Vec2 hook unchanged, and the string x for stats goes on to fail the table check.
TEST_F(PbTest, EncodeHooksSeeValuesThatAreNotTables) {
  // The answer of an enum hook still goes through the enum. true becomes 1 and decodes as RARE,
  // false becomes 0 and decodes as COMMON, and blue, which the hook ignores, is reported as
  // unknown.
  EXPECT_EQ(lua.Run(R"lua(
    pb.option "enable_enchooks"
    pb.encode_hook("game.Player.Stats", function(v) if type(v) == "number" then return {level = v} end end)
    pb.encode_hook("game.Vec2", function(v)
      if type(v) == "string" then
        local x, y = v:match("^(%d+),(%d+)$")
        return {x = tonumber(x), y = tonumber(y)}
      end
    end)
    pb.encode_hook("items.Item", function(v) if type(v) == "string" then return {title = v} end end)
    local cases = {
      {{stats = 4}, "stats", {level = 4, gold = 0}},
      {{path = {"1,2", {x = 3}}}, "path", {{x = 1, y = 2}, {x = 3, y = 0}}},
      {{inventory = {[7] = "axe"}}, "inventory", {[7] = {title = "axe", rarity = "COMMON", count = 0}}},
    }
    for _, c in ipairs(cases) do deq(pb.decode("game.Player", pb.encode("game.Player", c[1]))[c[2]], c[3], c[2]) end
    -- enum hooks see the value too, and may answer with a name or a number
    pb.encode_hook("game.Faction", function(v) if v == "red" then return "RED" end end)
    pb.encode_hook("items.Rarity", function(v) if type(v) == "boolean" then return v and 1 or 0 end end)
    local t = pb.decode("game.Player", pb.encode("game.Player", {faction = "red", seen = {true, "COMMON", false}}))
    assert(t.faction == "RED" and table.concat(t.seen, " ") == "RARE COMMON COMMON", table.concat(t.seen, " "))
    assert(errorof(pb.encode, "game.Player", {faction = "blue"}):find("can not encode unknown enum 'blue'", 1, true))
    -- a value the hook leaves alone still has to be a table
    assert(errorof(pb.encode, "game.Player", {stats = "x"}):find("table expected at field 'stats', got string", 1, true))
    pb.option "disable_enchooks"
    assert(errorof(pb.encode, "game.Player", {stats = 4}):find("table expected at field 'stats', got number", 1, true))
  )lua"),
            "");
}

// The hook runs in the middle of a decode and swaps out types that decode is using: the reload
// replaces game.Player, and the clear removes game.Vec2, the element type of path. The running
// call must still finish with correct values, so the old definitions have to stay usable until it
// returns.
TEST_F(PbTest, HookMayReloadTypesWhileDecoding) {
  EXPECT_EQ(lua.Run(R"lua(
    pb.option "enable_hooks"
    pb.hook("game.Player.Stats", function(t) assert(pb.load(schema)); pb.clear("game.Vec2"); return t end)
    local bytes = pb.encode("game.Player", {stats = {level = 1}, path = {{x = 1}}, id = 3})
    local t = pb.decode("game.Player", bytes)
    assert(t.id == 3 and t.stats.level == 1 and t.path[1].x == 1)
    assert(pb.type("game.Vec2") == nil)
  )lua"),
            "");
}

// Options belong to a state just as types do. \72\2 is field 9 with value 2: the new state turns
// it into Green, and after switching back the old state, where enum_as_value was set, gives 2. No
// default state is set here, so the new one starts without types.
TEST_F(PbTest, StatesHoldTypesAndOptions) {
  EXPECT_EQ(lua.Run(R"lua(
    pb.option "enum_as_value"
    local old = pb.state(nil)
    assert(tostring(old):match("^pb.State: "))
    assert(pb.type("game.Player") == nil)
    assert(pb.load(schema))
    assert(pb.decode("V9", "\72\2").c == "Green")    -- fresh state, default options
    local mine = pb.state(old)
    assert(pb.decode("V9", "\72\2").c == 2)
    assert(pb.state() == old and mine ~= old)
    assert(errorof(pb.option, "nope"):find("invalid option 'nope'", 1, true))
  )lua"),
            "");
}

// A string given to an integer field is parsed, so x1 is a format error, while a table is a type
// error. 2^64 is a whole number but beyond 64 bits, and 0/0 is NaN, so neither converts. For a bad
// map key the message names key, the field of the map entry, and not m.
TEST_F(PbTest, EncodeErrorsNameTheField) {
  // loop reaches itself through parent, and a limit on nesting ends the recursion. In the last
  // check zzz and 5 match no field and add no bytes, which leaves the tag 8 and the value 1.
  EXPECT_EQ(lua.Run(R"lua(
    local cases = {
      {"Nope", {}, "type 'Nope' does not exists"},
      {"V1", {a = "x1"}, "integer format error: 'x1'"},
      {"V1", {a = {}}, "number expected for field 'a', got table"},
      {"V1", {a = 2^64}, "number has no integer representation"},
      {"V1", {a = 0/0}, "number has no integer representation"},
      {"V5", {d = "abc"}, "number expected for field 'd', got string"},
      {"V3", {s = 5}, "string expected for field 's', got number"},
      {"V4", {r = 5}, "table expected at field 'r', got number"},
      {"V4", {r = {1, "x"}}, "integer format error: 'x'"},
      {"V8", {m = {x = "y"}}, "integer format error: 'y'"},
      {"V8", {m = {[1] = 1}}, "string expected for field 'key', got number"},
      {"V9", {c = "Blue"}, "can not encode unknown enum 'Blue' at field 'c'"},
      {"game.Player", {stats = 1}, "table expected at field 'stats', got number"},
    }
    for _, c in ipairs(cases) do
      local message = errorof(pb.encode, c[1], c[2])
      if not message:find(c[3], 1, true) then error(c[3] .. " <> " .. message, 0) end
    end
    assert(errorof(pb.encode, "V1", 5):find("table expected"))
    -- a table that contains itself is refused, not followed forever
    local loop = {version = 1}
    loop.parent = loop
    assert(errorof(pb.encode, "Settings", loop):find("nesting too deep"))
    -- keys that are not fields are ignored
    assert(pb.encode("V1", {a = 1, zzz = 2, [5] = 3}) == "\8\1")
  )lua"),
            "");
}

}  // namespace
}  // namespace corvane_test
