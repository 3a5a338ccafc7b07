/*
 * Tests the loader that fetches Lua files one by one, first from C++ and then through its Lua
 * binding. The manager starts a loader, frames are pumped until it is done, and the loaded texts
 * are then shared with the manager's cache. The script tests also cover the pack loader and the
 * conversion of maps to Lua tables and back. Much of the checking concerns ownership: who holds
 * the loaded assets, and what Dispose and ReleaseLuas give back or keep.
 */
#include "host/assets/LuaAsyncLoader.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/content/ContentSystem.h"
#include "engine/core/Debug.h"
#include "engine/core/Runtime.h"
#include "host/luaservices/kaLogger.h"
#include "tests/host/assets/LuaPackFixture.h"
#include "tests/host/assets/ManagerLua.h"

namespace assetstest {
namespace {

using engine::LogType;
using VeViruzirudo::LuaAsyncLoader;

// Searches the list kept by kaLogger, which is separate from the messages a Debug::Capture
// records. A part of a line is enough to match.
bool ErrorListHas(const std::string& text) {
  for (const std::string& line : kaLogger::m_errorList) {
    if (line.find(text) != std::string::npos) return true;
  }
  return false;
}

class SingleFileLoaderTest : public LuaPackFixture {
 protected:
  void SetUp() override {
    LuaPackFixture::SetUp();
    // A fatal assertion inside a helper returns from that helper alone; the wrapper makes SetUp
    // stop as well.
    ASSERT_NO_FATAL_FAILURE(BuildPackContent({{"config.bytes", "return {}"}, {"talk.bytes", "return 'hi'"}}));
  }
};

TEST_F(SingleFileLoaderTest, ProgressIsWholeAndAFailedLoadStillEndsTheLoader) {
  // Four addresses are asked for but three are distinct, so three loads are pending: two that
  // exist and one that will fail.
  engine::Ref<LuaAsyncLoader> loader = Manager().LoadLuaAsync({"config.bytes", "missing.bytes", "talk.bytes",
                                                               "talk.bytes"});
  EXPECT_EQ(Manager().LuaCache().luaAsyncLoader, loader);
  EXPECT_EQ(loader->PendingCount(), 2u + 1u) << "an address listed twice loads once";
  EXPECT_EQ(loader->Progress(), 0.0f);
  engine::Debug::Capture capture;
  ASSERT_TRUE(FramesUntil([&] { return loader->IsDone(); }));
  EXPECT_EQ(loader->Progress(), 1.0f);
  EXPECT_TRUE(capture.Contains("LuaAsyncLoader load failed: missing.bytes", LogType::Error));
  EXPECT_EQ(loader->Failed(), std::vector<std::string>{"missing.bytes"});
  ASSERT_EQ(loader->luaAssets->size(), 2u) << "the failed address is not stored";
  EXPECT_EQ(loader->luaAssets->at("talk.bytes")->text(), "return 'hi'");
  EXPECT_EQ(Manager().LuaCache().luaTextCaching, loader->luaAssets) << "the manager took the loaded assets";

  // Disposing gives every loaded asset's reference back.
  engine::Ref<engine::TextAsset> talk = loader->luaAssets->at("talk.bytes");
  // Dispose must return the loader's references to the content system. The local talk keeps the
  // object itself alive, so that Release can be asked about it afterwards; false means there was
  // nothing left to release.
  loader->Dispose();
  EXPECT_TRUE(loader->luaAssets->empty());
  EXPECT_FALSE(engine::ContentSystem::instance().Release(talk.get())) << "a reference was left over";
}

// Before it is done the progress is loaded / (pending + loaded) as a whole
// number: 0 while anything is pending, even with most entries in.
TEST_F(SingleFileLoaderTest, ProgressIsTheWholeQuotientOfLoadedByAll) {
  LuaAsyncLoader loader;
  const auto text = engine::MakeRef<engine::TextAsset>("a", std::vector<std::uint8_t>{'x'});
  // Both maps are empty here, so the plain quotient would divide zero by zero; the expected answer
  // is 0.
  EXPECT_EQ(loader.Progress(), 0.0f) << "nothing started";
  (*loader.luaAssets)["a"] = text;
  (*loader.luaAssets)["b"] = text;
  (*loader.luaAssets)["c"] = text;
  // An empty handle is enough, because the progress depends on the number of entries: 3 / (1 + 3)
  // is 0 in whole numbers, and 3 / (0 + 3) is 1 once the handles are cleared.
  loader.handles.emplace("d", engine::AsyncOperationHandle());
  EXPECT_EQ(loader.Progress(), 0.0f) << "3 of 4";
  loader.handles.clear();
  EXPECT_EQ(loader.Progress(), 1.0f) << "3 of 3, not yet marked done";
  // The texts were put in by hand and were not loaded through the content system, so they are
  // taken out before the loader goes out of scope.
  loader.luaAssets->clear();
}

TEST_F(SingleFileLoaderTest, DisposeWhileLoadsArePendingIsRefusedAndKeepsEverything) {
  engine::Ref<LuaAsyncLoader> loader = Manager().LoadLuaAsync({"config.bytes", "talk.bytes"});
  loader->Dispose();
  // The message carries both counts, pending 2 and loaded 0, and goes to the kaLogger list.
  EXPECT_TRUE(ErrorListHas("正在预加载Lua..不能进行销毁.. 未加载数量 ：2 已加载数量：0"));
  EXPECT_EQ(loader->PendingCount(), 2u);
  ASSERT_TRUE(FramesUntil([&] { return loader->IsDone(); }));
  EXPECT_EQ(loader->luaAssets->size(), 2u) << "the refused dispose lost nothing";

  // Releasing the Lua data with a loader still loading keeps that loader.
  engine::Ref<LuaAsyncLoader> pending = Manager().LoadLuaAsync({"config.bytes"});
  ShipOverlay(MakePair({{"game/a.lua.bytes", "a"}}));
  Manager().LoadLuaUpdateData();
  // The overlay's dictionary is dropped at once, but the loader with a load still running stays in
  // the cache and can finish.
  Manager().ReleaseLuas();
  EXPECT_EQ(Manager().LuaCache().luaAsyncLoader, pending);
  EXPECT_EQ(Manager().LuaCache().luaCaching, nullptr);
  ASSERT_TRUE(FramesUntil([&] { return pending->IsDone(); }));
  // The first loader was replaced in the cache by the second, so ReleaseLuas did not reach it; it
  // is done by now and can be disposed of.
  loader->Dispose();
}

// The scripts' side: the Lua members of the manager and both loader classes.
class LuaLoadersScriptTest : public LuaPackFixture, public ManagerLua {
 protected:
  // Content and overlay must be in place before Lua starts, since the scripts load from both
  // straight away. The names game/a and game/o tell the full pack and the overlay apart.
  void SetUp() override {
    LuaPackFixture::SetUp();
    std::map<std::string, std::string> files{{"talk.bytes", "return 'hi'"}};
    AddPair(files, "luamap.bytes", "kadata.bytes", MakePair({{"game/a.lua.bytes", "return 'full'"}}));
    ASSERT_NO_FATAL_FAILURE(BuildPackContent(files));
    ShipOverlay(MakePair({{"game/o.lua.bytes", "return 'overlay'"}}));
    ASSERT_TRUE(StartLua());
  }
  void TearDown() override {
    StopLua();
    LuaPackFixture::TearDown();
  }
};

TEST_F(LuaLoadersScriptTest, ScriptsLoadThePacksAndReadTheCache) {
  // The overlay is readable as soon as LoadLuaUpdateData returns, whereas the full pack needs
  // frames. That load gets a loader of its own, which is why Full differs from overlay.
  ASSERT_TRUE(Lua(R"(
    assert(M:IsMinLuaData() == true)
    local overlay = M:LoadLuaUpdateData()
    assert(overlay.updateSaveKey == "updateSaveKey" and overlay.minGameDataName == "mingame_kadata.bytes")
    assert(M:GetLuaCache("game/o") == "return 'overlay'")
    assert(M:GetLuaCache("game/a") == nil)
    Full = M:LoadLuaDataAsyncByOld()
    assert(Full ~= overlay and not Full:IsDone() and Full:Progress() == 0)
    Single = M:LoadLuaAsync({"talk.bytes"})
    assert(Single.isOver == false)
  )"));
  // The script is run again on each check; a failing assert just means not done yet.
  ASSERT_TRUE(FramesUntil([this] { return Lua("assert(Full:IsDone() and Single:IsDone())"); }));
  // The full pack brings its own dictionary, so game/o disappears with the overlay. Calling next
  // with the sole key returns nil, which proves that the table has no second entry.
  EXPECT_TRUE(Lua(R"(
    assert(Full:Progress() == 1 and Full.isDone)
    assert(M:GetLuaCache("game/a") == "return 'full'")
    assert(M:GetLuaCache("game/o") == nil, "the full pack replaced the overlay")
    assert(Single:Progress() == 1 and Single.luaAssets["talk.bytes"].text == "return 'hi'")
    assert(next(Single.luaAssets, "talk.bytes") == nil and next(Single.handles) == nil)
    Single:Dispose()
    M:ReleaseLuas()
    assert(M:GetLuaCache("game/a") == nil)
    local made = VeViruzirudo.LuaDateAsyncLoader.Get()
    assert(made ~= Full and not made:IsDone())
    assert(VeViruzirudo.LuaAsyncLoader.New() ~= nil)
  )"));
}

// The manager's map members reach scripts as tables: the Lua cache after a
// pack load, the single-file loader's texts, an assigned cache, and the
// bundle tables of the catalog the packs came from.
TEST_F(LuaLoadersScriptTest, ScriptsReadAndAssignTheCachesAndGetBundleTables) {
  // The result maps a bundle name to its hash as text. Both addresses lie in one bundle, so two
  // keys give one entry.
  const VeViruzirudo::AddressablesManager::BundleMap bundles =
      Manager().CollectBundleNames(std::vector<std::string>{"talk.bytes", "luamap.bytes"});
  ASSERT_EQ(bundles.size(), 1u) << "the packs sit in one bundle";
  const std::string bundle = bundles.begin()->first;
  const engine::Hash128 current = engine::Hash128::Parse(bundles.begin()->second);
  const engine::Hash128 old = engine::Hash128::Parse("0123456789abcdef0123456789abcdef");
  engine::BundleCache& bundleCache = engine::ContentSystem::instance().bundleCache();
  // Two versions of the same bundle are placed in the cache, the one the catalog names and an
  // invented older one, so that the later clean-up has something to remove and something to keep.
  for (const engine::Hash128& hash : {current, old}) {
    const auto file = bundleCache.PathFor(bundle, hash);
    ASSERT_TRUE(file.has_value());
    contenttest::WriteText(*file, "bundle");
  }

  // Count walks the table with pairs because the length operator does not count string keys.
  ASSERT_TRUE(Lua(R"(
    function Count(t) local n = 0 for _ in pairs(t) do n = n + 1 end return n end
    assert(M.luaCaching == nil and M.luaTextCaching == nil, "nothing is cached before a load")
    Full = M:LoadLuaDataAsyncByOld()
    Single = M:LoadLuaAsync({"talk.bytes"})
  )"));
  ASSERT_TRUE(FramesUntil([this] { return Lua("assert(Full:IsDone() and Single:IsDone())"); }));
  // Cache keys are dotted file names, while GetLuaCache takes a module path: game/b finds
  // game.b.lua.bytes. The assignment with a number as value must fail as a whole and leave the
  // earlier table in force.
  EXPECT_TRUE(Lua(R"(
    local cache = M.luaCaching
    assert(Count(cache) == 1 and cache["game.a.lua.bytes"] == "return 'full'", "the full pack's scripts")
    assert(Full.luaAssets["game.a.lua.bytes"] == "return 'full'")
    local texts = M.luaTextCaching
    assert(Count(texts) == 1 and texts["talk.bytes"].text == "return 'hi'")
    assert(texts["talk.bytes"] == Single.luaAssets["talk.bytes"], "the loader's own asset")

    M.luaCaching = {["game.b.lua.bytes"] = "return 'assigned'"}
    assert(M:GetLuaCache("game/b") == "return 'assigned'" and M:GetLuaCache("game/a") == nil)
    local ok, err = pcall(function() M.luaCaching = {["game.c.lua.bytes"] = 1} end)
    assert(not ok and err == "VeViruzirudo.AddressablesManager.luaCaching: bad argument #1: " ..
           "expected map of string to bytes, got a table with double at key \"game.c.lua.bytes\"", err)
    assert(M:GetLuaCache("game/b") == "return 'assigned'", "a refused table changes nothing")
  )"));
  // Two more frames give any late work of the finished load a chance to run, which must not
  // overwrite the assigned cache.
  for (int i = 0; i < 2; ++i) engine::Runtime::Tick(1.0f / 60.0f);
  EXPECT_TRUE(Lua(R"(
    assert(M:GetLuaCache("game/b") == "return 'assigned'", "the finished pack load does not take it back")
  )"));

  // The bundle name and hash are known only at run time, so they are passed in as Lua globals by a
  // line put in front of the script.
  const std::string expect = "Bundle, Hash = '" + bundle + "', '" + bundles.begin()->second + "'";
  EXPECT_TRUE(Lua(expect + R"(
    local found = M:CollectBundleNames({"talk.bytes", "luamap.bytes"})
    assert(Count(found) == 1 and found[Bundle] == Hash, tostring(next(found)))
    assert(next(M:CollectBundleNames({})) == nil)
    assert(M:CollectBundleNames(M:GetAllResourceLocations())[Bundle] == Hash, "locations are keys too")
    local kept = M:ClearOldCAddressaableacheForBundle({"kadata.bytes"})
    assert(Count(kept) == 1 and kept[Bundle] == Hash)
    M.luaCaching = nil
    assert(M.luaCaching == nil and M:GetLuaCache("game/b") == nil)
  )"));
  // The clean-up was asked about kadata.bytes alone, yet it covers the whole bundle holding that
  // address: the old version is gone and the current one stays.
  EXPECT_EQ(bundleCache.GetCachedVersions(bundle), std::vector<engine::Hash128>{current});
  EXPECT_EQ(Cache().luaCaching, nullptr);
}

}  // namespace
}  // namespace assetstest
