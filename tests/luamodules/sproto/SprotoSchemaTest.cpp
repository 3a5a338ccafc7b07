// Schema bundles: the parser's bytes, what the loader accepts and refuses,
// name resolution, protocol queries and the shared global slots.

#include <gtest/gtest.h>

#include <string>

#include "tests/luamodules/sproto/SprotoTestState.h"

namespace {

using corvane_test::SprotoTestState;

// Runs short Lua snippets in a fresh Lua state per test and compares the text they return, or the
// error they raise, with what is expected. Schema text goes through the parser to become a binary
// bundle, and core.newproto turns the bundle into a schema object that type and protocol lookups
// then query. A bundle is itself a sproto message, so the tests can also build one with
// core.encode and a schema for bundles. Snippets that call core.newproto delete the result
// themselves. Global schema slots are shared by the Lua states, so a slot number used here must
// not clash with another test's.
constexpr const char* kPersonBundle =
    "01 00 00 00 43 00 00 00 3F 00 00 00 02 00 00 00 00 00 06 00 00 00 50 65 72 73 6F 6E"
    "2B 00 00 00 12 00 00 00 04 00 00 00 06 00 01 00 02 00 04 00 00 00 6E 61 6D 65"
    "11 00 00 00 04 00 00 00 02 00 01 00 04 00 03 00 00 00 61 67 65";

// The bundle's own schema, so tests can craft bundles field by field.
constexpr const char* kMetaSchema = R"(
.type { name 0 : string  fields 1 : *field }
.field { name 0 : string  buildin 1 : integer  type 2 : integer  tag 3 : integer
         array 4 : boolean  key 5 : integer  map 6 : boolean }
.protocol { name 0 : string  tag 1 : integer  request 2 : integer  response 3 : integer
            confirm 4 : boolean }
.group { type 0 : *type  protocol 1 : *protocol }
)";

TEST(SprotoSchema, ParserWritesThePublishedBundleBytes) {
  SprotoTestState state;
  state.SetGlobalString("PERSON", kPersonBundle);
  // Both sides pass through unhex and hex, so spacing in the constant has no effect. In the
  // bundle, 43 (67) is the size of the type list and 3F (63) that of its one entry. In the entry
  // for "name", the word 06 00 stores buildin 2, since 6 / 2 - 1 = 2, and the odd word 01 00 skips
  // the absent type field.
  EXPECT_EQ(state.Eval("return hex(parser.parse('.Person { name 0 : string  age 1 : integer }'))"),
            state.Eval("return hex(unhex(PERSON))"));
  // PERSON:sub(12) drops the 11 characters "01 00 00 00", the header of a group with one field,
  // and the new header announces two. "response nil" leaves no response index: the protocol has a
  // skip word 01 00 there and then 04 00, which is confirm = 1.
  EXPECT_EQ(state.Eval("return hex(parser.parse('.Person { name 0 : string  age 1 : integer }\\n"
                       "foobar 1 { request Person  response nil }'))"),
            state.Eval("return hex(unhex('02 00 00 00 00 00' .. PERSON:sub(12) .."
                       "'1A 00 00 00 16 00 00 00 05 00 00 00 04 00 02 00 01 00 04 00 06 00 00 00 66 6F 6F 62 61 72'))"));
  EXPECT_EQ(state.Eval("return hex(parser.parse('# nothing but a comment\\n'))"), "00 00");
  // An empty group is a valid bundle: newproto must return an object that merely finds no types,
  // not nil.
  EXPECT_EQ(state.Eval("local c = core.newproto(unhex('00 00')) "
                       "local ok = c ~= nil and core.querytype(c, 'Person') == nil core.deleteproto(c) "
                       "return tostring(ok)"),
            "true");
}

TEST(SprotoSchema, CoreEncodingOfTheMetaSchemaMatchesTheParser) {
  SprotoTestState state;
  state.SetGlobalString("META", kMetaSchema);
  // The encoder writes fields by tag, so the order of names in the Lua table cannot change the
  // bytes. That makes an exact comparison with the parser's output possible.
  EXPECT_EQ(state.Eval(R"(
    local _, M = load_schema(META)
    local bundle = core.encode(M'group', { type = { { name = "Person", fields = {
      { name = "name", buildin = 2, tag = 0 }, { name = "age", buildin = 0, tag = 1 } } } } })
    return tostring(bundle == parser.parse(".Person { name 0 : string  age 1 : integer }")))"),
            "true");
}

