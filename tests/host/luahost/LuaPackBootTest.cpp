// The host booted in release mode: every script comes from the asset
// manager's Lua cache, filled from the update overlay (built-in resources)
// and the pair inside the application package (StreamingAssets).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/content/ContentSystem.h"
#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "host/assets/AddressablesManager.h"
#include "host/luahost/LuaPackCipher.h"
#include "tests/host/HostFixture.h"
#include "tools/corvane-content/ContentBuilder.h"
#include "tools/corvane-content/ContentProject.h"

namespace Corvane::test {
namespace {

using engine::LogType;

struct Script {
  std::string name;
  std::string bytes;
};

// A map/data pair of `scripts` back to back.
std::pair<std::string, std::string> Pack(const std::vector<Script>& scripts) {
  std::string map;
  std::string data;
  for (const Script& s : scripts) {
    map += s.name + "|" + std::to_string(data.size()) + "|" + std::to_string(s.bytes.size()) + "\r\n";
    data += s.bytes;
  }
  return {map, data};
}

std::string Enciphered(const std::string& plain) {
  const std::vector<std::uint8_t> bytes =
      LuaPackCipher::Default().Encrypt(std::vector<std::uint8_t>(plain.begin(), plain.end()));
  return std::string(bytes.begin(), bytes.end());
}

const char* kMain = R"(
  function Main(scene) Corvane.Util.Log("lua: Main " .. scene .. " from " .. require("game.origin")) end
)";

class LuaPackBoot : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    KaConfig::setDebugMode(false);
  }
  void TearDown() override {
    engine::Application::ClearEmulatedPlatform();
    HostTest::TearDown();
    engine::ContentSystem::instance().Reset();
  }
  // Content with the four small packs (label "lua_min"), built with the real
  // builder and opened before the asset manager exists.
  void SmallPackContent(const std::vector<Script>& minScripts) {
    const std::filesystem::path project = root_ / "content";
    std::string assets;
    const char* packs[] = {"min", "minconf", "mintalk", "mingame"};
    for (const char* pack : packs) {
      const std::vector<Script> filler{{std::string(pack) + "/x.lua.bytes", "return 0"}};
      const auto [map, data] = Pack(std::string(pack) == "min" ? minScripts : filler);
      for (const auto& [file, bytes] : {std::pair{std::string(pack) + "_luamap.bytes", map},
                                        std::pair{std::string(pack) + "_kadata.bytes", data}}) {
        Write(project / "lua" / file, bytes);
        assets += std::string(assets.empty() ? "" : ",") + R"({"path": "lua/)" + file + R"(", "address": ")" + file +
                  R"(", "labels": ["lua_min"]})";
      }
    }
    Write(project / "content.json", R"({"name": "packs", "localLoadPath": "{ContentOut}/local",
      "groups": [{"name": "lua", "location": "local", "assets": [)" + assets + "]}]}");
    corvane::content::ContentProject parsed;
    std::string error;
    ASSERT_TRUE(corvane::content::ContentProject::Load((project / "content.json").string(), parsed, error)) << error;
    corvane::content::ContentBuilder::Result built;
    const std::string out = (root_ / "content-out").string();
    ASSERT_TRUE(corvane::content::ContentBuilder::Build(parsed, out, nullptr, built, error)) << error;
    engine::ContentSystem& content = engine::ContentSystem::instance();
    content.Reset();
    content.SetVariable("ContentOut", out);
    engine::AsyncOperationHandle init = content.InitializeAsync(out + "/settings_" + built.catalogHash + ".json");
    init.WaitForCompletion();
    ASSERT_EQ(init.Status(), engine::AsyncOperationStatus::Succeeded);
    init.Release();
  }
  void Write(const std::filesystem::path& file, const std::string& bytes) {
    std::filesystem::create_directories(file.parent_path());
    ASSERT_TRUE(engine::File::WriteAllText(file, bytes));
  }
  void ShipOverlay(const std::vector<Script>& scripts) {
    const auto [map, data] = Pack(scripts);
    Write(root_ / "Resources" / "update_luamap.bytes", map);
    Write(root_ / "Resources" / "update_kadata.bytes", data);
  }
  void PackageScripts(const std::vector<Script>& scripts) {
    const auto [map, data] = Pack(scripts);
    Write(root_ / "StreamingAssets" / "luamap.bytes", map);
    Write(root_ / "StreamingAssets" / "kadata.bytes", data);
  }
  VeViruzirudo::AddressablesLuaCache& Cache() { return VeViruzirudo::AddressablesManager::Instance()->LuaCache(); }
  bool TicksUntilStarted() {
    for (int i = 0; i < 200 && !(Host() != nullptr && Host()->started()); ++i) engine::Runtime::Tick(0.02f);
    return Host() != nullptr && Host()->started();
  }
};

