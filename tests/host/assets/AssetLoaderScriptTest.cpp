#include <chrono>
#include <thread>

#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/lua/LuaLooper.h"
#include "engine/lua/LuaState.h"
#include "engine/reflect/TypeRegistry.h"
#include "tests/host/assets/LoaderFixture.h"

namespace assetstest {
namespace {

using engine::Ref;
using engine::Value;

// Real Lua over the registry with the per-frame driver, so routines and
// frame events advance with Runtime::Tick.
class AssetLoaderScriptTest : public LoaderFixture {
 protected:
  void SetUp() override {
    LoaderFixture::SetUp();
    lua_ = std::make_unique<engine::LuaState>();
    lua_->Bind(engine::TypeRegistry::Global());
    ASSERT_TRUE(lua_->Start());
    engine::GameObject* driver = engine::GameObject::Create("lua");
    engine::SceneManager::DontDestroyOnLoad(driver);
    looper_ = Ref<engine::LuaLooper>(driver->AddComponent<engine::LuaLooper>());
    looper_->SetState(lua_.get());
    ASSERT_TRUE(Run(R"(
      function Get(name) return _G[name] end
      function errorOf(f) local ok, err = pcall(f) assert(not ok, "no error") return err end
      Loader = VeViruzirudo.AddressablesAsyncLoader
    )"));
  }
  void TearDown() override {
    if (engine::IsAlive(looper_.get())) looper_->Stop();
    looper_ = nullptr;
    lua_.reset();
    LoaderFixture::TearDown();
  }

  ::testing::AssertionResult Run(std::string_view code) {
    engine::Debug::Capture capture;
    if (lua_->DoString(code, "=test")) return ::testing::AssertionSuccess();
    std::string log;
    for (const engine::Debug::Line& line : capture.lines()) log += line.message + "\n";
    return ::testing::AssertionFailure() << log;
  }
  Value Get(const std::string& name) {
    std::vector<Value> out;
    EXPECT_TRUE(lua_->GetFunction("Get").PCall(std::array{Value(name)}, &out));
    return out.empty() ? Value() : out.front();
  }
  bool FramesUntil(const std::string& flag) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (Get(flag) != Value(true)) {
      if (std::chrono::steady_clock::now() > end) return false;
      engine::Runtime::Tick(1.0f / 60.0f);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }

  std::unique_ptr<engine::LuaState> lua_;
  Ref<engine::LuaLooper> looper_;
};

TEST_F(AssetLoaderScriptTest, AScriptGetsALoaderWaitsForItPollsItAndDisposesOfIt) {
  BuildContent();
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
