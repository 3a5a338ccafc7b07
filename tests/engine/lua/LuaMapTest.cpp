// Maps cross as tables: to Lua a new table key -> value, from Lua a table
// read entry by entry with the binding's argument errors.

#include <gtest/gtest.h>

#include "tests/engine/core/AllocationCounter.h"
#include "tests/engine/lua/LuaTestTypes.h"

namespace engine::luatest {
namespace {

// One test of the suite: name becomes part of the gtest name, so it must be unique and made of
// letters and digits, and code is the Lua text that runs after kPrelude.
struct MapCase {
  const char* name;
  const char* code;
};

// Put in front of each case's code to form a single chunk, which is why its locals stay visible
// there. errorOf fails when the call succeeds and otherwise returns the error for comparison,
// count walks the table with pairs because # does not count string keys, and l is a new Ledger for
// the case.
constexpr const char* kPrelude = R"(
  local function errorOf(f, ...)
    local ok, err = pcall(f, ...)
    assert(not ok, "expected an error")
    return err
  end
  local function count(t)
    local n = 0
    for _ in pairs(t) do n = n + 1 end
    return n
  end
  local l = Test.Kit.Ledger.New()
)";

// Several values sit on a boundary. 2147483647 is the largest 32-bit int and crosses, while 2^31
// is one more and is refused as a double. The blob has 3 escaped bytes and 7 letters, so its
// length of 10 shows that the leading zero byte does not end the string. The cases with refused
// tables also check the old contents: after six bad assignments counts still holds only kept = 5,
// so a table has to convert completely before it replaces the stored map.
const MapCase kCases[] = {
    {"StringToIntRoundTrip", R"(
      l.counts = {a = 1, b = -2, [""] = 2147483647}
      local t = l.counts
      assert(count(t) == 3 and t.a == 1 and t.b == -2 and t[""] == 2147483647)
      t.a = 100
      assert(l.counts.a == 1, "a read gives a new table, not a view")
      assert(l.counts ~= l.counts)
      assert(Test.Kit.Ledger.Echo({x = "1", y = "z"}).y == "z")
    )"},
    {"BytesCrossAsStrings", R"(
      local blob = "\0\1\255quibrel"
      l.scripts = {["game.main.lua.bytes"] = blob, empty = ""}
      local t = l.scripts
      assert(type(t["game.main.lua.bytes"]) == "string")
      assert(t["game.main.lua.bytes"] == blob and #t["game.main.lua.bytes"] == 10)
      assert(t.empty == "")
    )"},
    {"IntegerKeysToObjects", R"(
      local a, b = Test.Kit.Gadget.New("a"), Test.Kit.Gadget.New("b")
      l.slots = {[3] = a, [-7] = b}
      assert(l.slots[3] == a and l.slots[-7] == b and count(l.slots) == 2)
      l.slots = {a, b}  -- an array is a map from 1..n
      assert(l.slots[1] == a and l.slots[2] == b)
      assert(l.slots[1].label == "a")
    )"},
    {"EmptyAndNil", R"(
      l.counts = {x = 1}
      l.counts = {}
      assert(next(l.counts) == nil)
      assert(l.maybe == nil, "an absent map reads as nil")
      l.maybe = {k = 4}
      assert(l.maybe.k == 4)
      l.maybe = nil
      assert(l.maybe == nil)
      assert(errorOf(function() l.counts = nil end) ==
             "Test.Kit.Ledger.counts: bad argument #1: expected map of string to int, got nil")
    )"},
    {"NestedListInMap", R"(
      l.rows = {r = {1, 2, 3}, e = {}}
      local t = l.rows
      assert(#t.r == 3 and t.r[3] == 3 and #t.e == 0)
      assert(errorOf(function() l.rows = {r = {1, "x"}} end) ==
             "Test.Kit.Ledger.rows: bad argument #1: expected map of string to list of int, got a table with list at key \"r\"")
    )"},
    {"BadKeysAndValuesNameTheEntryAndChangeNothing", R"(
      l.counts = {kept = 5}
      local prefix = "Test.Kit.Ledger.counts: bad argument #1: expected map of string to int, got "
      for _, c in ipairs({
          {{a = "x"}, "a table with string at key \"a\""},
          {{a = 1.5}, "a table with double at key \"a\""},
          {{[1] = 2}, "a table with key 1"},
          {{[true] = 2}, "a table with key boolean"},
          {{a = 2^31}, "a table with double at key \"a\""},
          {"text", "string"},
      }) do
        assert(errorOf(function() l.counts = c[1] end) == prefix .. c[2], c[2])
      end
      assert(l.counts.kept == 5 and count(l.counts) == 1)
      local g = Test.Kit.Gadget.New()
      assert(errorOf(function() l.slots = {x = g} end) ==
             "Test.Kit.Ledger.slots: bad argument #1: expected map of int to Gadget, got a table with key \"x\"")
      assert(errorOf(function() l.slots = {[2.5] = g} end):find("got a table with key 2.5", 1, true))
      assert(errorOf(function() l.slots = {[1] = "g"} end):find("got a table with string at key 1", 1, true))
      assert(errorOf(function() l.scripts = {a = 1} end):find("got a table with double at key \"a\"", 1, true),
             "numbers are not strings, so not bytes either")
    )"},
    {"KeysATableCannotHoldAreAHostError", R"(
      for where = 0, 2 do
        assert(errorOf(Test.Kit.Ledger.BadKey, where) == "map key is nil or NaN", where)
      end
      assert(Test.Kit.Ledger.Echo({}) ~= nil, "the state is sound afterwards")
    )"},
    {"TablesLongerThanTheStackConvertWhole", R"(
      local big, list = {}, {}
      for i = 1, 20000 do big["k" .. i] = i; list[i] = i end
      l.counts = big
      local back = l.counts
      assert(count(back) == 20000 and back.k1 == 1 and back.k20000 == 20000)
      l.rows = {long = list}
      assert(#l.rows.long == 20000 and l.rows.long[257] == 257 and l.rows.long[20000] == 20000)
      big.k12345 = "late"
      assert(errorOf(function() l.counts = big end):find("got a table with string at key \"k12345\"", 1, true))
      assert(l.counts.k12345 == 12345, "a refused long table changes nothing")
    )"},
    {"MapParametersTakeOverloadChoice", R"(
      assert(l:Total({a = 2, b = 3}) == 5)
      assert(l:Total({}) == 0)
      assert(errorOf(function() return l:Total({a = "2"}) end) ==
             "invalid arguments to method: Test.Kit.Ledger.Total")
      assert(errorOf(function() return l:Total(3) end) == "invalid arguments to method: Test.Kit.Ledger.Total")
    )"},
};

class LuaMap : public ::testing::TestWithParam<MapCase> {};

TEST_P(LuaMap, Case) {
  // Each case gets its own state, so globals or objects left by one script cannot influence
  // another.
  auto state = MakeState();
  EXPECT_TRUE(RunLua(*state, std::string(kPrelude) + GetParam().code));
  // Cases that provoke errors are held to this as well: a conversion that gives up halfway must
  // not leave keys or values on the Lua stack.
  EXPECT_EQ(state->top(), 0);
}

// The generator uses the case name in place of gtest's default index, so a failing case can be
// recognised and filtered by name.
INSTANTIATE_TEST_SUITE_P(Cases, LuaMap, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LuaMapReads, ReadingAndWritingMapsAllocatesNothingOnTheHost) {
  auto state = MakeState();
  // SumEntries adds the values and the key lengths, so {a = 1, bb = 2} gives 1 + 1 + 2 + 2 = 6.
  // Calls is left as a global so that the host can fetch it and run the loop with a count of its
  // own.
  ASSERT_TRUE(RunLua(*state, R"(
    local Ledger = Test.Kit.Ledger
    assert(Ledger.SumEntries({a = 1, bb = 2}) == 6)
    local t = Ledger.TwoEntries()
    assert(t.a == 1 and t.bb == 2)
    function Calls(n)
      local entries = {a = 1, bb = 2, ccc = 3}
      for i = 1, n do
        Ledger.SumEntries(entries)
        Ledger.TwoEntries()
      end
    end
  )"));
  const LuaFunctionRef calls = state->GetFunction("Calls");
  // The function reference and the argument are built before counting starts, so their own
  // allocations are not charged to the calls.
  const Value n[] = {Value(200)};
  ASSERT_TRUE(calls.PCall(n));  // the first calls fill the per-type caches
  long allocations = 0;
  {
    // The counter's scope holds just the second run of Calls. The count is read before
    // ASSERT_TRUE, which keeps the test framework's own work out of the result.
    test::AllocationCounter counter;
    const bool ok = calls.PCall(n);
    allocations = counter.allocations();
    ASSERT_TRUE(ok);
  }
  // Calls makes 200 rounds with one read and one write each, so even a single allocation per
  // conversion would show up as at least 200.
  EXPECT_EQ(allocations, 0);
}

// The dynamic path: a hash-only table becomes a map Value, and a map Value
// pushed to Lua is a table again.
TEST(LuaMapValues, TablesWithoutAnArrayPartConvertToMapValues) {
  auto state = MakeState();
  ASSERT_TRUE(RunLua(*state, "t = {name = 'x', [5] = true, nested = {k = 1}}; arr = {1, 2}; empty = {}"));
  lua_State* L = state->L();
  struct Case {
    const char* global;
    Value expected;
  };
  // The first table mixes string and integer keys and nests another map. The empty table could be
  // either kind, and the rule checked here is that it becomes a List.
  const Case cases[] = {
      {"t", Value::Map{{"name", "x"}, {5, true}, {"nested", Value::Map{{"k", 1}}}}},
      {"arr", Value::List{1, 2}},
      {"empty", Value::List{}},
  };
  for (const Case& c : cases) {
    lua_getglobal(L, c.global);
    Value v;
    // ToValue reads the entry at the top and leaves it on the stack, so the lua_pop that follows
    // has to remove it to keep each round balanced.
    EXPECT_TRUE(state->ToValue(-1, v)) << c.global;
    lua_pop(L, 1);
    EXPECT_EQ(v, c.expected) << c.global << " gave " << v.ToString();
  }
  // Nests a list in a map and a map in that list, so the conversion has to recurse through both
  // kinds. The Bytes value arrives in Lua as an ordinary string.
  state->Push(Value(Value::Map{{"a", Value::List{1, Value::Map{{7, "seven"}}}}, {2, Value::Bytes{'b'}}}));
  // Setting the global also pops the pushed table, which the check for an empty stack at the end
  // relies on.
  lua_setglobal(L, "pushed");
  EXPECT_TRUE(RunLua(*state, "assert(pushed.a[1] == 1 and pushed.a[2][7] == 'seven' and pushed[2] == 'b')"));
  EXPECT_EQ(state->top(), 0);
}

}  // namespace
}  // namespace engine::luatest
