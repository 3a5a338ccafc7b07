/*
 * Drives the asset manager's load, cache, release and cleanup paths over freshly built content,
 * first from C++ and then from Lua scripts. A test starts loads, runs frames until nothing is in
 * flight, and only then looks at the cache, the log and the remaining references. That order
 * matters because a finished load enters the cache in a frame step, not in the call that started
 * it. The Lua fixture reuses the same content and gathers notices and download statuses in global
 * tables, which the tests read back as joined strings.
 */
#include <gtest/gtest.h>

#include "engine/content/ContentSystem.h"
#include "engine/content/TextAsset.h"
#include "engine/core/Runtime.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Sprite.h"
#include "tests/host/assets/ManagerFixture.h"
#include "tests/host/assets/ManagerLua.h"

namespace assetstest {
namespace {

using engine::Ref;
using engine::TextAsset;
using VeViruzirudo::AddressablesAsyncLoader;
using VeViruzirudo::AddressablesManager;

class AddressablesManagerLoadTest : public ManagerFixture {
 protected:
  void SetUp() override {
    ManagerFixture::SetUp();
    // A fatal assertion inside BuildContent returns from that helper alone. The wrapper turns it
    // into a return from here as well, so nothing added below would run without content.
    ASSERT_NO_FATAL_FAILURE(BuildContent());
  }
  // Assert the result before checking the cache: until the in-flight list has drained, a missing
  // entry proves nothing.
  bool Settled() {
    return FramesUntil([this] { return !Manager().IsProsessRunning(); });
  }
  // The last argument asks for a load that does not block, so it completes only as frames run. The
  // type is fixed to TextAsset, which makes an address of another kind, such as "bullet", end
  // without a cache entry.
  Ref<AddressablesAsyncLoader> Load(const char* address) {
    return Manager().LoadAssetAsync(address, TextAsset::StaticTypeId(), false);
  }
};

TEST_F(AddressablesManagerLoadTest, AFinishedLoadIsCachedAndLeavesTheInFlightList) {
  Ref<AddressablesAsyncLoader> loader = Load("greeting");
  EXPECT_TRUE(Manager().IsProsessRunning());
  EXPECT_FALSE(Manager().HasAssetCached("greeting")) << "cached only when done";
  ASSERT_TRUE(Settled());
  ASSERT_TRUE(Manager().HasAssetCached("greeting"));
  auto* text = dynamic_cast<TextAsset*>(Manager().TryGetCached("greeting"));
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->text(), "hello content");
  // The loader and the cache hand out the same object, not two copies of the text.
  EXPECT_EQ(loader->asset(), text);
  // Looking up an address that was not loaded gives null and starts no load.
  EXPECT_EQ(Manager().TryGetCached("hero"), nullptr);
}

// The second request for "greeting" comes while the first is still in flight and gets the same
// loader back. Three calls therefore leave two entries in flight and a sequence of 2, with
// "bullet" in between to show that sharing goes by address and not by the latest load.
TEST_F(AddressablesManagerLoadTest, TwoLoadsOfOneAddressInFlightShareOneLoader) {
  Ref<AddressablesAsyncLoader> first = Load("greeting");
  Ref<AddressablesAsyncLoader> other = Load("bullet");
  Ref<AddressablesAsyncLoader> second = Load("greeting");
  EXPECT_EQ(first, second);
  EXPECT_NE(first, other);
  EXPECT_EQ(Manager().InFlight().size(), 2u);
  EXPECT_EQ(AddressablesAsyncLoader::sequence(), 2);
  ASSERT_TRUE(Settled());
  EXPECT_EQ(Manager().CachedCount(), 1u) << "bullet is no text";
}

TEST_F(AddressablesManagerLoadTest, ReloadingACachedAddressKeepsExactlyOneReference) {
  // The operands of && run left to right, so the load is started before the frames that finish it.
  ASSERT_TRUE(Load("greeting") != nullptr && Settled());
  engine::Object* cached = Manager().TryGetCached("greeting");
  Ref<AddressablesAsyncLoader> again = Load("greeting");
  EXPECT_TRUE(Manager().IsProsessRunning()) << "the cache is not consulted";
  // Capturing starts after the first load has settled, so the messages found below come from the
  // reload.
  engine::Debug::Capture capture;
  ASSERT_TRUE(Settled());
  EXPECT_TRUE(capture.Contains(
      "OnProcessAddressablesAsyncLoader---------------has no find or load 2 count error:greeting",
      engine::LogType::Error));
  EXPECT_TRUE(capture.Contains("ClearAssetsCache:greeting"));
  ASSERT_TRUE(Manager().HasAssetCached("greeting"));
  EXPECT_EQ(Manager().TryGetCached("greeting"), again->asset());

  // The extra Ref keeps the object alive after the manager lets go, so that its pointer can still
  // be handed to the content system. Release answering false then shows that neither of the two
  // loads left a reference behind.
  Ref<engine::Object> keep(Manager().TryGetCached("greeting"));
  Manager().ReleaseAsset("greeting");
  EXPECT_FALSE(Manager().HasAssetCached("greeting"));
  EXPECT_FALSE(engine::ContentSystem::instance().Release(keep.get())) << "a reference was left over";
  (void)cached;
}

TEST_F(AddressablesManagerLoadTest, AFailedLoadReleasesTheCachedEntryOfItsAddress) {
  ASSERT_TRUE(Load("greeting") != nullptr && Settled());
  // Held so that the text outlives its eviction and can be used for the reference check at the
  // end.
  Ref<engine::Object> earlier(Manager().TryGetCached("greeting"));
  // The same address as a sprite fails: the earlier text is let go.
  Manager().LoadAssetAsync("greeting", engine::Sprite::StaticTypeId(), false);
  engine::Debug::Capture capture;
  ASSERT_TRUE(Settled());
  EXPECT_TRUE(capture.Contains("has no find or load 2 count error:greeting", engine::LogType::Error));
  EXPECT_FALSE(Manager().HasAssetCached("greeting"));
  EXPECT_FALSE(engine::ContentSystem::instance().Release(earlier.get()));

  // An address that no content has must also leave the in-flight list, or Settled would not come
  // true.
  Load("nowhere");
  ASSERT_TRUE(Settled());
  EXPECT_FALSE(Manager().HasAssetCached("nowhere"));
}

TEST_F(AddressablesManagerLoadTest, ReleaseRules) {
  Load("greeting");
  Manager().LoadAssetAsync("hero", engine::Sprite::StaticTypeId(), false);
  ASSERT_TRUE(Settled());
  ASSERT_EQ(Manager().CachedCount(), 2u);
  // The tests below release "hero" through its object, so a Ref of our own keeps that pointer
  // valid afterwards.
  Ref<engine::Object> hero(Manager().TryGetCached("hero"));

  engine::Debug::Capture capture;
  Manager().ReleaseAsset("unknown");
  EXPECT_FALSE(capture.Contains("ClearAssetsCache:")) << "nothing cached under that key";
  Manager().UnloadAsset("hero", hero.get());
  EXPECT_TRUE(Manager().HasAssetCached("hero")) << "UnloadAsset has no effect";

  // This form of ReleaseAsset takes the object instead of the address, and the manager has to find
  // the entry from it.
  Manager().ReleaseAsset(hero.get());
  EXPECT_FALSE(Manager().HasAssetCached("hero"));
  EXPECT_FALSE(engine::ContentSystem::instance().Release(hero.get())) << "released once by the manager";

  // "hero" is already gone, so "greeting" is the one entry left to clear and its name must appear
  // in the log.
  Manager().ClearAssetsCache();
  EXPECT_TRUE(capture.Contains("ClearAssetsCache:greeting"));
  EXPECT_EQ(Manager().CachedCount(), 0u);
}

// Blocking finishes the handle inside the call, but the entry is still added by the frame step.
// Between the two the load counts as in flight, so a second blocking call takes the branch for an
// existing loader, told apart by "WaitForCompletion2" in the log. A single tick then caches the
// asset and empties the list.
TEST_F(AddressablesManagerLoadTest, ABlockingLoadCompletesTheHandleAndCachesOnTheNextFrame) {
  engine::Debug::Capture capture;
  Ref<AddressablesAsyncLoader> loader = Manager().LoadAssetAsync("greeting", TextAsset::StaticTypeId(), true);
  EXPECT_TRUE(loader->handle.IsDone());
  EXPECT_TRUE(capture.Contains("LoadAssetAsync WaitForCompletion:greeting"));
  EXPECT_TRUE(capture.Contains("LoadAssetAsync WaitForCompletion suc"));
  EXPECT_FALSE(Manager().HasAssetCached("greeting"));
  Manager().LoadAssetAsync("greeting", TextAsset::StaticTypeId(), true);
  EXPECT_TRUE(capture.Contains("LoadAssetAsync WaitForCompletion2:greeting"));
  engine::Runtime::Tick(1.0f / 60.0f);
  EXPECT_TRUE(Manager().HasAssetCached("greeting"));
  EXPECT_FALSE(Manager().IsProsessRunning());
}

TEST_F(AddressablesManagerLoadTest, CleanupWaitsForTheLoadsInFlightThenEmptiesTheCache) {
  Load("greeting");
  Manager().StartRoutine(Manager().Cleanup());
  // Starting the cleanup must not drop the load: it is still in flight here, and the cache is
  // emptied after it ends.
  EXPECT_TRUE(Manager().IsProsessRunning());
  ASSERT_TRUE(FramesUntil([this] { return !Manager().IsProsessRunning(); }));
  // One more frame lets the waiting routine notice that the loads are over and go on to clear the
  // cache.
  engine::Runtime::Tick(1.0f / 60.0f);
  EXPECT_EQ(Manager().CachedCount(), 0u);
}

// Notices reach Lua through the registered manager.
class AddressablesManagerLuaTest : public AddressablesManagerLoadTest, public ManagerLua {
 protected:
  // The content has to be in place before the scripts start. Both functions append to global
  // tables, so a finished load shows up as "true:greeting" and a failed one as "false:nowhere".
  void SetUp() override {
    AddressablesManagerLoadTest::SetUp();
    ASSERT_TRUE(StartLua());
    ASSERT_TRUE(Lua(R"(
      notices, statuses = {}, {}
      M:SetLuaFunc(function(ok, address) notices[#notices + 1] = tostring(ok) .. ":" .. address end)
      M:SetDownloadLuaFunc(function(address, status)
        statuses[#statuses + 1] = address .. ":" .. tostring(status.IsDone)
      end)
    )"));
  }
  // Takes things down in the reverse order of SetUp: Lua stops while the manager's fixture is
  // still standing.
  void TearDown() override {
    StopLua();
    AddressablesManagerLoadTest::TearDown();
  }
};

TEST_F(AddressablesManagerLuaTest, EachLoadEndsInOneNoticeAfterItsLastDownloadStatus) {
  ASSERT_TRUE(Lua(R"(
    assert(M == VeViruzirudo.MonoSingleton_VeViruzirudo_AddressablesManager.Instance)
    local a = M:LoadAssetAsync("greeting", "TextAsset", false)
    local b = M:LoadAssetAsync("greeting", "TextAsset", false)
    assert(rawequal(a, b) or a == b, "one loader")
    M:LoadAssetAsync("nowhere", "TextAsset", false)
    assert(M.IsProsessRunning)
  )"));
  ASSERT_TRUE(Settled());
  // Three calls give two notices, because both requests for "greeting" share a loader. "nowhere"
  // was started last and is reported first, so a change in the order in which the in-flight list
  // is walked shows up here.
  EXPECT_EQ(Joined("notices"), "false:nowhere,true:greeting") << "last started first, one notice per address";
  // Only the presence of each address is checked, since the number of statuses depends on how many
  // frames a load takes.
  const std::string statuses = Joined("statuses");
  EXPECT_NE(statuses.find("greeting:"), std::string::npos);
  EXPECT_NE(statuses.find("nowhere:"), std::string::npos);
  EXPECT_TRUE(Lua("assert(M:HasAssetCached('greeting')); assert(M:TryGetCached('greeting') ~= nil)"));
}

TEST_F(AddressablesManagerLuaTest, CleanLuaFuncStopsLoadNoticesButNotDownloadStatuses) {
  ASSERT_TRUE(Lua("M:CleanLuaFunc(); M:LoadAssetAsync('greeting', 'TextAsset', false)"));
  ASSERT_TRUE(Settled());
  EXPECT_EQ(Joined("notices"), "");
  EXPECT_NE(Joined("statuses"), "");
  ASSERT_TRUE(Lua("M:ReleaseAsset('greeting'); assert(not M:HasAssetCached('greeting'))"));
}

}  // namespace
}  // namespace assetstest

namespace assetstest {
namespace {

// Checks the binding rather than the loading: fields read and write, methods return their
// defaults, and a wrong argument raises an error naming the method. The final true passed to find
// turns off Lua patterns, so the dots in the message match literally.
TEST_F(AddressablesManagerLuaTest, ScriptsReachTheManagersMembersAndFields) {
  EXPECT_TRUE(Lua(R"(
    assert(M.isWaitFrameCount == 3 and M.isWaitFrameRequestAtlas == 3)
    M:SetWaitForCount(5)
    assert(M.isWaitFrameCount == 5)
    M.catalogHash = "abc"
    assert(M.catalogHash == "abc")
    assert(M:IsRel() == false and M:GetAddressableGroupVersion() == "" and M:GetServerIndex() == 0)
    assert(M:IsArm64() == true and M:IsAvg() == "")
    assert(M:GetWaitSptrieAtlasCount() == 0)
    local ok, err = pcall(function() M:LoadAssetAsync(1) end)
    assert(not ok and err:find("invalid arguments to method: VeViruzirudo.AddressablesManager.LoadAssetAsync", 1, true), err)
    local Base = VeViruzirudo.MonoSingleton_VeViruzirudo_AddressablesManager
    assert(Base.Instance == M)
    M:Startup()
  )"));
}

}  // namespace
}  // namespace assetstest

namespace assetstest {
namespace {

// The finished loader must have left the in-flight list before its notice is sent. Otherwise the
// nested call would be handed that old loader and no second notice would follow. The check for a
// first notice keeps the script from reloading forever.
TEST_F(AddressablesManagerLuaTest, ALoadStartedFromANoticeIsANewLoadWithItsOwnNotice) {
  ASSERT_TRUE(Lua(R"(
    again = nil
    M:SetLuaFunc(function(ok, address)
      notices[#notices + 1] = tostring(ok) .. ":" .. address
      if #notices == 1 then again = M:LoadAssetAsync(address, "TextAsset", false) end
    end)
    first = M:LoadAssetAsync("greeting", "TextAsset", false)
  )"));
  // Waits for the notices themselves, because the second load begins only while the first is being
  // reported.
  ASSERT_TRUE(FramesUntil([this] { return Joined("notices") == "true:greeting,true:greeting"; }))
      << Joined("notices");
  EXPECT_TRUE(Lua("assert(again ~= nil and again:IsDone())"));
  EXPECT_FALSE(Manager().IsProsessRunning());
  EXPECT_EQ(Manager().CachedCount(), 1u);
}

}  // namespace
}  // namespace assetstest
