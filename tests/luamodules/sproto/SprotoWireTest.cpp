// Encoding and decoding against the published wire examples, plus the value
// mapping rules (integer widths, decimals, keyed arrays, maps, defaults).

#include <gtest/gtest.h>

#include <string>

#include "tests/luamodules/sproto/SprotoTestState.h"

namespace {

using corvane_test::SprotoTestState;

// Encodes Lua tables to sproto bytes and decodes them again, checking exact bytes where the layout
// matters and the resulting values elsewhere. A message is a field count, one 16-bit word per
// entry and then a data part. An even non-zero word w holds the value w / 2 - 1, zero points to
// the next item in the data part, and an odd word skips (w + 1) / 2 tags. The fixture loads this
// schema into Lua globals before each test, and tests needing other field kinds load a second
// schema beside it.
constexpr const char* kSchema = R"(
.Person {
  name 0 : string
  age 1 : integer
  marital 2 : boolean
  children 3 : *Person
}
.Data {
  numbers 0 : *integer
  bools 1 : *boolean
  number 2 : integer
  bignumber 3 : integer
  double 4 : double
  doubles 5 : *double
  fpn 6 : integer(2)
}
)";

// googletest creates a new fixture, and so a new Lua state, for each test. cobj and T are globals
// because every Run and Eval is a chunk of its own. If the schema fails to load, the fatal
// assertion in SetUp keeps the test body from running.
class SprotoWire : public ::testing::Test {
 protected:
  void SetUp() override {
    state_.SetGlobalString("SCHEMA", kSchema);
    ASSERT_EQ(state_.Run("cobj, T = load_schema(SCHEMA)"), "");
  }

  // Encodes `table` as `type`, compares with `expected` hex, then decodes the
  // expected bytes and compares with the table.
  std::string RoundTrip(const std::string& type, const std::string& table, const std::string& expected) {
    // The hex text is handed over as a global, while type and table are pasted into the chunk as
    // Lua source and must be valid there.
    state_.SetGlobalString("EXPECTED", expected);
    // Returns "ok" or a description of the first difference, so the caller's comparison prints
    // what went wrong. Decoding starts from the expected bytes, not the encoder's own output, and
    // used must equal their full length.
    return state_.Eval(
        "local t = " + table + "\n"
        "local st = T('" + type + "')\n"
        "local bytes = core.encode(st, t)\n"
        "if hex(bytes) ~= hex(unhex(EXPECTED)) then return 'encoded ' .. hex(bytes) end\n"
        "local back, used = core.decode(st, unhex(EXPECTED))\n"
        "if used ~= #bytes then return 'used ' .. used end\n"
        "if not same(back, t) then return 'decoded ' .. describe(back) end\n"
        "return 'ok'");
  }

  SprotoTestState state_;
};

// hex may contain bars and may lack spaces where literals meet, since unhex normalizes it before
// comparison.
struct WireCase {
  const char* type;
  const char* table;
  const char* hex;
};

