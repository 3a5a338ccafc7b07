/*
 * Pins down the byte format of enciphered scripts: a 7-byte plain tag, then the payload XORed with
 * a 32-byte key stream that repeats. The first tests fix how a seed becomes that stream, and the
 * later ones use ciphers built from fixed seeds to check Encrypt, Decrypt and the in-place Apply
 * against it. A change that breaks these expectations would leave existing packs unreadable.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/luahost/LuaPackCipher.h"

namespace Corvane {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes B(std::string_view s) { return Bytes(s.begin(), s.end()); }

TEST(LuaPackCipher, KeyStreamFollowsThePublishedSplitMix64Outputs) {
  // The first three outputs of SplitMix64 from seed 0, as its authors publish them.
  const std::uint64_t published[] = {0xe220a8397b1dcdafull, 0x6e789e6aa1b965f4ull, 0x06c45d188009454full};
  const LuaPackCipher::KeyStream key = LuaPackCipher::MakeKeyStream(0);
  // A key byte is the upper 32 bits of one output modulo 255. For the first output that is
  // 0xe220a839 % 255 = 228.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(key[i], (published[i] >> 32) % 255) << i;
}

TEST(LuaPackCipher, DefaultSeedGivesTheStreamShippedPacksWereMadeWith) {
  // docs/formats.md lists these bytes; packs enciphered with them must stay readable.
  const LuaPackCipher::KeyStream documented = {55,  27,  212, 47,  9,   11,  55,  147, 237, 214, 248,
                                               33,  182, 117, 226, 38,  162, 107, 122, 136, 81,  182,
                                               105, 13,  14,  86,  163, 41,  55,  232, 165, 196};
  EXPECT_EQ(LuaPackCipher::MakeKeyStream(1307), documented);
  // Compares against BuildSeed() rather than 1307, so the check holds for whatever seed the build
  // sets.
  EXPECT_EQ(LuaPackCipher::Default().keyStream(), LuaPackCipher::MakeKeyStream(LuaPackCipher::BuildSeed()));
}

// The remainder of a division by 255 is at most 254, so the byte 255 can't occur in a stream. The
// seeds include both ends of the 64-bit range.
TEST(LuaPackCipher, EveryDrawStaysBelow255AndSeedsGiveDifferentStreams) {
  for (std::uint64_t seed : {0ull, 1ull, 1307ull, 0xffffffffffffffffull}) {
    for (const std::uint8_t byte : LuaPackCipher::MakeKeyStream(seed)) EXPECT_LE(byte, 254) << seed;
  }
  EXPECT_NE(LuaPackCipher::MakeKeyStream(1), LuaPackCipher::MakeKeyStream(2));
}

TEST(LuaPackCipher, PayloadByteIIsPlainByteIXorKeyByteIMod32) {
  const LuaPackCipher cipher(42);
  // Around the 32-byte blocks the fast path works in.
  for (std::size_t size : {0u, 1u, 7u, 31u, 32u, 33u, 64u, 100u, 1000u}) {
    Bytes plain(size);
    // The cast wraps at 256: index 36 gives 255 and index 37 gives 6. Bytes 32 apart differ, so a
    // mix-up of whole blocks would show.
    for (std::size_t i = 0; i < size; ++i) plain[i] = static_cast<std::uint8_t>(i * 7 + 3);
    const Bytes enciphered = cipher.Encrypt(plain);
    ASSERT_EQ(enciphered.size(), size + 7);
    EXPECT_EQ(std::string(enciphered.begin(), enciphered.begin() + 7), "quibrel");
    for (std::size_t i = 0; i < size; ++i) {
      // The key index counts from the payload, not from the tag. With 33 bytes, the last one sits
      // at enciphered[39] and uses key byte 0 again.
      ASSERT_EQ(enciphered[7 + i], plain[i] ^ cipher.keyStream()[i % 32]) << size << " at " << i;
    }
    EXPECT_EQ(cipher.Decrypt(enciphered), plain) << size;
  }
}

struct BufferCase {
  const char* label;
  Bytes bytes;
  bool enciphered;
};

TEST(LuaPackCipher, OnlyBuffersThatStartWithTheHeadTagAreDeciphered) {
  const LuaPackCipher cipher(7);
  // The tag alone is a valid enciphered file with an empty payload. The plain script holds the tag
  // too, but not at its start, and the last case differs from it only in the capital Q before its
  // extra bytes.
  const std::vector<BufferCase> cases = {
      {"enciphered", cipher.Encrypt(B("print(1)")), true},
      {"tag alone", B("quibrel"), true},
      {"plain script", B("print('quibrel')"), false},
      {"shorter than the tag", B("quibre"), false},
      {"empty", {}, false},
      {"tag in other case", B("Quibrel" "xx"), false},
  };
  for (const BufferCase& c : cases) {
    EXPECT_EQ(LuaPackCipher::IsFileEncrypt(c.bytes), c.enciphered) << c.label;
    const Bytes out = cipher.Decrypt(c.bytes);
    if (c.enciphered) {
      EXPECT_EQ(out.size(), c.bytes.size() - 7) << c.label;
    } else {
      EXPECT_EQ(out, c.bytes) << c.label;  // plain comes back as it is
    }
  }
  EXPECT_EQ(cipher.Decrypt(cipher.Encrypt(B("print(1)"))), B("print(1)"));
  // Another seed reads the same file as different bytes: both sides must share one.
  EXPECT_NE(LuaPackCipher(8).Decrypt(cipher.Encrypt(B("print(1)"))), B("print(1)"));
}

// Input and output are the same buffer here. The 51 bytes cover one full block and a tail of 19,
// and since XOR undoes itself, the second pass restores the text. Apply neither adds nor strips
// the tag.
TEST(LuaPackCipher, ApplyWorksInPlace) {
  const LuaPackCipher cipher(3);
  Bytes data = B("in place, longer than one block of thirty-two bytes");
  const Bytes original = data;
  cipher.Apply(data, data);
  EXPECT_NE(data, original);
  cipher.Apply(data, data);
  EXPECT_EQ(data, original);
}

}  // namespace
}  // namespace Corvane