TEST(SprotoSchema, LoaderRefusesInconsistentBundles) {
  SprotoTestState state;
  state.SetGlobalString("META", kMetaSchema);
  // M is left global because each case below runs as a separate chunk.
  ASSERT_EQ(state.Run("_, M = load_schema(META)"), "");
  // Type references are zero-based positions in the type list, so type=1 or request=1 is out of
  // range when only one type exists. Field and protocol tags must rise strictly. A field needs a
  // buildin or a type; beside buildin=0, type gives the decimal places, and 19 fails as 10^19
  // exceeds a signed 64-bit integer. A key needs an array of structs and must match a tag in the
  // element type, and a map needs elements of exactly two fields. Names must be non-empty, and
  // unique among types and among protocols.
  const struct {
    const char* group;
    bool accepted;
  } cases[] = {
      // The well-formed shapes the broken ones below start from.
      {"{type={{name='A', fields={{name='x', buildin=0, tag=0}, {name='y', type=0, tag=3}}}}}", true},
      {"{type={{name='P', fields={{name='k', buildin=2, tag=0}, {name='v', buildin=0, tag=1}}},"
       "{name='M', fields={{name='m', type=0, tag=0, array=true, key=0, map=true}}}},"
       "protocol={{name='a', tag=1, request=0}, {name='b', tag=2, response=1}}}",
       true},
      {"{type={{name='A', fields={{name='x', buildin=0, tag=1}, {name='y', buildin=0, tag=0}}}}}", false},
      {"{type={{name='A', fields={{name='x', buildin=0, tag=0}, {name='y', buildin=0, tag=0}}}}}", false},
      {"{type={{name='A', fields={{name='x', type=1, tag=0}}}}}", false},
      {"{type={{name='A', fields={{name='x', tag=0}}}}}", false},
      {"{type={{name='A', fields={{name='x', buildin=7, tag=0}}}}}", false},
      {"{type={{name='A', fields={{name='x', buildin=0, type=19, tag=0}}}}}", false},
      {"{type={{name='A', fields={{name='', buildin=0, tag=0}}}}}", false},
      {"{type={{name='A', fields={{name='x', type=0, tag=0, key=0}}}}}", false},
      {"{type={{name='A', fields={{name='x', buildin=0, tag=0, array=true, key=0}}}}}", false},
      {"{type={{name='P', fields={{name='k', buildin=2, tag=0}}},"
       "{name='M', fields={{name='m', type=0, tag=0, array=true, key=5}}}}}",
       false},
      {"{type={{name='P', fields={{name='k', buildin=2, tag=0}, {name='v', buildin=0, tag=1},"
       "{name='w', buildin=0, tag=2}}}, {name='M', fields={{name='m', type=0, tag=0, array=true, key=0, map=true}}}}}",
       false},
      {"{type={{name='A'}, {name='A'}}}", false},
      {"{type={{name='A'}}, protocol={{name='a', tag=2}, {name='b', tag=1}}}", false},
      {"{type={{name='A'}}, protocol={{name='a', tag=1}, {name='a', tag=2}}}", false},
      {"{type={{name='A'}}, protocol={{name='a', tag=1, request=1}}}", false},
  };
  for (const auto& c : cases) {
    // A refusal is a nil result, not an error. If encoding the case itself failed, the text would
    // be neither "true" nor "false", so a bad case cannot pass as a refusal.
    EXPECT_EQ(state.Eval(std::string("local c = core.newproto(core.encode(M'group', ") + c.group + ")) "
                         "if c then core.deleteproto(c) end return tostring(c ~= nil)"),
              c.accepted ? "true" : "false")
        << c.group;
  }
}