TEST_F(SprotoWire, PublishedExamplesEncodeToTheirBytesAndBack) {
  // In the first case 1C 00 is 28, so age is 28 / 2 - 1 = 13, and 02 00 is 0, meaning false. Bob
  // has no marital, hence the skip word 01 00. An integer array starts with its element width:
  // five four-byte numbers take 1 + 5 * 4 = 21 bytes, hex 15. For fpn the word 0B skips six tags
  // and 6E 01 is 366, giving 182, or 1.82 with two decimals. Empty arrays are written with length
  // 0 and no width byte, so they stay distinct from absent fields.
  const WireCase cases[] = {
      {"Person", "{name='Alice', age=13, marital=false}",
       "03 00 | 00 00 | 1C 00 | 02 00 | 05 00 00 00 41 6C 69 63 65"},
      {"Person", "{name='Bob', age=40, children={{name='Alice', age=13}, {name='Carol', age=5}}}",
       "04 00 | 00 00 | 52 00 | 01 00 | 00 00 | 03 00 00 00 42 6F 62 | 26 00 00 00"
       "0F 00 00 00 02 00 00 00 1C 00 05 00 00 00 41 6C 69 63 65"
       "0F 00 00 00 02 00 00 00 0C 00 05 00 00 00 43 61 72 6F 6C"},
      {"Data", "{numbers={1,2,3,4,5}}",
       "01 00 00 00 15 00 00 00 04 01 00 00 00 02 00 00 00 03 00 00 00 04 00 00 00 05 00 00 00"},
      {"Data", "{numbers={4294967297, 4294967298, 4294967299}}",
       "01 00 00 00 19 00 00 00 08 01 00 00 00 01 00 00 00 02 00 00 00 01 00 00 00"
       "03 00 00 00 01 00 00 00"},
      {"Data", "{bools={false,true,false}}", "02 00 01 00 00 00 03 00 00 00 00 01 00"},
      {"Data", "{number=100000, bignumber=-10000000000}",
       "03 00 03 00 00 00 00 00 | 04 00 00 00 A0 86 01 00 | 08 00 00 00 00 1C F4 AB FD FF FF FF"},
      {"Data", "{double=0.01171875, doubles={0.01171875, 23, 4}}",
       "03 00 07 00 00 00 00 00 | 08 00 00 00 00 00 00 00 00 00 88 3F | 19 00 00 00 08"
       "00 00 00 00 00 00 88 3F 00 00 00 00 00 00 37 40 00 00 00 00 00 00 10 40"},
      {"Data", "{fpn=1.82}", "02 00 0B 00 6E 01"},
      {"Data", "{numbers={}, bools={}}", "02 00 00 00 00 00 00 00 00 00 00 00 00 00"},
  };
  for (const WireCase& c : cases) {
    EXPECT_EQ(RoundTrip(c.type, c.table, c.hex), "ok") << c.table;
  }
}

TEST_F(SprotoWire, IntegersPickInlineFourOrEightBytesByValue) {
  // The inline word can hold up to 32766, as (32766 + 1) * 2 = 65534; 32767 would give 65536,
  // which no longer fits 16 bits. Negative numbers are not stored inline, so -1 takes four bytes.
  // Beyond the signed 32-bit range eight bytes are used. Lua reads 9223372036854775808 as a float,
  // so the smallest integer also shows that a float with an integral value is accepted.
  const WireCase cases[] = {
      {"Data", "{number=0}", "02 00 03 00 02 00"},
      {"Data", "{number=32766}", "02 00 03 00 FE FF"},
      {"Data", "{number=32767}", "02 00 03 00 00 00 04 00 00 00 FF 7F 00 00"},
      {"Data", "{number=-1}", "02 00 03 00 00 00 04 00 00 00 FF FF FF FF"},
      {"Data", "{number=2147483647}", "02 00 03 00 00 00 04 00 00 00 FF FF FF 7F"},
      {"Data", "{number=-2147483648}", "02 00 03 00 00 00 04 00 00 00 00 00 00 80"},
      {"Data", "{number=2147483648}", "02 00 03 00 00 00 08 00 00 00 00 00 00 80 00 00 00 00"},
      {"Data", "{number=-2147483649}", "02 00 03 00 00 00 08 00 00 00 FF FF FF 7F FF FF FF FF"},
      {"Data", "{number=-9223372036854775808}", "02 00 03 00 00 00 08 00 00 00 00 00 00 00 00 00 00 80"},
      // One wide element widens the whole array, earlier elements included.
      {"Data", "{numbers={-1, 2, 4294967296}}",
       "01 00 00 00 19 00 00 00 08 FF FF FF FF FF FF FF FF 02 00 00 00 00 00 00 00"
       "00 00 00 00 01 00 00 00"},
  };
  for (const WireCase& c : cases) {
    EXPECT_EQ(RoundTrip(c.type, c.table, c.hex), "ok") << c.table;
  }
}

