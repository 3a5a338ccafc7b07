#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/content/BuiltInResources.h"
#include "engine/io/Prefs.h"
#include "host/assets/AddressablesManager.h"
#include "tests/host/assets/ManagerFixture.h"

namespace assetstest {

// One script of a pack: its map name and its bytes as stored.
struct PackScript {
  std::string name;
  std::string bytes;
};

// A map/data pair as the pack loaders read it.
struct PackPair {
  std::string map;
  std::string data;
};

// The pair of `scripts` back to back; `lineEnd` between map lines ("\n"
// for an LF-only map), `lastLineEnd` false leaves the last line open.
inline PackPair MakePair(const std::vector<PackScript>& scripts, const std::string& lineEnd = "\r\n",
                         bool lastLineEnd = true) {
  PackPair pair;
  for (std::size_t i = 0; i < scripts.size(); ++i) {
    pair.map += scripts[i].name + "|" + std::to_string(pair.data.size()) + "|" +
                std::to_string(scripts[i].bytes.size());
    if (i + 1 < scripts.size() || lastLineEnd) pair.map += lineEnd;
    pair.data += scripts[i].bytes;
  }
  return pair;
}

// Content whose assets are pack files by address ("luamap.bytes", ...),
// the small packs under the label "lua_min"; overlays as built-in
// resources or saved files. The content system is initialised before the
// asset manager exists, so its catalog redirect does not apply.
class LuaPackFixture : public ManagerFixture {
 protected:
  void SetUp() override {
    ManagerFixture::SetUp();
    previousPrefs_ = engine::Prefs::path();
    ASSERT_TRUE(engine::Prefs::Open(root_ / "prefs/"));
  }
  void TearDown() override {
    // Closed before the test folder that holds it goes.
    engine::Prefs::Close();
    if (!previousPrefs_.empty()) engine::Prefs::Open(previousPrefs_);
    ManagerFixture::TearDown();
  }

  // Builds content holding `files` (address -> bytes); addresses starting
  // "min" carry the label "lua_min". `remote`: the bundle is fetched from
  // the loopback server (StartServer) instead of read from disk.
  void BuildPackContent(const std::map<std::string, std::string>& files, bool remote = false) {
    const fs::path project = root_ / "packs";
    std::string assets;
    for (const auto& [address, bytes] : files) {
      contenttest::WriteText(project / "lua" / address, bytes);
      if (!assets.empty()) assets += ",";
      const bool small = address.rfind("min", 0) == 0;
      assets += R"({"path": "lua/)" + address + R"(", "address": ")" + address + R"(", "labels": [")" +
                (small ? "lua_min" : "lua") + R"("]})";
    }
    // The content builder wants one asset at least.
    if (assets.empty()) {
      contenttest::WriteText(project / "lua/none.txt", "none");
      assets = R"({"path": "lua/none.txt", "address": "none"})";
    }
    contenttest::WriteText(project / "content.json", R"({"name": "packs", "localLoadPath": "{ContentOut}/local",
      "groups": [{"name": "lua", "location": ")" + std::string(remote ? "remote" : "local") +
                                                         R"(", "assets": [)" + assets + "]}]}");
    BuildProject(project / "content.json");
    ASSERT_TRUE(Initialise());
  }
  void AddPair(std::map<std::string, std::string>& files, const std::string& map, const std::string& data,
               const PackPair& pair) {
    files[map] = pair.map;
    files[data] = pair.data;
  }

  void ShipOverlay(const PackPair& pair) {
    contenttest::WriteText(resources_ / "update_luamap.bytes", pair.map);
    contenttest::WriteText(resources_ / "update_kadata.bytes", pair.data);
  }
  void SaveOverlay(const std::string& key, const PackPair& pair) {
    engine::Prefs::SetString("updateSaveKey", key);
    contenttest::WriteText(root_ / "persistent" / (key + "_luamap.bytes"), pair.map);
    contenttest::WriteText(root_ / "persistent" / (key + "_kadata.bytes"), pair.data);
  }

  std::filesystem::path previousPrefs_;

  VeViruzirudo::AddressablesLuaCache& Cache() { return Manager().LuaCache(); }
  // The script as the cache holds it, "(none)" when it does not.
  std::string Script(const std::string& modulePath) {
    const std::optional<std::vector<std::uint8_t>> bytes = Manager().GetLuaCache(modulePath);
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string("(none)");
  }
  // Frames until the pack loader is done.
  bool PackLoaded() {
    return FramesUntil([this] { return Cache().luaDataLoader && Cache().luaDataLoader->IsDone(); });
  }
};

}  // namespace assetstest