TEST(SprotoSchema, TruncatedBundlesAreRefused) {
  SprotoTestState state;
  state.SetGlobalString("PERSON", kPersonBundle);
  // Tries each proper prefix of the 75-byte bundle, from the empty string to 74 bytes, so a cut
  // inside any length, header or payload has to be noticed. The full bundle is loaded last to show
  // that the refusals come from the cuts.
  EXPECT_EQ(state.Eval(R"(
    local bundle = unhex(PERSON)
    for n = 0, #bundle - 1 do
      local c = core.newproto(bundle:sub(1, n))
      if c then core.deleteproto(c) return "accepted a prefix of " .. n end
    end
    local c = assert(core.newproto(bundle))
    core.deleteproto(c)
    return "ok")"),
            "ok");
}

TEST(SprotoSchema, ParserReportsSchemaErrors) {
  SprotoTestState state;
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {".A { a 0 : integer  a 1 : integer }", "redefine a in type A"},
      {".A { a 0 : integer  b 0 : integer }", "redefine tag 0 in type A"},
      {".A {}  .A {}", "redefine type A"},
      {".A { a 0 : Nope }", "Undefined type Nope in type A"},
      {"p 1 { request Nope }", "Undefined request type Nope in protocol p"},
      {"p 1 {}  q 1 {}", "redefined protocol tag 1"},
      {".A {}\n.B {\n a 0 integer }", "syntax error at [=text] line (3)"},
      {".A { a 0 : integer } @", "syntax error at [=text] line (1)"},
      {".P { a 0 : integer  b 1 : integer  c 2 : integer }  .M { m 0 : *P() }", "Invalid map definition"},
      {".P { a 0 : integer }  .M { m 0 : *P(zz) }", "Can't find main index zz in type P"},
      {".A { a 0 : integer(19) }", "Invalid decimal"},
  };
  for (const auto& c : cases) {
    state.SetGlobalString("TEXT", c.text);
    // Run returns an empty string on success, so text that parses by mistake fails the search too.
    const std::string error = state.Run("parser.parse(TEXT)");
    EXPECT_NE(error.find(c.message), std::string::npos) << c.text << " -> " << error;
  }
  EXPECT_NE(state.Run("parser.parse('.A { x }', 'game.sproto')").find("syntax error at [game.sproto] line (1)"),
            std::string::npos);
}

TEST(SprotoSchema, NestedAndInlineTypesResolveByScope) {
  SprotoTestState state;
  // The two Inner types have different fields, which makes a wrong lookup visible: inside Outer
  // the name must reach the nested type with v, while in Other it must reach the top-level one
  // with wrong. Inline request and response bodies become types named login.request and
  // login.response.
  EXPECT_EQ(state.Eval(R"(
    local c, T = load_schema([[
      .Inner { wrong 0 : string }
      .Outer {
        .Inner { v 0 : integer }
        inner 0 : Inner
        list 1 : *Inner
      }
      .Other { x 0 : Outer.Inner  y 1 : Inner }
      login 3 { request { user 0 : string }  response { ok 0 : boolean } }
    ]])
    local back = core.decode(T'Other', core.encode(T'Other', { x = { v = 5 }, y = { wrong = "w" } }))
    local outer = core.decode(T'Outer', core.encode(T'Outer', { inner = { v = 1 }, list = { { v = 2 } } }))
    local _, req, resp = core.protocol(c, "login")
    return describe(back) .. describe(outer) .. tostring(req == T'login.request' and resp == T'login.response'))"),
            "{x={v=5},y={wrong=\"w\"}}{inner={v=1},list={1={v=2}}}true");
}