TEST_F(SprotoWire, FractionsTruncateAndDecimalsRoundHalfAwayFromZero) {
  // D and P both put v at tag 0. Field names and decimal places are not on the wire, so P can read
  // the scaled integer that D wrote.
  ASSERT_EQ(state_.Run("_, R = load_schema('.D { v 0 : integer(2)  w 1 : integer }  .P { v 0 : integer }')"), "");
  const struct {
    const char* value;
    const char* stored;  // the integer on the wire, read through a plain integer field
  } cases[] = {{"0.125", "13"}, {"-0.125", "-13"}, {"1.82", "182"}, {"-0.004", "0"}, {"3", "300"}};
  // With two decimals 0.125 becomes 12.5 and is stored as 13, -12.5 as -13, and -0.4 as 0.
  for (const auto& c : cases) {
    EXPECT_EQ(state_.Eval(std::string("return tostring(core.decode(R'P', core.encode(R'D', {v=") + c.value +
                          "})).v)"),
              c.stored)
        << c.value;
  }
  // A plain integer field drops the fraction toward zero, so -3.7 gives -3 and not -4.
  EXPECT_EQ(state_.Eval("local t = core.decode(R'D', core.encode(R'D', {w=3.7})) return tostring(t.w)"), "3");
  EXPECT_EQ(state_.Eval("local t = core.decode(R'D', core.encode(R'D', {w=-3.7})) return tostring(t.w)"), "-3");
  // The loss is visible when read back through D: the stored -13 divided by 100 is -0.13, not the
  // original -0.125.
  EXPECT_EQ(state_.Eval("local t = core.decode(R'D', core.encode(R'D', {v=-0.125})) return tostring(t.v)"),
            "-0.13");
}

// Holds scalars, structs, arrays, a keyed array and a map. The jump from tag 15 to 40 forces a
// skip over 24 tags. The names are repeated in the expected text of the default-value test, so a
// new field has to be added there as well.
constexpr const char* kAllTypes = R"(
.Item { id 0 : integer  name 1 : string }
.Pair { key 0 : string  value 1 : integer }
.All {
  i 0 : integer
  b 1 : boolean
  s 2 : string
  bin 3 : binary
  d 4 : double
  dec 5 : integer(3)
  item 6 : Item
  is 7 : *integer
  bs 8 : *boolean
  ss 9 : *string
  ds 10 : *double
  decs 11 : *integer(1)
  items 12 : *Item
  byid 13 : *Item(id)
  pairs 14 : *Pair()
  empty 15 : *Item
  far 40 : integer
}
)";

TEST_F(SprotoWire, EveryFieldKindRoundTrips) {
  state_.SetGlobalString("ALL", kAllTypes);
  // The values sit at awkward spots: strings with zero bytes, infinities, an empty struct inside
  // an array and an empty map key. NaN differs from itself, so same has to treat it specially. The
  // keys in byid must equal each id, because decoding rebuilds them from that field. The backslash
  // escapes are left for Lua, as the C++ literal is raw.
  EXPECT_EQ(state_.Eval(R"(
    local _, A = load_schema(ALL)
    local t = {
      i = -9007199254740992, b = true, s = "", bin = "\0\1\255\0", d = -1.5e300, dec = -2.5,
      item = { id = 7, name = "seven" },
      is = { 0, -1, 2^40 }, bs = { true, false, true }, ss = { "a", "", "\0z" },
      ds = { 0.5, 1/0, -1/0, 0/0 }, decs = { 0.5, -1.2 },
      items = { { id = 1 }, { name = "n" }, {} },
      byid = { [10] = { id = 10, name = "a" }, [20] = { id = 20 } },
      pairs = { x = 1, y = -2, [""] = 70000 },
      empty = {}, far = 1,
    }
    local bytes = core.encode(A'All', t)
    local back, used = core.decode(A'All', bytes)
    if used ~= #bytes then return "used " .. used .. " of " .. #bytes end
    if not same(back, t) then return describe(back) end
    return "ok")"),
            "ok");
}

