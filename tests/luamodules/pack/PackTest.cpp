// string.pack / string.unpack: reference vectors, every letter in both byte
// orders, counts, positions, short data and errors.

#include <gtest/gtest.h>

#include <string>

#include "luamodules/pack/Pack.h"
#include "tests/luamodules/LuaTestState.h"

namespace corvane_test {
namespace {

// Each test gets a new fixture object and with it a new Lua state, so a change to the string table
// does not reach the next test.
class Pack : public ::testing::Test {
 protected:
  void SetUp() override {
    lua.Preload("pack", luaopen_pack);
    ASSERT_EQ(lua.Run(kLuaTestHelpers), "");
    // bpack and bunpack are read after require, because loading the module is what puts the
    // functions into string. show counts with select("#"), so nil results are kept, and it quotes
    // strings so that "1" and 1 differ.
    ASSERT_EQ(lua.Run(R"(
      packmod = require "pack"
      bpack, bunpack = string.pack, string.unpack
      -- All results of a call as one comparable line.
      function show(...)
        local parts = {}
        for i = 1, select("#", ...) do
          local v = select(i, ...)
          parts[i] = type(v) == "string" and string.format("%q", v) or tostring(v)
        end
        return table.concat(parts, ",")
      end
    )"),
              "");
  }
  LuaTestState lua;
};

// The vectors with = expect little-endian bytes, so they hold on a little-endian host.
TEST_F(Pack, PacksReferenceVectors) {
  struct Case {
    const char* call;
    const char* hex;
  };
  // When packing, a count repeats the letter: A2 takes two strings, b0A0 takes no value and writes
  // nothing. Wrapping is modulo the field width: 257 becomes 1 in a byte, and -(2^64 + 2^12)
  // becomes 2^64 - 4096.
  const Case cases[] = {
      {R"(bpack("Ab8", "\027Lua", 81, 0, 1, 4, 4, 4, 8, 0))", "1B4C75615100010404040800"},
      {"bpack('<I>I=I', 314159265, 314159265, 314159265)", "A1B0B91212B9B0A1A1B0B912"},
      {"bpack('<d>d', 3.14159265, 3.14159265)", "F1D4C853FB210940400921FB53C8D4F1"},
      {"bpack('>h', -2)", "FFFE"},
      {"bpack('<H', 0x1234)", "3412"},
      {"bpack('<f', 1.5)", "0000C03F"},
      {"bpack('z', 'ab')", "616200"},
      {"bpack('b, b b', 1, 2, 3)", "010203"},
      {"bpack('>P<P', 'hi', 'yo')", "000268690200796F"},
      {"bpack('A2', 'ab', 'cd')", "61626364"},
      {"bpack('b0A0')", ""},
      {"bpack('>4<=b', 7)", "07"},  // endianness letters ignore counts
      // Out-of-range numbers wrap; fractions truncate toward zero.
      {"bpack('<b', 257)", "01"},
      {"bpack('<h', -1)", "FFFF"},
      {"bpack('<I', 2^32 + 5)", "05000000"},
      {"bpack('<i', -2.7)", "FEFFFFFF"},
      {"bpack('<c', 200)", "C8"},
      {"bpack('<L', -2^63)", "0000000000000080"},
      {"bpack('<L', 2^64 + 2^12)", "0010000000000000"},
      {"bpack('<L', -(2^64 + 2^12))", "00F0FFFFFFFFFFFF"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(lua.Eval(std::string("return hex(") + c.call + ")"), c.hex) << c.call;
  }
}

TEST_F(Pack, EveryLetterInBothByteOrders) {
  struct Case {
    const char* letter;
    const char* value;
    const char* little;
    const char* big;
  };
  // The string letters differ in how they keep the length: z adds a zero byte, while p, P and a
  // put 1, 2 or 8 bytes in front, and A stores the bare bytes. -4294967297 is -(2^32 + 1), whose
  // two halves differ, so swapped halves would show.
  const Case cases[] = {
      {"c", "-5", "FB", "FB"},
      {"b", "250", "FA", "FA"},
      {"h", "-300", "D4FE", "FED4"},
      {"H", "65000", "E8FD", "FDE8"},
      {"i", "-123456789", "EB32A4F8", "F8A432EB"},
      {"I", "4000000000", "00286BEE", "EE6B2800"},
      {"l", "-4294967297", "FFFFFFFFFEFFFFFF", "FFFFFFFEFFFFFFFF"},
      {"L", "2^53", "0000000000002000", "0020000000000000"},
      {"f", "-0.25", "000080BE", "BE800000"},
      {"d", "1/3", "555555555555D53F", "3FD5555555555555"},
      {"n", "-2.5", "00000000000004C0", "C004000000000000"},
      {"z", "'hi'", "686900", "686900"},
      {"p", "'hi'", "026869", "026869"},
      {"P", "'hi'", "02006869", "00026869"},
      {"a", "'hi'", "02000000000000006869", "00000000000000026869"},
      {"A", "'hi'", "6869", "6869"},
  };
  for (const Case& c : cases) {
    const std::string letter = c.letter;
    const std::string v = c.value;
    EXPECT_EQ(lua.Eval("return hex(bpack('<" + letter + "', " + v + "))"), c.little) << letter;
    EXPECT_EQ(lua.Eval("return hex(bpack('>" + letter + "', " + v + "))"), c.big) << letter;
    // Unpacking gives the value back and the position after it; A's count
    // is a byte count when unpacking.
    for (const char* order : {"<", ">"}) {
      const std::string packed = std::string("bpack('") + order + letter + "', " + v + ")";
      const std::string f = std::string("'") + order + letter + (letter == "A" ? "2" : "") + "'";
      // The position comes first and is one past the packed length. Both sides go through show, so
      // numbers are compared as printed.
      EXPECT_EQ(lua.Eval("return show(bunpack(" + packed + ", " + f + "))"),
                lua.Eval("return show(#" + packed + " + 1, " + v + ")"))
          << f;
    }
  }
}

// An item the data cannot fill ends the call: values read so far are kept and the position stays
// at that item's start, so "\3ab" under p gives 1. z instead accepts a missing terminator and
// still counts it, so "ab" gives 4.
TEST_F(Pack, UnpackPositionsCountsAndShortData) {
  struct Case {
    const char* call;
    const char* results;
  };
  // A start of 2.9 is cut to 2, and a start of 9 in a two-byte string comes back unchanged. In the
  // '<hHbc' row both -2 and 65534 are stored as FE FF; read in the other order that is 0xFEFF,
  // which is -257 signed and 65279 unsigned.
  const Case cases[] = {
      {R"(bunpack(unhex("1B4C75615100010404040800"), "bA3b8"))", R"(13,27,"Lua",81,0,1,4,4,4,8,0)"},
      {"bunpack(unhex('A1B0B91212B9B0A1A1B0B912'), '<I>I=I')", "13,314159265,314159265,314159265"},
      {R"(bunpack("ab\0cd", "zz"))", R"(7,"ab","cd")"},
      {R"(bunpack("\1", "bb"))", "2,1"},
      {R"(bunpack("\1\2\3\4", "b", 3))", "4,3"},
      {R"(bunpack("\1\2\3\4", "b", 2.9))", "3,2"},
      {R"(bunpack("\1\2\3\4", "b2 , b", 2))", "5,2,3,4"},
      {R"(bunpack("\1\2", "b", 9))", "9"},
      {R"(bunpack("ab", "z"))", R"(4,"ab")"},
      {R"(bunpack("\0", "zz"))", R"(2,"")"},
      {R"(bunpack("abc", "A0A"))", R"(2,"","a")"},
      {R"(bunpack("abc", "A4"))", "1"},
      {R"(bunpack("\3ab", "p"))", "1"},  // the prefix promises more than there is
      {R"(bunpack("\1\0", "<i"))", "1"},
      {R"(bunpack("\2\0xyz", "<Pb"))", R"(6,"xy",122)"},
      {R"(bunpack("\2\0\0\0\0\0\0\0xy", "<a"))", R"(11,"xy")"},
      {R"(bunpack("xy", ""))", "1"},
      // 300 bytes under p: the prefix is 300 mod 256, so 44 bytes come back.
      {"bunpack(bpack('p', string.rep('x', 300)), 'p') == 46 and #select(2, bunpack(bpack('p', string.rep('x', 300)), 'p'))", "44"},
      {"bunpack(bpack('<hHbc', -2, 65534, 255, -1), '>hHbc')", "7,-257,65279,255,-1"},
      {"('\\5\\6'):unpack('b', 2)", "3,6"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(lua.Eval(std::string("return show(") + c.call + ")"), c.results) << c.call;
  }
}

TEST_F(Pack, BadArgumentsRaise) {
  struct Case {
    const char* call;
    const char* error;
  };
  // Argument numbers include the format, so the missing second number of 'bb' is argument 3. A
  // start below 1 raises, unlike one past the end. The 20000 bytes would satisfy b20000, so that
  // row fails on the number of results and not on short data.
  const Case cases[] = {
      {"bpack, 'bq', 1, 2", "bad argument #1 to '?' (bad code `q')"},
      {"bpack, '3'", "bad argument #1 to '?' (bad code `3')"},
      {"bunpack, '\\1\\2', 'bX'", "bad argument #2 to '?' (bad code `X')"},
      {"bpack, 'bb', 1", "bad argument #3 to '?' (number expected, got no value)"},
      {"bpack, 'b', 'x'", "bad argument #2 to '?' (number expected, got string)"},
      {"bpack, 'z', {}", "bad argument #2 to '?' (string expected, got table)"},
      {"bunpack, 'abc', 'b', 0", "bad argument #3 to '?' (initial position out of range)"},
      {"bunpack, 'abc', 'b', -3", "bad argument #3 to '?' (initial position out of range)"},
      {"bunpack, string.rep('x', 20000), 'b20000'", "too many results"},
  };
  for (const Case& c : cases) {
    EXPECT_NE(lua.Eval(std::string("return try(") + c.call + ")").find(c.error), std::string::npos) << c.call;
  }
}

TEST_F(Pack, KeepsAStringPackTheRuntimeAlreadyHas) {
  EXPECT_EQ(lua.Run("assert(packmod.pack == string.pack and packmod.unpack == string.unpack)"), "");
  // SetUp has already loaded the module into the fixture's state, and string.pack has to be
  // replaced before require runs, so a second state is needed.
  LuaTestState other;
  other.Preload("pack", luaopen_pack);
  // The module fills in the missing string.unpack and leaves string.pack alone. Its own pack stays
  // reachable through packmod, where pack("b", 65) yields "A" and not "own".
  EXPECT_EQ(other.Run(R"(
    local own = function() return "own" end
    string.pack = own
    local packmod = require "pack"
    assert(string.pack == own, "replaced")
    assert(type(string.unpack) == "function" and string.unpack == packmod.unpack)
    assert(packmod.pack("b", 65) == "A")
  )"),
            "");
}

}  // namespace
}  // namespace corvane_test