TEST(SprotoSchema, ProtocolsAreFoundByNameAndTag) {
  SprotoTestState state;
  // The protocols are declared out of tag order on purpose: the loader wants rising tags, so the
  // parser has to sort them. query calls core.protocol a second time just to count results,
  // because a table drops trailing nils. A userdata other than Req is shown as NULL.
  ASSERT_EQ(state.Run(R"(
    c, T = load_schema([[
      .Req { a 0 : integer }
      confirm 4 { request Req  response nil }
      ping 1 { request Req }
      pong 2 { response Req }
      bare 3 {}
    ]])
    function query(key)
      local r = { core.protocol(c, key) }
      local n = select('#', core.protocol(c, key))
      local function show(v)
        if v == T'Req' then return "Req" end
        if type(v) == "userdata" then return "NULL" end
        return tostring(v)
      end
      return n .. ":" .. show(r[1]) .. "," .. show(r[2]) .. "," .. show(r[3])
    end
  )"),
            "");
  // A hit gives three values, the first being the tag for a name and the name for a tag. A miss
  // gives no values at all, and 1.5 is a miss rather than being cut to 1. A plain nil means no
  // type was declared, whereas "response nil" gives NULL.
  const struct {
    const char* key;
    const char* result;
  } cases[] = {
      {"'ping'", "3:1,Req,nil"},  {"1", "3:ping,Req,nil"},   {"'pong'", "3:2,nil,Req"},
      {"2", "3:pong,nil,Req"},    {"'bare'", "3:3,nil,nil"}, {"4", "3:confirm,Req,NULL"},
      {"'nope'", "0:nil,nil,nil"}, {"99", "0:nil,nil,nil"},  {"1.5", "0:nil,nil,nil"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(state.Eval(std::string("return query(") + c.key + ")"), c.result) << c.key;
  }
  // "response nil" yields a NULL type: encodes nothing, decodes to nothing.
  EXPECT_EQ(state.Eval("local _, _, r = core.protocol(c, 'confirm') "
                       "return r ~= nil and core.encode(r, nil) == '' and select('#', core.decode(r, '')) == 0"
                       " and 'ok'"),
            "ok");
  // A key of the wrong type raises an error, unlike an unknown name or tag.
  EXPECT_NE(state.Run("core.protocol(c, {})").find("Should be number or string"), std::string::npos);
  EXPECT_EQ(state.Eval("return tostring(select('#', core.querytype(c, 'Nope')))"), "0");
  EXPECT_NE(state.Run("core.querytype(nil, 'Req')").find("Need a sproto object"), std::string::npos);
}

TEST(SprotoSchema, GlobalSlotsShareASchemaBetweenStates) {
  // Two separate Lua states show that the slot belongs to neither of them.
  SprotoTestState owner;
  SprotoTestState other;
  ASSERT_EQ(owner.Run("shared = core.newproto(parser.parse('.P { a 0 : integer  b 1 : string }'))"
                      "core.saveproto(shared, 3)"),
            "");
  // The second state encodes with the very object the first one made: a = 1 is stored inline as (1
  // + 1) * 2 = 4, and "x" follows as a length of 1 and the byte 78.
  EXPECT_EQ(other.Eval("local c = core.loadproto(3) "
                       "return hex(core.encode(core.querytype(c, 'P'), { a = 1, b = 'x' }))"),
            "02 00 04 00 00 00 01 00 00 00 78");
  // Index 16 and -1 are outside the slot range, while 14 is inside it but empty, so the messages
  // differ. Slot 14 has to stay unused by other tests in the process.
  EXPECT_NE(owner.Run("core.saveproto(shared, 16)").find("Invalid global slot index 16"), std::string::npos);
  EXPECT_NE(other.Run("core.loadproto(-1)").find("Invalid global slot index -1"), std::string::npos);
  EXPECT_NE(other.Run("core.loadproto(14)").find("nil sproto at index 14"), std::string::npos);
  // Deleting a saved schema empties its slot instead of leaving it dangling.
  ASSERT_EQ(owner.Run("core.deleteproto(shared)"), "");
  EXPECT_NE(other.Run("core.loadproto(3)").find("nil sproto at index 3"), std::string::npos);
}

TEST(SprotoSchema, DumpListsTypesAndProtocols) {
  SprotoTestState state;
  ASSERT_EQ(state.Run("c = load_schema('.P { a 0 : integer(2)  k 1 : *P(a) }  go 7 { request P  response nil }')"),
            "");
  // The dump goes to standard output, not back to Lua. The capture is closed before the first
  // check so that a failure message is printed normally.
  testing::internal::CaptureStdout();
  const std::string error = state.Run("core.dumpproto(c)");
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(error, "");
  EXPECT_NE(out.find("a (0) integer(2)"), std::string::npos) << out;
  EXPECT_NE(out.find("k (1) *P(a)"), std::string::npos) << out;
  EXPECT_NE(out.find("go (7) request:P response nil"), std::string::npos) << out;
}

}  // namespace