// The main index of byid is id, so entries given at positions 1 and 2 come back under 5 and -3,
// and the old position 1 must be gone. The second half reads the map's bytes with a schema that
// declares tag 14 as a plain array, which exposes the structs underneath.
TEST_F(SprotoWire, KeyedArraysDecodeByTheirMainIndex) {
  state_.SetGlobalString("ALL", kAllTypes);
  // Encoding ignores the table's own keys: a plain sequence comes back keyed.
  EXPECT_EQ(state_.Eval(R"(
    local _, A = load_schema(ALL)
    local back = core.decode(A'All', core.encode(A'All', {
      byid = { { id = 5, name = "five" }, { id = -3 } },
    }))
    if back.byid[5].name ~= "five" or back.byid[-3].id ~= -3 or back.byid[1] ~= nil then
      return describe(back.byid)
    end
    return "ok")"),
            "ok");
  // *T() turns each pair into a { key, value } struct on the wire.
  EXPECT_EQ(state_.Eval(R"(
    local _, A = load_schema(ALL)
    local _, P = load_schema(".Pair { key 0 : string  value 1 : integer } .All { pairs 14 : *Pair }")
    local back = core.decode(P'All', core.encode(A'All', { pairs = { k = 9 } }))
    return describe(back))"),
            "{pairs={1={key=\"k\",value=9}}}");
}

TEST_F(SprotoWire, ProxyTablesAreReadThroughMetamethods) {
  state_.SetGlobalString("ALL", kAllTypes);
  // Apart from fields.pairs the proxies hold no entries of their own, so raw reads would find
  // nothing. The inner array has no length to ask for: it ends where __index first returns nil, at
  // n = 4. The __pairs iterator yields key and value directly, not the stored record, as a map
  // field expects.
  EXPECT_EQ(state_.Eval(R"(
    local _, A = load_schema(ALL)
    local store = { a = { key = "a", value = 1 }, b = { key = "b", value = 2 } }
    local proxied_pairs = setmetatable({}, { __pairs = function()
      return function(_, k)
        local nk = next(store, k)
        if nk then return nk, store[nk].value end
      end, nil, nil
    end })
    local fields = setmetatable({}, { __index = function(_, k)
      if k == "i" then return 42 elseif k == "is" then return setmetatable({}, {
        __index = function(_, n) if n <= 3 then return n * 10 end end }) end
    end })
    fields.pairs = proxied_pairs
    local back = core.decode(A'All', core.encode(A'All', fields))
    return describe(back))"),
            "{i=42,is={1=10,2=20,3=30},pairs={a=1,b=2}}");
}

TEST_F(SprotoWire, UnknownFieldsAreSkippedAndTrailingBytesIgnored) {
  // The old schema lacks both inline fields (flag) and fields with data (note, list, extra, tail).
  // Each unknown item in the data part must be stepped over by its length, or b and d would be
  // read from the wrong place. 99999 is too big to be inline, so tail ends the message with data
  // the reader ignores but still counts in used. The seven added zero bytes are not counted.
  EXPECT_EQ(state_.Eval(R"(
    local _, New = load_schema([[
      .Extra { x 0 : integer  y 1 : *string }
      .Msg { a 0 : integer  note 1 : string  b 2 : integer  list 3 : *integer  flag 4 : boolean
             c 5 : boolean  extra 6 : Extra  d 9 : string  tail 12 : integer }
    ]])
    local _, Old = load_schema(".Msg { a 0 : integer  b 2 : integer  c 5 : boolean  d 9 : string }")
    local bytes = core.encode(New'Msg', { a = 1, note = "skip me", b = -5, list = { 1, 2 }, flag = true,
      c = false, extra = { x = 3, y = { "q" } }, d = "kept", tail = 99999 })
    local back, used = core.decode(Old'Msg', bytes .. "\0\0\0\0\0\0\0")
    if used ~= #bytes then return "used " .. used .. " of " .. #bytes end
    return describe(back))"),
            "{a=1,b=-5,c=false,d=\"kept\"}");
}

