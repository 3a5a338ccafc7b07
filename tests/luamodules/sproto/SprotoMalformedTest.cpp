// Hostile input to decode: truncations, lengths that overrun, values in the
// wrong place, deep nesting and random bytes all end in a Lua error.

#include <gtest/gtest.h>

#include <string>

#include "tests/luamodules/sproto/SprotoTestState.h"

namespace {

using corvane_test::SprotoTestState;

constexpr const char* kSchema = R"(
.Person { name 0 : string  age 1 : integer  marital 2 : boolean  children 3 : *Person }
.Data { numbers 0 : *integer  bools 1 : *boolean  number 2 : integer  double 4 : double
        doubles 5 : *double  names 6 : *string  flag 7 : boolean }
.Node { next 0 : Node  id 1 : integer }
.Keyed { items 0 : *Person(name) }
.Pair { k 0 : string  v 1 : integer }
.Map { m 0 : *Pair() }
)";

class SprotoMalformed : public ::testing::Test {
 protected:
  void SetUp() override {
    state_.SetGlobalString("SCHEMA", kSchema);
    ASSERT_EQ(state_.Run("cobj, T = load_schema(SCHEMA)"), "");
  }
  SprotoTestState state_;
};

TEST_F(SprotoMalformed, EveryTruncationOfAMessageIsADecodeError) {
  EXPECT_EQ(state_.Eval(R"(
    local bytes = core.encode(T'Person', { name = "Bob", age = 40000, marital = true,
      children = { { name = "Alice", age = -13 }, { name = "Carol", children = {} } } })
    for n = 0, #bytes - 1 do
      local ok, err = pcall(core.decode, T'Person', bytes:sub(1, n))
      if ok or not err:find("decode error", 1, true) then return "prefix " .. n .. ": " .. tostring(err) end
    end
    return "ok")"),
            "ok");
}

TEST_F(SprotoMalformed, BadLengthsAndMisplacedValuesAreDecodeErrors) {
  const struct {
    const char* type;
    const char* hex;
  } cases[] = {
      {"Person", ""},
      {"Person", "01"},
      {"Person", "FF FF 00 00"},                          // more records than bytes
      {"Person", "01 00 00 00 FF FF FF FF 41"},           // data block longer than the input
      {"Person", "01 00 00 00 03 00 00 00 41 42"},        // data block one byte short
      {"Person", "01 00 02 00"},                          // inline value on a string field
      {"Person", "02 00 01 00 00 00 05 00 00 00 01 02 03 04 05"},   // integer block of 5 bytes
      {"Person", "02 00 03 00 00 00 01 00 00 00 01"},     // boolean in a data block
      {"Person", "02 00 05 00 02 00"},                    // inline value on an array field
      {"Person", "02 00 05 00 00 00 05 00 00 00 FF 00 00 00 00"},   // element longer than the array
      {"Person", "02 00 05 00 00 00 05 00 00 00 01 00 00 00 02"},     // element struct truncated
      {"Data", "01 00 00 00 05 00 00 00 03 01 02 03 04"},           // integer width 3
      {"Data", "01 00 00 00 06 00 00 00 04 01 02 03 04 05"},        // width 4 with a spare byte
      {"Data", "02 00 07 00 00 00 04 00 00 00 00 00 00 00"},        // double of 4 bytes
      {"Data", "02 00 09 00 00 00 05 00 00 00 04 00 00 00 00"},     // double array of width 4
      {"Data", "02 00 0B 00 00 00 03 00 00 00 01 00 00"},           // string element header cut
      // Nested structs must fill their block: a spare byte after one is
      // not padding (only the top-level message may be followed by that).
      {"Node", "01 00 00 00 03 00 00 00 00 00 FF"},                 // struct field
      {"Node", "01 00 00 00 04 00 00 00 00 00 00 00"},              // struct field, zero byte
      {"Person", "02 00 05 00 00 00 07 00 00 00 03 00 00 00 00 00 FF"},   // array element
      {"Keyed", "01 00 00 00 13 00 00 00 0F 00 00 00 01 00 00 00 03 00 00 00 42 6F 62 00 00 00 00"},
      {"Map", "01 00 00 00 12 00 00 00 0E 00 00 00 02 00 00 00 04 00 01 00 00 00 6B 00 00 00"},
  };
  for (const auto& c : cases) {
    state_.SetGlobalString("BYTES", c.hex);
    const std::string error = state_.Run(std::string("core.decode(T'") + c.type + "', unhex(BYTES))");
    EXPECT_NE(error.find("decode error"), std::string::npos) << c.hex << " -> " << error;
  }
}

