// Block format: vectors, round trips through every encoder and decoder,
// blocks exchanged with liblz4 called directly, and the error paths.

#include <lz4.h>

#include <string>

#include "tests/luamodules/lz4/Lz4Fixture.h"

namespace corvane_test {
namespace {

using Lz4Block = Lz4Fixture;

// The high half of the token counts literals: 30 means three literals and no match, so abc becomes
// 30 61 62 63, and decimal 48 in the third check is the same token. The angle brackets tell a
// decoded empty string from the one Eval gives when there is no result.
TEST_F(Lz4Block, KnownBlocks) {
  EXPECT_EQ(lua.Eval("return hex(lz4.block_compress('abc'))"), "30616263");
  EXPECT_EQ(lua.Eval("return hex(lz4.block_compress(''))"), "00");
  EXPECT_EQ(lua.Eval("return lz4.block_decompress_safe('\\48abc', 3)"), "abc");
  EXPECT_EQ(lua.Eval("return '<' .. lz4.block_decompress_safe('\\0', 0) .. '>'"), "<>");
}

TEST_F(Lz4Block, RoundTripsThroughEveryCodec) {
  // Sizes 12 and 13 lie on either side of the shortest input that can hold a match, and 65535 to
  // 65537 around the 64 KB match distance. The safe decoder takes a capacity, which may be larger
  // than n; the fast one gets the exact size. For n = 13 the partial decode must return the first
  // 6 bytes.
  EXPECT_EQ(lua.Run(R"(
    for _, n in ipairs({0, 1, 12, 13, 65535, 65536, 65537, 5 * 1024 * 1024}) do
      local data = sample(n, n + 1)
      local blocks = {
        lz4.block_compress(data), lz4.block_compress(data, 8),
        lz4.block_compress_hc(data), lz4.block_compress_hc(data, 3), lz4.block_compress_hc(data, 12),
      }
      for i, b in ipairs(blocks) do
        local where = "size " .. n .. " block " .. i
        assert(lz4.block_decompress_safe(b, n) == data, where)
        assert(lz4.block_decompress_safe(b, n + 1000) == data, where .. " roomy capacity")
        assert(lz4.block_decompress_fast(b, n) == data, where .. " fast")
        local half = math.floor(n / 2)
        assert(lz4.block_decompress_safe_partial(b, half, n) == data:sub(1, half), where .. " partial")
      end
    end
  )"),
            "");
}

TEST_F(Lz4Block, InteroperatesWithLibraryBlocks) {
  ASSERT_EQ(lua.Run("data = sample(300000, 2)"), "");
  const std::string data = lua.Eval("return data");
  std::string ours = lua.Eval("return lz4.block_compress_hc(data, 9)");
  // A raw block doesn't store its decoded size, so the buffer is made exactly as long as the
  // source; a block that expands to more makes the library return a negative number.
  std::string decoded(data.size(), '\0');
  ASSERT_EQ(LZ4_decompress_safe(ours.data(), decoded.data(), static_cast<int>(ours.size()),
                                static_cast<int>(decoded.size())),
            static_cast<int>(data.size()));
  EXPECT_EQ(decoded, data);

  // Room for the worst case is reserved first, then the string is cut to the length the encoder
  // reports, as leftover bytes would not belong to the block.
  std::string theirs(static_cast<size_t>(LZ4_compressBound(static_cast<int>(data.size()))), '\0');
  theirs.resize(static_cast<size_t>(LZ4_compress_default(data.data(), theirs.data(), static_cast<int>(data.size()),
                                                         static_cast<int>(theirs.size()))));
  lua.SetGlobalString("theirs", theirs);
  EXPECT_EQ(lua.Run("assert(lz4.block_decompress_safe(theirs, #data) == data)"), "");
}

TEST_F(Lz4Block, BadBlocksRaise) {
  ASSERT_EQ(lua.Run(R"(
    data = sample(5000, 4)
    block = lz4.block_compress(data)
  )"),
            "");
  struct Case {
    const char* call;
    const char* error;
  };
  // In the handmade rows, FF FF FF starts a literal length of 15 + 255 + 255 that still expects
  // another byte. The partial row writes one literal, a, then asks for a match 65535 bytes back,
  // before the start of the output.
  const Case cases[] = {
      {"lz4.block_decompress_safe, block, #data - 1", "corrupt input or need more output space"},
      {"lz4.block_decompress_safe, block:sub(1, #block - 3), #data", "corrupt input or need more output space"},
      {"lz4.block_decompress_safe, '\\31\\1\\0', 100", "corrupt input or need more output space"},
      {"lz4.block_decompress_safe, '\\255\\255\\255', 1e9", "corrupt input or need more output space"},
      {"lz4.block_decompress_safe, '', 10", "corrupt input or need more output space"},
      {"lz4.block_decompress_fast, block, #data - 1", "corrupt input or incorrect output length"},
      {"lz4.block_decompress_fast, block, #data + 1", "corrupt input or incorrect output length"},
      {"lz4.block_decompress_fast, block, 2e9", "corrupt input or incorrect output length"},
      {"lz4.block_decompress_safe_partial, '\\16a\\255\\255\\16b', 100, 100", "corrupt input or need more output space"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(lua.Eval(std::string("return try(") + c.call + ")"), c.error) << c.call;
  }
  // These messages carry more text than the part of interest, so the result of Run is searched; a
  // call that succeeds returns an empty string and fails the check too.
  EXPECT_NE(lua.Run("lz4.block_decompress_safe(block, -1)").find("length out of range"), std::string::npos);
  EXPECT_NE(lua.Run("lz4.block_decompress_safe(block)").find("number expected"), std::string::npos);
}

}  // namespace
}  // namespace corvane_test
