/*
 * Checks that scripts packed into one run of bytes come out of the loader as plain text, whether
 * they went in enciphered or not. The tests build a map/data pair by hand, let LuaPackReader fill
 * a source's cache from it, and then read through a LuaLoader set on that source. The cache has to
 * be filled before the reads, because the source's own load calls do nothing.
 */
#include <gtest/gtest.h>

#include <span>
#include <string>

#include "engine/core/Debug.h"
#include "host/luahost/ILuaScriptSource.h"
#include "host/luahost/LuaLoader.h"
#include "host/luahost/LuaPackCipher.h"
#include "host/luahost/LuaPackReader.h"
#include "host/luahost/LuaScriptName.h"

namespace Corvane {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A Lua cache filled by the pack reader, looked up the way the asset manager will.
class PackSource final : public ILuaScriptSource {
 public:
  // Public so that a test can pass it to LuaPackReader::Read as the place to fill.
  LuaDictionary cache;
  void LoadLuaUpdateData() override {}
  bool IsMinLuaData() override { return true; }
  engine::Ref<LuaPackOperation> ReadBuiltInPacks() override { return {}; }
  engine::Ref<LuaPackOperation> LoadLuaDataAsync() override { return {}; }
  engine::Ref<LuaPackOperation> LoadLuaDataAsyncByOld() override { return {}; }
  std::size_t LuaCacheCount() const override { return cache.size(); }
  std::optional<Bytes> GetLuaCache(std::string_view luapath) override {
    // The request goes through LookupName first, so "game/secret" and "game/plain.lua" both find
    // entries that the map lists with a ".lua.bytes" ending. A miss is nullopt, which keeps it
    // distinct from a stored script of zero bytes.
    const auto at = cache.find(LuaScriptName::LookupName(luapath));
    if (at == cache.end()) return std::nullopt;
    return at->second;
  }
};

TEST(LuaLoader, ServesEncipheredAndPlainScriptsFromTheCacheAsPlainText) {
  const Bytes secret = LuaPackCipher::Default().Encrypt(Bytes{'r', 'e', 't', 'u', 'r', 'n', ' ', '1'});
  const std::string data = std::string(secret.begin(), secret.end()) + "return 2";
  // The enciphered script takes 15 bytes, the 7-byte tag plus the 8 of "return 1", so the entries
  // are 0|15 and 15|8.
  const std::string map = "game/secret.lua.bytes|0|" + std::to_string(secret.size()) + "\r\ngame/plain.lua.bytes|" +
                          std::to_string(secret.size()) + "|8\r\n";
  PackSource source;
  ASSERT_TRUE(LuaPackReader::Read(map, std::span(reinterpret_cast<const std::uint8_t*>(data.data()), data.size()),
                                  source.cache)
                  .ok);
  LuaLoader loader(source);
  EXPECT_EQ(loader.ReadFile("game/secret"), (Bytes{'r', 'e', 't', 'u', 'r', 'n', ' ', '1'}));
  EXPECT_EQ(loader.ReadFile("game/plain.lua"), (Bytes{'r', 'e', 't', 'u', 'r', 'n', ' ', '2'}));

  engine::Debug::Capture capture;
  EXPECT_FALSE(loader.ReadFile("game/none"));
  EXPECT_TRUE(capture.Contains("Load lua script failed : game/none, You should preload lua assetbundle first!!!",
                               engine::LogType::Error));
}

// Only a buffer that starts with the whole 7-byte tag is deciphered; a
// shorter one, even a piece of the tag, comes back as stored.
TEST(LuaLoader, ABufferShorterThanTheHeadTagIsPlain) {
  PackSource source;
  // Lengths 0, 1, 6, 7 and 8 give offsets 0, 0, 1, 7 and 14. "quibreX" is as long as the tag but
  // differs in its last byte, so length alone cannot decide.
  const std::vector<std::string> stored = {"", "q", "quibre", "quibreX", "return 3"};
  std::string map;
  std::string data;
  for (std::size_t i = 0; i < stored.size(); ++i) {
    // data.size() is this script's offset only until its bytes are appended, so the map line has
    // to be built first.
    map += "s" + std::to_string(i) + ".lua.bytes|" + std::to_string(data.size()) + "|" +
           std::to_string(stored[i].size()) + "\n";
    data += stored[i];
  }
  ASSERT_TRUE(LuaPackReader::Read(map, std::span(reinterpret_cast<const std::uint8_t*>(data.data()), data.size()),
                                  source.cache)
                  .ok);
  LuaLoader loader(source);
  for (std::size_t i = 0; i < stored.size(); ++i) {
    SCOPED_TRACE(stored[i]);
    const std::optional<Bytes> read = loader.ReadFile("s" + std::to_string(i));
    // Also guards the dereference below. For the empty script it shows that zero stored bytes
    // count as found, not as missing.
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(std::string(read->begin(), read->end()), stored[i]);
  }
}

}  // namespace
}  // namespace Corvane