TEST_F(SprotoWire, DecodeFillsAGivenTableAndAcceptsASize) {
  // The explicit size keeps "junk" out of the message. dest itself is returned: age is
  // overwritten, and keep, which the schema does not know, survives.
  EXPECT_EQ(state_.Eval(R"(
    local bytes = core.encode(T'Person', { name = "Al", age = 3 })
    local dest = { keep = true, age = 100 }
    local back, used = core.decode(T'Person', bytes .. "junk", #bytes, dest)
    if back ~= dest or used ~= #bytes then return "wrong result" end
    return describe(dest))"),
            "{age=3,keep=true,name=\"Al\"}");
}

TEST_F(SprotoWire, NilTypeEncodesEmptyAndDecodesNothing) {
  EXPECT_EQ(state_.Eval("return '[' .. core.encode(nil, nil) .. ']'"), "[]");
  EXPECT_EQ(state_.Eval("return tostring(select('#', core.decode(nil, 'abc')))"), "0");
  // With no type, a value other than nil is an error. Eval returns the error text here in place of
  // a result.
  EXPECT_NE(state_.Eval("return core.encode(nil, {})").find("Need a nil table"), std::string::npos);
}

TEST_F(SprotoWire, MistypedValuesAreRefusedWithTheirPath) {
  // Paths start at the type name and use Lua's one-based array positions. The table that contains
  // itself would recurse without end if depth were not limited. The string alone fills 16777216
  // bytes, so its header and length push the message over the limit. Tag 40000 as the first field
  // present needs a skip word of 2 * 40000 - 1 = 79999, more than 16 bits can hold.
  const struct {
    const char* code;
    const char* message;
  } cases[] = {
      {"core.encode(T'Person', {name=1})", "Person.name is not a string (Is a number)"},
      {"core.encode(T'Person', {age='13'})", "Person.age is not an integer (Is a string)"},
      {"core.encode(T'Person', {marital=1})", "Person.marital is not a boolean (Is a number)"},
      {"core.encode(T'Person', {children=5})",
       "Person.children should be a table or an userdata with metamethods (Is a number)"},
      {"core.encode(T'Person', {children={{name='a'}, 'x'}})",
       "Person.children[2] should be a table or an userdata with metamethods (Is a string)"},
      {"core.encode(T'Data', {numbers={1, '2'}})", "Data.numbers[2] is not an integer (Is a string)"},
      {"core.encode(T'Data', {bools={true, 0}})", "Data.bools[2] is not a boolean (Is a number)"},
      {"core.encode(T'Data', {number=1e300})", "Data.number is out of the integer range"},
      {"core.encode(T'Data', {number=0/0})", "Data.number is out of the integer range"},
      {"core.encode(T'Data', {double='x'})", "Data.double is not a number (Is a string)"},
      {"local t = {} t.children = {t} core.encode(T'Person', t)", "The table is too deep"},
      {"core.encode(T'Person', {name=string.rep('x', 16 * 1024 * 1024)})", "object is too large (>16777216)"},
      {"local _, G = load_schema('.G { a 0 : integer  b 40000 : integer }') core.encode(G'G', {b=1})",
       "G.b: tag 40000 is too far from the previous field"},
      {"core.encode(T'Person', 'x')", "table expected, got string"},
  };
  for (const auto& c : cases) {
    const std::string error = state_.Run(c.code);
    EXPECT_NE(error.find(c.message), std::string::npos) << c.code << " -> " << error;
  }
  // The state stays usable after every failed encode.
  EXPECT_EQ(state_.Eval("return hex(core.encode(T'Data', {number=1}))"), "02 00 03 00 04 00");
}

TEST_F(SprotoWire, DefaultsDescribeEveryFieldKind) {
  state_.SetGlobalString("ALL", kAllTypes);
  // An array is described by __array with its element's default, or the type name for structs, and
  // a single struct by __type. Struct fields are named rather than expanded, and keyed arrays and
  // maps look like plain arrays. All decimals default to 0.
  EXPECT_EQ(state_.Eval(R"(
    local _, A = load_schema(ALL)
    return describe(core.default(A'All')))"),
            "{b=false,bin=\"\",bs={__array=false},byid={__array=\"Item\"},d=0,dec=0,decs={__array=0},"
            "ds={__array=0},empty={__array=\"Item\"},far=0,i=0,is={__array=0},item={__type=\"Item\"},"
            "items={__array=\"Item\"},pairs={__array=\"Pair\"},s=\"\",ss={__array=\"\"}}");
  // Unlike encode and decode, default has no meaning for a nil type and raises an error.
  EXPECT_NE(state_.Run("core.default(nil)").find("Need a sproto_type object"), std::string::npos);
}

}  // namespace
