/*
 * Checks the encryption, compression, text decoding and recorder helpers, mostly through Lua
 * scripts that call them as game scripts would. Where a standard tool exists, the results are also
 * compared with it: openssl has to read and produce the same ciphertext, and gzip has to unpack
 * the compressed text. That makes both command line tools a requirement for these tests. A
 * two-level dictionary is tested directly in C++ at the end.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "host/util/MultiKeyDictionary.h"
#include "tests/host/util/UtilLuaFixture.h"

namespace Corvane::test {
namespace {

using CoreUtils = UtilLua;

// Reading each byte as unsigned keeps values from 0x80 up from becoming negative indices. The high
// half comes first, so 0x1f gives "1f".
std::string Hex(std::string_view bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out.push_back(digits[c >> 4]);
    out.push_back(digits[c & 15]);
  }
  return out;
}

// Runs a shell command and answers its standard output.
std::string Shell(const std::string& command) {
  // A pipe that cannot be opened gives empty text, so the trouble shows up as a failed comparison
  // in the caller. Line ends are stripped from the tail, so an expected text must not end in one.
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
  ::pclose(pipe);
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

TEST_F(CoreUtils, AesAgreesWithTheOpensslCommandLine) {
  const std::string iv = Hex(Core::Utils::CryptUtils::InitialisationVector());
  // 32 hex digits are 16 bytes, the AES block size that CBC needs for its vector.
  ASSERT_EQ(iv.size(), 32u);
  const std::string plain = (root_ / "plain.txt").string();
  const std::string cipher = (root_ / "cipher.b64").string();
  // Keys of 16, 24 and 32 bytes select AES-128, AES-192 and AES-256, so key and mode have to match
  // in each row. The second text fills exactly one 16-byte block, which makes the padding add a
  // whole further block.
  const struct {
    const char* key;
    const char* mode;
    const char* text;
  } cases[] = {
      {"0123456789abcdef", "aes-128-cbc", "hello"},
      {"0123456789abcdef0123456789abcdef", "aes-256-cbc", "sixteen bytes!!!"},
      {"0123456789abcdef01234567", "aes-192-cbc", "中文 and more text than one block"},
  };
  for (const auto& c : cases) {
    SetGlobal("key", c.key);
    SetGlobal("text", c.text);
    ASSERT_TRUE(Lua("encrypted = Core.Utils.CryptUtils.AESEncrypt(text, key)"));
    ASSERT_TRUE(Lua("local f = io.open('" + cipher + "', 'wb'); f:write(encrypted); f:close()"));
    // The -A option makes openssl treat Base64 as a single unbroken line, which is how the class
    // writes it.
    const std::string opensslArgs = std::string(" -") + c.mode + " -K " + Hex(c.key) + " -iv " + iv + " -base64 -A";
    EXPECT_EQ(Shell("openssl enc -d" + opensslArgs + " -in " + cipher), c.text) << c.mode;

    // And back: what the command line enciphers, the class deciphers.
    std::ofstream(plain, std::ios::binary) << c.text;
    // With the same key and vector, CBC is repeatable, so the two ciphertexts have to be equal and
    // not merely decodable. The output stream above was a temporary, closed at the end of its
    // statement, so openssl finds the full text.
    SetGlobal("theirs", Shell("openssl enc -e" + opensslArgs + " -in " + plain));
    EXPECT_TRUE(Lua("assert(theirs == encrypted, theirs); assert(Core.Utils.CryptUtils.AESDecrypt(theirs, key) == text)"))
        << c.mode;
  }
  // Empty and nil texts answer nil, while a wrong key length or broken Base64 raises an error.
  // "12345" is valid once encoded, but its 5 bytes are no whole 16-byte block, and that is
  // reported as a padding error.
  EXPECT_TRUE(Lua(R"(
    local C = Core.Utils.CryptUtils
    assert(C.AESEncrypt("", "0123456789abcdef") == nil and C.AESEncrypt(nil, "0123456789abcdef") == nil)
    local ok, err = pcall(C.AESEncrypt, "x", "short")
    assert(not ok and err:find("16, 24 or 32"), err)
    assert(not pcall(C.AESDecrypt, "abc", "0123456789abcdef"), "not Base64")
    ok, err = pcall(C.AESDecrypt, KaFileUtil.Base64Encode("12345"), "0123456789abcdef")
    assert(not ok and err:find("Padding is invalid"), "not whole blocks: " .. tostring(err))
  )"));
}

TEST_F(CoreUtils, GzipRoundTripsIncludingTheEmptyText) {
  const std::string gz = (root_ / "packed.gz").string();
  // The 3000-byte string runs through all byte values, zero included, so a step that stops at a
  // zero byte would fail. Packing 15000 repetitive bytes into fewer than 200 characters shows that
  // the data is really compressed. Cutting the packed data to 12 bytes leaves little more than the
  // gzip header, so unpacking has to report the missing rest.
  EXPECT_TRUE(Lua(R"(
    local U = Core.Utils.CompressUtil
    local big = {}
    for i = 1, 3000 do big[i] = string.char(i % 256) end
    for _, s in ipairs({"", "a", "中文 text", string.rep("abc", 5000), table.concat(big)}) do
      local packed = U.CompressString(s)
      assert(U.DecompressString(packed) == s, #s)
      local raw = KaFileUtil.Base64Decode(packed)
      assert(raw:byte(1) == 0x1f and raw:byte(2) == 0x8b, "gzip header")
    end
    assert(#U.CompressString(string.rep("abc", 5000)) < 200)
    local ok, err = pcall(U.DecompressString, "%%%%")
    assert(not ok and err:find("Base%-64"), err)
    ok, err = pcall(U.DecompressString, KaFileUtil.Base64Encode("not gzip at all"))
    assert(not ok and #err > 0)
    local cut = KaFileUtil.Base64Decode(U.CompressString("some text to cut"))
    ok, err = pcall(U.DecompressString, KaFileUtil.Base64Encode(cut:sub(1, 12)))
    assert(not ok and err:find("unexpected end"), err)
  )"));
  // The system's gunzip reads what the class writes.
  EXPECT_TRUE(Lua("local f = io.open('" + gz +
                  "', 'wb'); f:write(KaFileUtil.Base64Decode(Core.Utils.CompressUtil.CompressString('plain words'))); "
                  "f:close()"));
  EXPECT_EQ(Shell("gzip -dc " + gz), "plain words");
}

TEST_F(CoreUtils, ByteStringDecodings) {
  // Overlong forms are computed, not rejected: 193 gives 1 and 129 gives 1, so 1 * 64 + 1 = 65,
  // "A". UTF-16 input has its low byte first: 45, 78 is 0x4E2D. A surrogate pair joins into one
  // four-byte sequence, and a lone one becomes U+FFFD. The integers are also low byte first and
  // come back as decimal text: a first byte of 1 and an eighth of 128 make 2^63 + 1, and the ninth
  // byte is ignored. Fewer than 8 bytes raise an error.
  EXPECT_TRUE(Lua(R"(
    local S = Core.Utils.StringUtils
    local cases = {
      {"\195\169", "\195\169"},          -- C3 A9: U+00E9
      {"\240\159\152\128", ""},          -- a four-byte sequence: every byte skipped
      {"a\128b\191c", "abc"},            -- stray continuation bytes skipped
      {"\193\129", "A"},                 -- overlong two-byte form of "A" decodes as written
      {"\224\129\129", "A"},             -- overlong three-byte form
      {"\228\184\173x", "\228\184\173x"}, -- U+4E2D then ASCII
      {"", ""},
    }
    for i, c in ipairs(cases) do
      local got = S.UTF8ToUTF16(c[1])
      assert(got == c[2], "case " .. i .. ": " .. got)
    end
    for _, cut in ipairs({"\195", "a\228\184", "\239"}) do
      local ok, err = pcall(S.UTF8ToUTF16, cut)
      assert(not ok and err:find("cut off"), err)
    end
    assert(S.UTF16ToUTF8("\45\78A\0") == "\228\184\173A")
    assert(S.UTF16ToUTF8("\61\216\0\222") == "\240\159\152\128", "surrogate pair")
    assert(S.UTF16ToUTF8("\0\216") == "\239\191\189", "lone surrogate")

    local ff = string.rep("\255", 8)
    assert(S.dataToInt64(ff) == "-1" and S.dataToUInt64(ff) == "18446744073709551615")
    assert(S.dataToUInt64("\1\0\0\0\0\0\0\128\9") == "9223372036854775809")
    assert(S.dataToInt64("\0\0\0\0\0\0\0\128") == "-9223372036854775808")
    local ok, err = pcall(S.dataToInt64, "\1\2\3")
    assert(not ok and err:find("8 bytes"), err)
  )"));
}

TEST_F(CoreUtils, TrackRecorderSelection) {
  // Assigning Instance clears the mark on the former recorder and sets it on the new one. Clearing
  // has to come first: when the same recorder is assigned twice, the other order would leave it
  // unselected. Assigning nil only clears.
  EXPECT_TRUE(Lua(R"(
    local U = Core.Utils
    local a, b = U.TrackSO.New(), U.TrackSO.New()
    assert(U.TrackSO.Instance == nil and a.isSelected == false and #a.list == 0)
    U.TrackSO.Instance = a
    U.TrackSO.Instance = a
    assert(a.isSelected == true, "the same recorder stays selected")
    U.TrackSO.Instance = b
    assert(a.isSelected == false and b.isSelected == true and U.TrackSO.Instance == b)
    U.TrackSO.Instance = nil
    assert(b.isSelected == false and U.TrackSO.Instance == nil)
    local t = U.TrackContent.New(7, "12:00", "open")
    assert(t.user_id == 7 and t.time == "12:00" and t._event == "open")
    a:AddData(t); a:AddData(U.TrackContent.New(8, "12:01", "close"))
    assert(#a.list == 2 and a.list[2]._event == "close")
    a:ClearData()
    assert(#a.list == 0)
  )"));
}

TEST(MultiKeyDictionary, IndexerCreatesTheInnerDictionary) {
  Core::Utils::MultiKeyDictionary<std::string, int, std::string> d;
  EXPECT_FALSE(d.ContainsKey("a", 1));
  // Even a plain read through the indexer inserts an empty inner map, so a pure lookup has to use
  // ContainsKey.
  EXPECT_TRUE(d["a"].empty());
  EXPECT_EQ(d.size(), 1u) << "the new key is added";
  // The outer entry made above is reused; the second index belongs to the inner map and does not
  // change the outer size.
  d["a"][1] = "one";
  EXPECT_TRUE(d.ContainsKey("a", 1));
  EXPECT_FALSE(d.ContainsKey("a", 2));
  EXPECT_FALSE(d.ContainsKey("b", 1));
  EXPECT_EQ(d.size(), 1u) << "ContainsKey adds nothing";
}

}  // namespace
}  // namespace Corvane::test
