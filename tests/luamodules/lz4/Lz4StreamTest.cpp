// Streams of dependent blocks: round trips over ring wraps and chunks bigger
// than the ring, dictionaries, and blocks exchanged with liblz4's own
// streaming functions.

#include <lz4.h>

#include <string>
#include <vector>

#include "tests/luamodules/lz4/Lz4Fixture.h"

namespace corvane_test {
namespace {

using Lz4Stream = Lz4Fixture;

// Both streams carry history, so blocks are decoded in the order they were made, with the same
// ring size on each side. Odd chunks use decompress_fast, which gets the exact size; even ones use
// decompress_safe with a limit 10 bytes above it.
TEST_F(Lz4Stream, RoundTripsAcrossRingWrapsAndOversizedChunks) {
  // A slice that runs past the end of base is topped up with sample text, so a chunk has exactly n
  // bytes. The start moves from 1 to (1 + 977) % 30000 + 1 = 979, then to (979 + 1954) % 30000 + 1
  // = 2934, which makes slices overlap earlier ones.
  EXPECT_EQ(lua.Run(R"(
    -- Chunks repeat earlier text, so blocks really refer back into the ring.
    local base = sample(40000, 21)
    local function chunks(sizes)
      local list, at = {}, 1
      for i, n in ipairs(sizes) do
        list[i] = base:sub(at, at + n - 1) .. sample(n - math.min(n, #base - at + 1), i)
        at = (at + 977 * i) % 30000 + 1
      end
      return list
    end
    local plans = {
      {ring = nil, sizes = {1000, 20000, 30000, 25000, 5000, 40000, 1, 0, 13}},
      {ring = 1024, sizes = {100, 900, 1000, 5000, 10, 1024, 2000, 3}},
      {ring = 200000, sizes = {60000, 70000, 80000, 12, 65537, 5 * 1024 * 1024}},
      {ring = 100, sizes = {500, 500, 500}},  -- raised to 1024
    }
    for p, plan in ipairs(plans) do
      for _, hc in ipairs({false, true}) do
        local cs = hc and lz4.new_compression_stream_hc(plan.ring, 9) or lz4.new_compression_stream(plan.ring)
        local ds = lz4.new_decompression_stream(plan.ring)
        for i, chunk in ipairs(chunks(plan.sizes)) do
          local block = cs:compress(chunk)
          local where = "plan " .. p .. " chunk " .. i .. (hc and " hc" or "")
          if i % 2 == 0 then
            assert(ds:decompress_safe(block, #chunk + 10) == chunk, where)
          else
            assert(ds:decompress_fast(block, #chunk) == chunk, where .. " fast")
          end
        end
      end
    end
  )"),
            "");
}

// text is bytes 50001 to 52000 of the dictionary, inside its last 65536 bytes (34465 to 100000),
// so its block can shrink below 100 bytes. Both sides must be reset to the same dictionary before
// the block is made and read.
TEST_F(Lz4Stream, DictionariesAndResets) {
  // A decoder without the dictionary may raise or return other bytes, so either outcome passes.
  // The 2048-byte ring keeps the dictionary's tail, and the last 2000 bytes lie within it.
  EXPECT_EQ(lua.Run(R"(
    local dict = sample(100000, 8)
    local text = dict:sub(50001, 52000)
    local cs, ds = lz4.new_compression_stream(), lz4.new_decompression_stream()
    assert(cs:reset(dict) == 65536 and ds:reset(dict) == 65536, "last 64 KB in use")
    local block = cs:compress(text)
    assert(#block < 100, "the dictionary is used")
    assert(ds:decompress_safe(block, #text) == text)
    -- Without the dictionary the block does not decode to the text.
    local fresh = lz4.new_decompression_stream()
    local ok, out = pcall(fresh.decompress_safe, fresh, block, #text)
    assert(not ok or out ~= text)
    assert(cs:reset() == 0 and ds:reset() == 0)
    local again = cs:compress(text)
    assert(#again > 1000 and ds:decompress_safe(again, #text) == text)
    local small = lz4.new_compression_stream_hc(2048)
    assert(small:reset(dict) == 2048, "capped at the ring")
    local sds = lz4.new_decompression_stream(2048)
    assert(sds:reset(dict) == 2048)
    assert(sds:decompress_safe(small:compress(dict:sub(-2000)), 2000) == dict:sub(-2000))
  )"),
            "");
}

// By the time of the resets cs has made two blocks that ds rejected, so their histories differ and
// both must start over. Later two repeats one and can refer back to it, so the retry needs the
// history from before the failed attempt.
TEST_F(Lz4Stream, NamesErrorsAndTypes) {
  EXPECT_EQ(lua.Run(R"(
    local cs, hc, ds = lz4.new_compression_stream(), lz4.new_compression_stream_hc(), lz4.new_decompression_stream()
    assert(tostring(cs):match("^lz4%.compression_stream %(.+%)$"))
    assert(tostring(hc):match("^lz4%.compression_stream_hc %(.+%)$"))
    assert(tostring(ds):match("^lz4%.decompression_stream %(.+%)$"))
    local corrupt = "corrupt input or need more output space"
    assert(try(ds.decompress_safe, ds, "\255\255", 10) == corrupt)
    assert(try(ds.decompress_safe, ds, cs:compress(string.rep("x", 500)), 499) == corrupt)
    assert(try(ds.decompress_fast, ds, cs:compress("abc"), 4) == corrupt)
    -- A failed block leaves the history intact for the retry.
    cs:reset(); ds:reset()
    local one = string.rep("history ", 100)
    assert(ds:decompress_safe(cs:compress(one), #one) == one)
    local two = cs:compress(one)
    assert(not pcall(ds.decompress_safe, ds, two, 10))
    assert(ds:decompress_safe(two, #one) == one)
    assert(try(cs.compress, ds, "x"):find("lz4.compression_stream expected"))
    assert(try(ds.decompress_safe, cs, "x", 1):find("lz4.decompression_stream expected"))
  )"),
            "");
}

// The stream blocks are plain LZ4 dependent blocks: liblz4's streaming
// decoder reads ours and ours reads liblz4's.
TEST_F(Lz4Stream, InteroperatesWithLibraryStreams) {
  // chunks and ours are Lua globals because separate Eval calls below read them back. Sizes lie
  // between 3000 and 22999: i = 3 gives 3000 + 23757 % 20000 = 6757.
  ASSERT_EQ(lua.Run(R"(
    chunks = {}
    for i = 1, 40 do chunks[i] = sample(3000 + (i * 7919) % 20000, i % 4) end
    local cs = lz4.new_compression_stream(65536)
    ours = {}
    for i, c in ipairs(chunks) do ours[i] = cs:compress(c) end
  )"),
            "");
  const int count = 40;
  std::vector<std::string> chunks, ours;
  for (int i = 1; i <= count; ++i) {
    chunks.push_back(lua.Eval("return chunks[" + std::to_string(i) + "]"));
    ours.push_back(lua.Eval("return ours[" + std::to_string(i) + "]"));
  }
  // liblz4 decoding into one contiguous buffer needs no ring rules.
  std::string all;
  for (const std::string& c : chunks) all += c;
  // Sized in full before decoding starts, since the decoder finds its history by address and a
  // reallocation would move earlier output.
  std::string decoded(all.size(), '\0');
  LZ4_streamDecode_t decoder;
  LZ4_setStreamDecode(&decoder, nullptr, 0);
  size_t at = 0;
  for (int i = 0; i < count; ++i) {
    const int n = LZ4_decompress_safe_continue(&decoder, ours[i].data(), decoded.data() + at,
                                               static_cast<int>(ours[i].size()),
                                               static_cast<int>(chunks[i].size()));
    // A negative result must stop the test here, before n is cast to size_t and added to the
    // offset.
    ASSERT_EQ(n, static_cast<int>(chunks[i].size())) << "chunk " << i;
    at += static_cast<size_t>(n);
  }
  EXPECT_EQ(decoded, all);

  // liblz4 compressing from one contiguous buffer, decoded by our stream.
  LZ4_stream_t* encoder = LZ4_createStream();
  lua_State* L = lua.get();
  lua_newtable(L);
  at = 0;
  for (int i = 0; i < count; ++i) {
    std::string block(static_cast<size_t>(LZ4_compressBound(static_cast<int>(chunks[i].size()))), '\0');
    // The capacity is the worst-case bound, so input that does not compress still fits; the resize
    // then trims the block to the bytes written.
    block.resize(static_cast<size_t>(LZ4_compress_fast_continue(encoder, all.data() + at, block.data(),
                                                                static_cast<int>(chunks[i].size()),
                                                                static_cast<int>(block.size()), 1)));
    at += chunks[i].size();
    lua_pushlstring(L, block.data(), block.size());
    // The table lies just below the pushed block, hence -2. lua_rawseti pops the block, which
    // leaves the table on top for the next round and for lua_setglobal.
    lua_rawseti(L, -2, i + 1);
  }
  LZ4_freeStream(encoder);
  lua_setglobal(L, "theirs");
  EXPECT_EQ(lua.Run(R"(
    local ds = lz4.new_decompression_stream()
    for i, c in ipairs(chunks) do assert(ds:decompress_safe(theirs[i], #c) == c, "chunk " .. i) end
  )"),
            "");
}

}  // namespace
}  // namespace corvane_test