TEST_F(SprotoMalformed, NestingBeyondTheLimitIsRefused) {
  // Node { next = Node { ... } } built by hand, 70 levels deep.
  EXPECT_EQ(state_.Eval(R"(
    local function u32(n) return string.char(n % 256, math.floor(n / 256) % 256, math.floor(n / 65536) % 256, 0) end
    local function nest(depth)
      local s = "\0\0"  -- innermost: no fields
      for _ = 2, depth do s = "\1\0\0\0" .. u32(#s) .. s end
      return s
    end
    local ok = pcall(core.decode, T'Node', nest(64))
    local ok2, err = pcall(core.decode, T'Node', nest(70))
    return tostring(ok) .. " " .. tostring(ok2) .. " " .. tostring(err))"),
            "true false decode error");
}

TEST_F(SprotoMalformed, MissingKeysOfKeyedArraysAndMapsAreNamed) {
  EXPECT_NE(state_.Run("core.decode(T'Keyed', core.encode(T'Keyed', { items = { { age = 1 } } }))")
                .find("Can't find main index (tag=0) in [items]"),
            std::string::npos);
  EXPECT_NE(state_.Run("local _, P = load_schema('.Pair { k 0 : string } .Map { m 0 : *Pair }') "
                       "core.decode(T'Map', core.encode(P'Map', { m = { { k = 'x' } } }))")
                .find("Can't find value field in [m]"),
            std::string::npos);
  EXPECT_NE(state_.Run("local _, P = load_schema('.Pair { v 1 : integer } .Map { m 0 : *Pair }') "
                       "core.decode(T'Map', core.encode(P'Map', { m = { { v = 1 } } }))")
                .find("Can't find key field in [m]"),
            std::string::npos);
}

TEST_F(SprotoMalformed, RandomBuffersNeverCrash) {
  // Random bytes, and valid messages with random bytes flipped: every call
  // either decodes or raises one of the documented errors.
  EXPECT_EQ(state_.Eval(R"(
    math.randomseed(99)
    local valid = core.encode(T'Data', { numbers = { 1, -2, 2^40 }, bools = { true }, number = 7,
      double = 0.5, doubles = { 1, 2 }, names = { "a", "bc" }, flag = false })
    local types = { "Person", "Data", "Node", "Keyed", "Map" }
    for round = 1, 3000 do
      local bytes
      if round % 2 == 0 then
        local t = {}
        for i = 1, math.random(0, 64) do t[i] = string.char(math.random(0, 255)) end
        bytes = table.concat(t)
      else
        local at = math.random(1, #valid)
        bytes = valid:sub(1, at - 1) .. string.char(math.random(0, 255)) .. valid:sub(at + 1)
      end
      local ty = types[round % #types + 1]
      local ok, err = pcall(core.decode, T(ty), bytes)
      if not ok and not (err:find("decode error", 1, true) or err:find("Can't find", 1, true)
                         or err:find("table index is NaN", 1, true)) then
        return ty .. " " .. hex(bytes) .. ": " .. err
      end
      local unpacked, out = pcall(core.unpack, bytes)
      if unpacked and #out % 8 ~= 0 then return "unpacked length " .. #out end
      if not unpacked and not out:find("Invalid unpack stream", 1, true) then return "unpack: " .. out end
    end
    return "ok")"),
            "ok");
}

}  // namespace
