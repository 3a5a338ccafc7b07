#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/io/File.h"
#include "host/luahost/LuaPackCipher.h"
#include "host/luahost/LuaPackReader.h"
#include "host/luahost/LuaScriptName.h"

namespace {
namespace fs = std::filesystem;

using Corvane::LuaDictionary;
using Corvane::LuaPackCipher;

// The packs the build made of the demo's scripts (examples/CMakeLists.txt),
// checked against the scripts in the source tree as the host would read them.
class DemoPacks : public ::testing::Test {
 protected:
  static fs::path Packs() { return fs::path(CORVANE_BINARY_DIR) / "examples" / "demo-packs"; }
  static fs::path Scripts() { return fs::path(CORVANE_SOURCE_DIR) / "examples" / "demo" / "StreamingAssets" / "Lua"; }

  static LuaDictionary Read(const std::string& prefix) {
    LuaDictionary pack;
    const auto report = Corvane::LuaPackReader::ReadFiles(Packs() / (prefix + "luamap.bytes"),
                                                          Packs() / (prefix + "kadata.bytes"), pack);
    EXPECT_TRUE(report.ok) << prefix << ": " << report.error;
    EXPECT_TRUE(report.badLines.empty() && report.duplicates.empty()) << prefix;
    return pack;
  }

  // The source scripts under `folders` ("" for the top level only), by normalised name.
  static LuaDictionary Sources(const std::set<std::string>& folders) {
    LuaDictionary scripts;
    for (const auto& entry : fs::recursive_directory_iterator(Scripts())) {
      if (!entry.is_regular_file() || entry.path().extension() != ".lua") continue;
      const std::string rel = fs::relative(entry.path(), Scripts()).generic_string();
      const auto slash = rel.find('/');
      if (!folders.contains(slash == std::string::npos ? "" : rel.substr(0, slash))) continue;
      std::vector<std::uint8_t> bytes;
      EXPECT_TRUE(engine::File::TryReadAllBytes(entry.path(), bytes)) << rel;
      scripts[Corvane::LuaScriptName::Normalise(rel + ".bytes")] = bytes;
    }
    return scripts;
  }

  // Deciphered where enciphered; false in `allEnciphered` when any was plain.
  static LuaDictionary Plain(const LuaDictionary& pack, bool& allEnciphered, bool& anyEnciphered) {
    LuaDictionary plain;
    allEnciphered = true;
    anyEnciphered = false;
    for (const auto& [name, bytes] : pack) {
      const bool enciphered = LuaPackCipher::IsFileEncrypt(bytes);
      allEnciphered = allEnciphered && enciphered;
      anyEnciphered = anyEnciphered || enciphered;
      plain[name] = LuaPackCipher::Default().Decrypt(bytes);
    }
    return plain;
  }
};

TEST_F(DemoPacks, EachPackHoldsItsPartOfTheScriptsAsTheHostReadsThem) {
  const struct {
    const char* prefix;
    std::set<std::string> folders;
    bool enciphered;
  } cases[] = {
      {"update_", {"", "update"}, false},
      {"min_", {"core"}, true},
      {"minconf_", {"conf"}, true},
      {"mintalk_", {"talk"}, true},
      {"mingame_", {"game"}, true},
      {"android", {"", "update", "core", "conf", "talk", "game"}, true},
      {"", {"", "update", "core", "conf", "talk", "game"}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("pack \"") + c.prefix + "\"");
    bool all = false;
    bool any = false;
    const LuaDictionary plain = Plain(Read(c.prefix), all, any);
    EXPECT_EQ(plain, Sources(c.folders)) << "the pack's scripts, deciphered, are the source files";
    EXPECT_FALSE(plain.empty());
    if (c.enciphered) {
      EXPECT_TRUE(all) << "every script enciphered";
    } else {
      EXPECT_FALSE(any) << "every script plain";
    }
  }
}

TEST_F(DemoPacks, TheOverlayAndTheSmallPacksTogetherAreTheWholeGame) {
  // What a 64-bit device ends up with must be what a 32-bit one reads at once.
  LuaDictionary merged = Read("update_");
  for (const char* prefix : {"min_", "minconf_", "mintalk_", "mingame_"}) {
    for (auto& [name, bytes] : Read(prefix)) EXPECT_TRUE(merged.emplace(name, bytes).second) << name << " twice";
  }
  bool all = false;
  bool any = false;
  EXPECT_EQ(Plain(merged, all, any), Plain(Read("android"), all, any));
  EXPECT_TRUE(merged.contains("mainex.lua.bytes"));
}

}  // namespace
