// randomkey's promise: 8 bytes that never XOR to 0 (so never all zero).

#include <algorithm>
#include <iterator>
#include <string>

#include "luamodules/crypt/CryptPrimitives.h"
#include "tests/luamodules/crypt/CryptFixture.h"

namespace corvane_test {
namespace {

TEST(CryptKeyFixUp, FlipsTheLowBitOnlyWhenTheBytesXorToZero) {
  struct Case {
    unsigned char in[8];
    unsigned char out[8];
  };
  const Case cases[] = {
      {{0, 0, 0, 0, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 0, 0, 0}},
      // XOR 0 with the low bit already set: setting it would change nothing.
      {{0x01, 0x01, 0, 0, 0, 0, 0, 0}, {0x00, 0x01, 0, 0, 0, 0, 0, 0}},
      {{0xFF, 0, 0, 0, 0, 0, 0, 0xFF}, {0xFE, 0, 0, 0, 0, 0, 0, 0xFF}},
      {{0x02, 0x02, 0, 0, 0, 0, 0, 0}, {0x03, 0x02, 0, 0, 0, 0, 0, 0}},
      {{0x12, 0x34, 0x56, 0x78, 0x12, 0x34, 0x56, 0x78}, {0x13, 0x34, 0x56, 0x78, 0x12, 0x34, 0x56, 0x78}},
      // A non-zero XOR is left alone.
      {{0x01, 0, 0, 0, 0, 0, 0, 0}, {0x01, 0, 0, 0, 0, 0, 0, 0}},
      {{0, 0, 0, 0, 0, 0, 0, 0x80}, {0, 0, 0, 0, 0, 0, 0, 0x80}},
  };
  for (const Case& c : cases) {
    unsigned char key[8];
    std::copy(std::begin(c.in), std::end(c.in), key);
    corvane::luamod::AvoidZeroXorKey(key);
    EXPECT_EQ(std::string(key, key + 8), std::string(c.out, c.out + 8)) << int{c.in[0]} << " " << int{c.in[1]};
  }
}

using CryptKey = CryptFixture;

TEST_F(CryptKey, RandomKeysNeverXorToZero) {
  // About 1 draw in 256 needs the fix-up, half of them with the low bit
  // already set: 40000 draws meet that case about 80 times.
  EXPECT_EQ(lua.Eval(R"(
    for _ = 1, 40000 do
      local key = crypt.randomkey()
      if #key ~= 8 then return "length " .. #key end
      local folded = key:sub(1, 1)
      for i = 2, 8 do folded = crypt.xor_str(folded, key:sub(i, i)) end
      if folded == "\0" then return "XOR 0: " .. hex(key) end
    end
    return "ok")"),
            "ok");
}

}  // namespace
}  // namespace corvane_test
