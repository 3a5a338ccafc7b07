/*
 * Drives the pooled asset loader from Lua. C++ builds the content, starts the Lua state and pumps
 * frames, while the scripts do most of the asserting; a failed Lua assert comes back as a failed
 * Run. Waiting works through a global flag that a script routine sets once the loader has
 * finished.
 */
#include <chrono>
#include <thread>

#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/lua/LuaLooper.h"
#include "engine/lua/LuaState.h"
#include "engine/reflect/TypeRegistry.h"
#include "tests/host/assets/LoaderFixture.h"
#include "tests/support/FrameDrivenLua.h"

namespace assetstest {
namespace {

using engine::Ref;
using engine::Value;

class AssetLoaderScriptTest : public LoaderFixture {
 protected:
  // The base runs first because it empties the loader pool and registers the types, so the first
  // Loader.Get() of a test can expect Sequence 1.
  void SetUp() override {
    LoaderFixture::SetUp();
    ASSERT_TRUE(lua_.Start());
    ASSERT_TRUE(Run("Loader = VeViruzirudo.AddressablesAsyncLoader"));
  }
  void TearDown() override {
    lua_.Stop();
    LoaderFixture::TearDown();
  }

  ::testing::AssertionResult Run(std::string_view code) { return lua_.Run(code); }
  Value Get(const std::string& name) { return lua_.Get(name); }
  bool FramesUntil(const std::string& flag) { return lua_.FramesUntil(flag); }

  corvane::test::FrameDrivenLua lua_;
};

TEST_F(AssetLoaderScriptTest, AScriptGetsALoaderWaitsForItPollsItAndDisposesOfIt) {
  BuildContent();
  // MoveNext answers true while the load is pending and false once it is over. The Update hook
  // advances the loader frame by frame until then, and polls counts those calls.
  ASSERT_TRUE(Run(R"(
    loader = Loader.Get()
    assert(loader.Sequence == 1)
    loader:Init("greeting", "TextAsset")
    assert(loader.AddressPath == "greeting" and loader.AssetType == "TextAsset")
    assert(not loader:IsDone() and loader:Progress() == 0 and loader.isDone == false and loader.progress == 0)
    assert(loader:MoveNext() and loader.Current == nil)
    loader:Reset()
    polls = 0
    FrameEvents.Update:Add(function()
      if not loader:IsDone() then polls = polls + 1 loader:Update() end
    end)
    Routine.Start(function()
      Routine.Operation(loader)
      waitedUntilDone = loader:IsDone()
      waited = true
    end)
  )"));
  ASSERT_TRUE(FramesUntil("waited"));
  EXPECT_EQ(Get("waitedUntilDone"), Value(true));
  // Dispose runs twice but must pool the loader once: the first Get returns that same loader, the
  // second finds the pool empty and makes one numbered 2. The handle is kept in a local because
  // the script releases it after the loader is disposed.
  ASSERT_TRUE(Run(R"(
    assert(polls >= 1)
    assert(not loader:MoveNext() and loader:Progress() == 1 and loader.progress == 1)
    assert(loader.asset.text == "hello content", "the typed result")
    assert(loader.handle:IsValid() and loader.handle.IsDone)
    local handle = loader.handle
    loader:Dispose()
    loader:Dispose()
    assert(loader.asset == nil)
    assert(Loader.Get() == loader, "the disposed loader comes back")
    assert(Loader.Get().Sequence == 2, "once")
    handle:Release()
  )"));
}

TEST_F(AssetLoaderScriptTest, ScriptsSeeTheMembersAndTheirErrors) {
  BuildContent();
  // A type name that cannot be resolved ends Init at once with no asset, so no frames are needed.
  // The error searches pass 1, true to find so that dots in the messages match as plain text.
  ASSERT_TRUE(Run(R"(
    local fresh = Loader.New()
    assert(fresh.Sequence == 0, "only Get numbers loaders")
    fresh:Init("greeting", "NoSuchType")
    assert(fresh:IsDone() and fresh.asset == nil and fresh.AssetType == "")
    fresh:SetOver(false)
    assert(not fresh.isDone)
    local text = Loader.Get()
    text:Init("greeting", "TextAsset")
    text.handle:WaitForCompletion()
    text:Update()
    fresh:SetAsset(text.asset)
    assert(fresh.asset == text.asset)
    Loader.Recycle(fresh)
    assert(fresh.asset == nil and Loader.Get() == fresh)
    text.handle:Release()

    local readOnly = errorOf(function() fresh.Sequence = 7 end)
    assert(readOnly:find("Sequence is read-only", 1, true), readOnly)
    assert(errorOf(function() fresh.asset = nil end):find("asset is read-only", 1, true))
    local wrong = errorOf(function() fresh:Init(5) end)
    assert(wrong:find("invalid arguments to method: VeViruzirudo.AddressablesAsyncLoader.Init", 1, true), wrong)
    assert(VeViruzirudo.BaseAssetAsyncLoader ~= nil and VeViruzirudo.ResourceAsyncOperation ~= nil)
  )"));
}

}  // namespace
}  // namespace assetstest
