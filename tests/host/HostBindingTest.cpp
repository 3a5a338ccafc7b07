/*
 * Checks what scripts can reach of the host from Lua: its config and build tables, helper
 * functions, the Lua manager, the loader classes and the scenes. Each test gets a freshly booted
 * host and runs Lua chunks in it; a failed Lua assert makes the chunk fail, and the expectation
 * then shows the lines logged meanwhile. Between chunks the C++ side changes the platform, device
 * or debug mode, or reads back what the script did. Settings that the base fixture does not reset
 * are saved or cleared by the tests that touch them.
 */
#include <gtest/gtest.h>

#include "engine/core/Transform.h"
#include "engine/lua/LuaApi.h"
#include "engine/lua/LuaState.h"
#include "host/assets/AddressablesAsyncLoader.h"
#include "host/boot/KaBuild.h"
#include "tests/host/HostFixture.h"

namespace Corvane::test {
namespace {

// Boots the host in the update scene and runs Lua checks in its runtime.
class HostBinding : public LuaHostTest {
 protected:
  // A fatal assertion inside BootLuaHost leaves only that function, so the macro is needed to stop
  // here as well. Otherwise Global would push through a null lua_.
  void SetUp() override {
    HostTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(BootLuaHost());
    // The Lua global "host" is the LuaManager, not the game object it sits on; scripts reach that
    // through host.gameObject.
    Global("host", engine::Value(static_cast<engine::Object*>(Host())));
  }
};

// Only Android without 64-bit support gets a name, "android"; the other three combinations give an
// empty one. All rows run in the same booted runtime, so a name worked out once at boot would fail
// the last row.
TEST_F(HostBinding, LuaExtNameFollowsThePlatformAndTheDevice) {
  const struct {
    bool android;
    bool supports64;
    const char* expected;
  } cases[] = {{false, true, ""}, {false, false, ""}, {true, true, ""}, {true, false, "android"}};
  for (const auto& c : cases) {
    if (c.android) {
      engine::Application::SetEmulatedPlatform(engine::RuntimePlatform::Android);
    } else {
      engine::Application::ClearEmulatedPlatform();
    }
    DeviceFacts::setSupports64Bit(c.supports64);
    // The field and the function must agree after each change, so the field has to follow the
    // platform as well.
    EXPECT_TRUE(Lua(std::string("assert(KaConfig.getLuaExtName() == '") + c.expected +
                    "'); assert(KaConfig.luaExtName == KaConfig.getLuaExtName())"))
        << c.android << c.supports64;
  }
}

TEST_F(HostBinding, ConfigAndBuildTablesCarryTheirValues) {
  // The script writes two process-wide settings; later tests get them back.
  const std::string catalogUrl = KaBuild::catalog_url();
  // Both settings are copied into strings of their own before the script overwrites them.
  const std::string reportUrl = KaConfig::REPORT_ERROR_URL;
  // Paths are compared by their endings only: "/Lua/game/" has ten characters, hence sub(-10). In
  // the error pattern, %- stands for a plain hyphen, which Lua would otherwise read as a repeat
  // sign.
  EXPECT_TRUE(Lua(R"(
    assert(KaConfig.isDebugMode() == true, "these host tests run in debug mode")
    assert(KaConfig.isUICheckModo() == false)
    assert(KaConfig.isAssetBundleMode() == false)
    assert(KaConfig.gameName == "quibrel" and KaConfig.encodeHeadKey == "quibrel")
    assert(KaConfig.LuaMapFileName == "luamap.bytes" and KaConfig.LuaDataFileName == "kadata.bytes")
    assert(KaConfig.AssetBundleSuffix == ".assetbundle" and KaConfig.CommonMapPattren == ",")
    assert(KaConfig.ServerIndex == "serverindex" and KaConfig.luaAssetbundleAssetName == "Lua")
    assert(KaConfig.luaBundleName[1] == "kaluadata" and #KaConfig.luaBundleName == 2)
    assert(KaConfig.luaGameFolder:sub(-10) == "/Lua/game/", KaConfig.luaGameFolder)
    assert(KaConfig.updateDataPath:sub(-9) == "/quibrel/")
    KaConfig.REPORT_ERROR_URL = "https://errors.example"
    assert(KaConfig.REPORT_ERROR_URL == "https://errors.example")
    local ok, err = pcall(function() KaConfig.gameName = "other" end)
    assert(not ok and err:find("KaConfig.gameName is read%-only"), err)
    assert(KaConfig.New() ~= nil)
  )"));
  // Turned off while the runtime is already up, to show that scripts see the change without a
  // reboot.
  KaConfig::setDebugMode(false);
  EXPECT_TRUE(Lua(R"(
    assert(KaConfig.isDebugMode() == false, "the launch setting, read on every call")

    assert(KaBuild.getVersion() == 4)
    assert(KaBuild.catalog_url:sub(-16) == "/update/catalog/", KaBuild.catalog_url)
    assert(KaBuild.bg_url:sub(-11) == "/update/bg/")
    assert(KaBuild.getCatalogPath():sub(-4) == "/aa/")
    KaBuild.catalog_url = "https://cdn.example/cat/"
    assert(KaBuild.getCatalogURL() == "https://cdn.example/cat/")
    assert(Manager ~= nil and Base ~= nil and Corvane.GameManager ~= nil)
  )"));
  // The chunks above use EXPECT, not ASSERT, so these two lines run even after a failed check and
  // the changed addresses do not reach later tests.
  KaBuild::catalog_url() = catalogUrl;
  KaConfig::REPORT_ERROR_URL = reportUrl;
}

// The digest of "abc" must be the same whether it comes from a string or from a file.
TEST_F(HostBinding, Md5MatchesKnownDigests) {
  ASSERT_TRUE(engine::File::WriteAllText(root_ / "abc.txt", "abc"));
  EXPECT_TRUE(Lua("assert(Corvane.Util.md5('') == 'd41d8cd98f00b204e9800998ecf8427e')"));
  EXPECT_TRUE(Lua("assert(Corvane.Util.md5('abc') == '900150983cd24fb0d6963f7d28e17f72')"));
  EXPECT_TRUE(Lua("assert(Corvane.Util.md5file('" + (root_ / "abc.txt").string() +
                  "') == '900150983cd24fb0d6963f7d28e17f72')"));
  // A file that is not there gives an empty string, not an error. That differs from the digest of
  // empty content, d41d8cd9..., so the two cases can be told apart.
  EXPECT_TRUE(Lua("assert(Corvane.Util.md5file('" + (root_ / "none.txt").string() + "') == '')"));
}

// The expected paths are built from root_, which the fixture sets as the data path. Android wraps
// it in a jar address, and the two desktop platforms share one form.
TEST_F(HostBinding, AppContentPathPerPlatform) {
  const std::string data = root_.string();
  const struct {
    engine::RuntimePlatform platform;
    std::string expected;
  } cases[] = {
      {engine::RuntimePlatform::Android, "jar:file://" + data + "!/assets/"},
      {engine::RuntimePlatform::IPhonePlayer, data + "/Raw/"},
      {engine::RuntimePlatform::LinuxPlayer, data + "/StreamingAssets/"},
      {engine::RuntimePlatform::WindowsPlayer, data + "/StreamingAssets/"},
  };
  for (const auto& c : cases) {
    engine::Application::SetEmulatedPlatform(c.platform);
    EXPECT_TRUE(Lua("local p = Corvane.Util.AppContentPath(); assert(p == '" + c.expected + "', p)"));
  }
}

TEST_F(HostBinding, UtilConvertsFindsAndCalls) {
  engine::GameObject* child = engine::GameObject::Create("Child");
  // Child and Sibling both hang under the host object, which is what lets Peer find one from the
  // other and ClearChild remove both.
  child->transform()->SetParent(host_->transform());
  engine::GameObject* sibling = engine::GameObject::Create("Sibling");
  sibling->transform()->SetParent(host_->transform());
  lua_->Push(engine::Value(static_cast<engine::Object*>(child)));
  lua_setglobal(lua_->L(), "child");
  KaConfig::setDebugMode(false);  // DataPath's release form
  // Halves round to the even neighbour: 2.5 gives 2 and 3.5 gives 4. Random on whole numbers
  // leaves out the upper bound, so (1, 3) gives 1 or 2, while the fractional form may reach it.
  // CallMethod returns all results in one table. The "\0bytes" call shows that a zero byte does
  // not cut the string short, and text that is not JSON never reaches its callback.
  EXPECT_TRUE(Lua(R"(
    local U = Corvane.Util
    assert(U.Int("12") == 12 and U.Int(2.5) == 2 and U.Int(3.5) == 4 and U.Int("x") == 0)
    assert(U.Float("1.5") == 1.5 and U.Long(7) == 7)
    assert(U.Uid("player_42") == "42" and U.Uid("plain") == "plain")
    for i = 1, 50 do
      local n = U.Random(1, 3); assert(n == 1 or n == 2, n)
      local f = U.Random(0.5, 0.75); assert(f >= 0.5 and f <= 0.75, f)
    end
    assert(U.GetTime() > 1600000000000)
    assert(U.Peer(child, "Sibling").name == "Sibling")
    assert(U.Child(child, "nothing") == nil)
    assert(U.CheckEnvironment() == true)
    assert(U.DataPath == "c:/corvane/", U.DataPath)

    Game = {Net = {}}
    function Game.Twice(x) return x * 2, "twice" end
    local r = U.CallMethod("Game", "Twice", 21)
    assert(r[1] == 42 and r[2] == "twice")
    assert(U.CallMethod("Game", "Missing") == nil)
    local ok, err = pcall(U.CallMethod, 1)
    assert(not ok and err == "invalid arguments to method: Corvane.Util.CallMethod", err)

    local H = Corvane.LuaHelper
    assert(H.GetType("KaConfig") == "KaConfig" and H.GetType("LuaManager") == "Corvane.LuaManager")
    assert(H.GetType("NoSuchClass") == nil)
    local got
    H.OnCallLuaFunc("\0bytes", function(d) got = d end); assert(got == "\0bytes")
    got = nil
    H.OnJsonCallFunc("not json", function(d) got = d end); assert(got == nil)
    H.OnJsonCallFunc('{"a": 1}', function(d) got = d end); assert(got == '{"a": 1}')
  )"));
  EXPECT_TRUE(Lua("Corvane.Util.ClearChild(child.transform.parent.gameObject)"));
  // A frame runs before the count, so that children whose removal waits for the end of the frame
  // are gone as well.
  engine::Runtime::Tick(0.1f);
  EXPECT_EQ(host_->transform()->childCount(), 0);
}

// CallFunction takes its arguments as one table and hands the results back as one. CallLuaFunction
// passes nine values whatever it is given, so Nine counts 9 for two arguments. To a script,
// getTextKeyTable answers only true or false: false until a global TEXT exists.
TEST_F(HostBinding, TheLuaHostIsCallableFromLua) {
  EXPECT_TRUE(Lua(R"(
    assert(host:CheckIsUgui() == false)
    function Pair(a, b) return b, a end
    local r = host:CallFunction("Pair", {1, "x"})
    assert(r[1] == "x" and r[2] == 1)
    assert(host:CallFunction("Missing") == nil)
    function Nine(...) count = select("#", ...) end
    host:CallLuaFunction("Nine", 1, 2)
    assert(count == 9, count)
    assert(host:getTextKeyTable() == false)
    TEXT = {}
    assert(host:getTextKeyTable() == true)
    assert(host:getLuaState() == true)
    host:LuaGC()
    local ok, err = pcall(host.DoFile, host, 3, 4)
    assert(not ok and err == "invalid arguments to method: Corvane.LuaManager.DoFile", err)
  )"));
}

TEST_F(HostBinding, TheHostsRuntimeHasTheLoaderClassesWithTheirBases) {
  // The pool outlives a single test. Sequence is 1 only for the first loader of an emptied pool.
  VeViruzirudo::AddressablesAsyncLoader::ResetPool();
  // Init with an unknown type name leaves the loader finished at once, with full progress and no
  // asset. After Dispose the next Get must return this same loader, which shows that it went back
  // to the pool.
  EXPECT_TRUE(Lua(R"(
    assert(VeViruzirudo.BaseAssetAsyncLoader ~= nil and VeViruzirudo.ResourceAsyncOperation ~= nil)
    local loader = VeViruzirudo.AddressablesAsyncLoader.Get()
    assert(loader.Sequence == 1)
    loader:Init("anything", "NoSuchType")
    -- members of the bases, reached through the loader
    assert(loader.isDone and loader.progress == 1 and not loader:MoveNext() and loader.asset == nil)
    loader:Dispose()
    assert(VeViruzirudo.AddressablesAsyncLoader.Get() == loader)
  )"));
  // Empties the pool again, so that the disposed loader is not handed out in a later test.
  VeViruzirudo::AddressablesAsyncLoader::ResetPool();
}

// Booting moves the host object out of the scene it was created in, so its scene must differ from
// the active one. Scenes fetched by two different calls must also compare equal.
TEST_F(HostBinding, TheBootSceneAndTheKeptAliveHostAreScriptVisibleScenes) {
  EXPECT_TRUE(Lua(R"(
    local SM = Engine.SceneManager
    local active = SM.GetActiveScene()
    assert(active.name == "update" and active.isLoaded and active == SM.GetSceneByName("update"))
    local kept = host.gameObject.scene
    assert(kept.name == "DontDestroyOnLoad" and kept ~= active, "the game manager survives scene loads")
    assert(active.rootCount == #active:GetRootGameObjects())
  )"));
}

}  // namespace
}  // namespace Corvane::test