// In the update scene a small-pack device starts the scripts at once from
// the overlay, enciphered or plain, and "Main" hears "update".
TEST_F(LuaPackBoot, TheUpdateSceneStartsAtOnceOnTheOverlay) {
  ShipOverlay({{"mainEx.lua.bytes", Enciphered(kMain)}, {"game/origin.lua.bytes", "return 'the overlay'"}});
  WriteScript("mainEx.lua", "function Main() Corvane.Util.Log('lua: loose file') end");
  BootScene("update");
  engine::Debug::Capture capture;
  engine::Runtime::Tick(0.1f);
  ASSERT_NE(Host(), nullptr);
  EXPECT_TRUE(Host()->started()) << "no pack is waited for";
  EXPECT_TRUE(capture.Contains("lua: Main update from the overlay"));
  EXPECT_FALSE(capture.Contains("lua: loose file")) << "a release run reads no loose file";
  EXPECT_FALSE(Cache().luaDataLoader->normalhandles.IsValid() || Cache().luaDataLoader->minhandles.IsValid());
}

// In the game scene the package's own pair is read first; with more than
// 100 entries it starts the runtime and no pack is asked for.
TEST_F(LuaPackBoot, ABigPackageStartsTheGameSceneAndAsksForNoPack) {
  engine::Application::SetEmulatedPlatform(engine::RuntimePlatform::Android);
  ShipOverlay({{"game/origin.lua.bytes", "return 'the overlay'"}});
  std::vector<Script> scripts{{"mainEx.lua.bytes", kMain}, {"game/origin.lua.bytes", "return 'the package'"}};
  for (int i = 0; i < 99; ++i) scripts.push_back({"game/filler" + std::to_string(i) + ".lua.bytes", "return 0"});
  PackageScripts(scripts);
  BootScene("ugui");
  engine::Debug::Capture capture;
  ASSERT_TRUE(TicksUntilStarted());
  EXPECT_TRUE(capture.Contains("lua: Main ugui from the package"));
  EXPECT_TRUE(capture.Contains("AddressablesManager.Instance.luaCaching=101"));
  EXPECT_EQ(Cache().luaDataLoader->starts(), 0u) << "no pack load was started";
}

// Off Android the package's pair cannot be read (no jar URLs), the pack load
// finds no content and fails; both count as done and the game starts on the
// overlay that is still the cache.
TEST_F(LuaPackBoot, AFailedPackLoadStillStartsTheGameScene) {
  ShipOverlay({{"mainEx.lua.bytes", kMain}, {"game/origin.lua.bytes", "return 'the overlay'"}});
  BootScene("ugui");
  engine::Debug::Capture capture;
  ASSERT_TRUE(TicksUntilStarted());
  EXPECT_TRUE(capture.Contains("加载luadata 失败！！", LogType::Error));
  EXPECT_TRUE(capture.Contains("lua: Main ugui from the overlay"));
}

// Running on the overlay in the update scene, the scripts ask for the small
// packs themselves; once they are in, "InitLuaAddressableCB" runs and the
// packs' modules load, while the overlay's entries still win.
TEST_F(LuaPackBoot, ScriptsOnTheOverlayBringInTheSmallPacks) {
  SmallPackContent({{"game/origin.lua.bytes", "return 'the small pack'"},
                    {"game/welcome.lua.bytes", "return 'welcome from the small pack'"}});
  ShipOverlay({{"mainEx.lua.bytes", R"(
    function Main(scene)
      Corvane.Util.Log("lua: Main " .. scene .. " from " .. require("game.origin"))
      KaLuaHelp.getLuaManager():StartInitMinLuaAddressable()
    end
    function InitLuaAddressableCB()
      Corvane.Util.Log("lua: packs ready: " .. require("game.welcome"))
    end
  )"},
               {"game/origin.lua.bytes", "return 'the overlay'"}});
  BootScene("update");
  engine::Debug::Capture capture;
  for (int i = 0; i < 200 && !capture.Contains("lua: packs ready"); ++i) engine::Runtime::Tick(0.02f);
  EXPECT_TRUE(capture.Contains("lua: Main update from the overlay"));
  EXPECT_TRUE(capture.Contains("lua: packs ready: welcome from the small pack"));
  EXPECT_TRUE(capture.Contains("---has same key lua--game.origin.lua.bytes", LogType::Warning));
  EXPECT_TRUE(capture.Contains("lua InitMinLuaAddressable min, 耗时：", LogType::Warning));
}

// The same package of loose files runs in debug mode only.
TEST_F(LuaPackBoot, LooseFilesServeInDebugModeOnly) {
  WriteScript("mainEx.lua", "function Main(scene) Corvane.Util.Log('lua: loose Main ' .. scene) end");
  for (const bool debug : {false, true}) {
    SCOPED_TRACE(debug);
    engine::Runtime::Shutdown();
    AppFacade::Reset();
    KaConfig::setDebugMode(debug);
    BootScene("update");
    engine::Debug::Capture capture;
    engine::Runtime::Tick(0.1f);
    EXPECT_EQ(capture.Contains("lua: loose Main update"), debug);
    EXPECT_EQ(capture.Contains("Load lua script failed : mainEx.lua, You should preload lua assetbundle first!!!",
                               LogType::Error),
              !debug);
  }
}

}  // namespace
}  // namespace Corvane::test
