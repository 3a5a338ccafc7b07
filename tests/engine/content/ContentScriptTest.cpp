/*
 * Drives the content system from Lua and from C++ at once: C++ starts a load, hands its handle to
 * a Lua state as a global, Lua chunks assert on it, and C++ reads values back to see that both
 * sides hold the same object. Types have to be in the registry before the Lua state starts, so the
 * fixture registers them during set-up. A chunk's globals stay for later chunks of the same test,
 * while its locals end with it. Work that depends on frames, such as scene loads and Lua routines,
 * moves on where a test runs frames between two chunks.
 */
#include <chrono>
#include <thread>

#include "engine/content/ContentBundle.h"
#include "engine/content/ContentTypes.h"
#include "engine/content/TextAsset.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/lua/LuaLooper.h"
#include "engine/lua/LuaState.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Sprite.h"
#include "tests/engine/content/ContentFixture.h"
#include "tests/support/FrameDrivenLua.h"

namespace contenttest {
namespace {

using engine::AsyncOperationHandle;
using engine::AsyncOperationStatus;
using engine::ContentSystem;
using engine::MergeMode;
using engine::Ref;
using engine::ResourceLocationPtr;
using engine::Value;

// Stands in for the host's loaders: a script-visible object whose handle
// scripts read and assign.
class TestLoader : public engine::Object {
  ENGINE_OBJECT(TestLoader, engine::Object)

 public:
  // Reflected as a writable field, so a script can assign another handle to it; assigning nil
  // stores the invalid handle instead of raising an error.
  AsyncOperationHandle handle;
};

// Every location of every locator, as the host's location listing answers it.
std::vector<ResourceLocationPtr> AllLocations() {
  // Appends without removing duplicates, so a location listed by two locators appears twice. The
  // order is that of the locators, then of each locator's own listing.
  std::vector<ResourceLocationPtr> all;
  for (const auto& locator : ContentSystem::instance().ResourceLocators()) {
    for (const ResourceLocationPtr& location : locator->AllLocations()) all.push_back(location);
  }
  return all;
}

void RegisterFixtureTypes() {
  // The registry is global to the process, so the static initialiser lets the lambda run for the
  // first test that gets here and skips it for later ones.
  static const bool once = [] {
    engine::EnsureContentTypesRegistered();
    engine::TypeRegistry::Global()
        .Class<TestLoader>("ContentTest", "Loader")
        .Constructor<>()
        .Field<&TestLoader::handle>("handle")
        .Static<&AllLocations>("AllLocations");
    // Sealing comes after the last registration. ADD_FAILURE is used because the lambda returns a
    // value, which the ASSERT_ macros don't allow; it also reports all problems instead of
    // stopping at the first.
    for (const std::string& problem : engine::TypeRegistry::Global().Seal()) ADD_FAILURE() << problem;
    return true;
  }();
  (void)once;
}

// The content fixture with a Lua state bound to the registry and its
// per-frame driver, so routines advance with Runtime::Tick.
class ContentScript : public ContentFixture {
 protected:
  // Registration precedes Start because the Lua state is bound to the registry. A failed ASSERT
  // here makes the test framework skip the test body. The global `Status` is a shorthand that the
  // chunks below rely on.
  void SetUp() override {
    ContentFixture::SetUp();
    engine::Debug::SetConsoleOutput(false);
    RegisterFixtureTypes();
    ASSERT_TRUE(lua_.Start());
    ASSERT_TRUE(Run("Status = Engine.AsyncOperationStatus"));
  }
  // Stops Lua before the base class cleans up, so the script state goes before the content set-up
  // its values refer to. Console output is a global switch and has to be turned on again for other
  // tests.
  void TearDown() override {
    lua_.Stop();
    ContentFixture::TearDown();
    engine::Debug::SetConsoleOutput(true);
  }

  ::testing::AssertionResult Run(std::string_view code) { return lua_.Run(code); }
  void Set(const std::string& name, const Value& value) { lua_.Set(name, value); }
  Value Get(const std::string& name) { return lua_.Get(name); }
  bool FramesUntil(const std::string& flag) { return lua_.FramesUntil(flag); }

  // The test framework builds a new fixture object for each test, so Lua globals don't carry over
  // from one test to the next.
  corvane::test::FrameDrivenLua lua_;
};

// Follows the reference count of one operation: the first load makes it 1, a second load of the
// same asset 2, releasing `h` brings it back to 1, and releasing the handle of the second load
// ends at 0.
TEST_F(ContentScript, ScriptsLoadATextAssetThroughALoadersHandleAndReleaseIt) {
  Build(false);
  ASSERT_TRUE(Initialise());
  Ref<TestLoader> loader = engine::MakeRef<TestLoader>();
  loader->handle = ContentSystem::instance().LoadAssetAsync<engine::TextAsset>("greeting");
  Set("loader", Value(loader));
  // The zero byte shows that `bytes` crosses as a counted string: a copy that stopped at the zero
  // would have length 0, not 3. The 255 shows that bytes outside ASCII come through unchanged.
  Set("raw", Value(engine::MakeRef<engine::TextAsset>("raw", std::vector<std::uint8_t>{0, 255, 'a'})));
  // The first asserts need the load to be still pending, so no frame may run between starting it
  // and this chunk. `h` and `heard` are globals on purpose, since later chunks read them. The
  // dataSize of 13 is the length of "hello content": 5 + 1 + 7.
  ASSERT_TRUE(Run(R"(
    h = loader.handle
    assert(h == loader.handle, "one script value per handle")
    assert(h:IsValid() and not h.IsDone and h.Status == Status.None)
    assert(h.Result == nil and h.OperationException == nil and h.DebugName ~= "")
    h:Completed(function(done) heard = done end)
    local asset = h:WaitForCompletion()
    assert(asset ~= nil and asset == h.Result and h.IsDone and h.isDone)
    assert(h.Status == Status.Succeeded and h.PercentComplete == 1)
    assert(asset.name == "hello" and asset.text == "hello content" and asset.bytes == "hello content")
    assert(asset.dataSize == 13)
    assert(#raw.bytes == 3 and raw.bytes:byte(1) == 0 and raw.bytes:byte(2) == 255 and raw.dataSize == 3)
    local s = h:GetDownloadStatus()
    assert(s.IsDone and s.Percent == 1 and s.TotalBytes == 0 and s.DownloadedBytes == 0, "local content downloads nothing")

    loader.handle = nil
  )"));
  EXPECT_FALSE(loader->handle.IsValid()) << "nil assigns the invalid handle";
  // Gives the completion handler a frame to run in before the next chunk reads `heard`.
  engine::Runtime::Tick(1.0f / 60.0f);
  // An invalid handle answers with None, nil and zero sizes instead of raising, so scripts may
  // query it freely. The last line puts `h` back into the field for the C++ checks that follow.
  ASSERT_TRUE(Run(R"(
    assert(heard == h, "the completion handler gets the same handle")
    local invalid = loader.handle
    assert(invalid ~= h and not invalid:IsValid() and invalid.Status == Status.None and invalid.Result == nil)
    assert(invalid:WaitForCompletion() == nil and invalid:GetDownloadStatus().TotalBytes == 0)
    loader.handle = h
  )"));
  ASSERT_TRUE(loader->handle.IsValid());
  engine::ContentOperation* operation = loader->handle.operation();
  // Passing the handle to Lua, to the completion handler and back into the field added no
  // reference; the one counted here was taken by the load.
  EXPECT_EQ(operation->referenceCount(), 1);

  // The host reads script values back and hands its own in: the same object.
  AsyncOperationHandle back;
  ASSERT_TRUE(engine::FromScriptValue(Get("h"), back));
  EXPECT_EQ(back, loader->handle);
  EXPECT_FALSE(engine::FromScriptValue(Value("not a handle"), back));
  EXPECT_EQ(engine::ToScriptValue(loader->handle), Get("h"));

  // A second load of the same asset shares the operation: the same script value.
  AsyncOperationHandle second = ContentSystem::instance().LoadAssetAsync<engine::TextAsset>("greeting");
  // The second load added a reference of its own, so the count is 2 from here on.
  ASSERT_EQ(second.operation(), operation);
  EXPECT_EQ(engine::ToScriptValue(second), Get("h"));

  // The first Release takes the count from 2 to 1. The second finds the handle already invalid and
  // changes nothing; otherwise the reference owned by `second` would be lost.
  ASSERT_TRUE(Run(R"(
    h:Release()
    assert(not h:IsValid() and h.Result == nil, "a released handle is invalid")
    assert(not loader.handle:IsValid() and loader.handle == h)
    h:Release()
  )"));
  EXPECT_FALSE(loader->handle.IsValid()) << "copies share validity";
  EXPECT_EQ(operation->referenceCount(), 1) << "two releases of one handle give back one reference";
  EXPECT_TRUE(second.IsValid());

  // Once the second handle crosses, the script value answers for it.
  Set("again", engine::ToScriptValue(second));
  // When `second` crossed earlier, `h` still had a valid handle and kept it. Now that one is
  // released, so the new crossing makes `h` valid again, and this Release gives back the reference
  // of `second`, from 1 to 0.
  ASSERT_TRUE(Run("assert(again == h and h:IsValid()); h:Release(); assert(not h:IsValid())"));
  EXPECT_FALSE(second.IsValid());
  EXPECT_EQ(operation->referenceCount(), 0);
}

TEST_F(ContentScript, ResultAnswersWhatEachKindOfOperationGives) {
  Build(false);
  ASSERT_TRUE(Initialise());
  ContentSystem& content = ContentSystem::instance();
  struct Case {
    const char* name;
    // Called inside the loop, so an operation starts in its own round and is released there,
    // instead of all of them being alive together.
    std::function<AsyncOperationHandle()> start;
    const char* check;  // Lua: `r` is h.Result
  };
  // The last row asks for the text asset as a sprite, which makes the load fail: the result is nil
  // and the error text names the key.
  const std::vector<Case> cases = {
      {"typed load", [&] { return content.LoadAssetAsync<engine::TextAsset>("greeting"); },
       "r.text == 'hello content'"},
      {"merged load", [&] { return content.LoadAssetsAsync({"default"}, MergeMode::Union, engine::kNoType); },
       "#r == 3 and r[1].name ~= nil"},
      {"location lookup", [&] { return content.LoadResourceLocationsAsync({"greeting"}, MergeMode::Union); },
       "#r == 1 and r[1].PrimaryKey == 'greeting'"},
      {"download size of local content", [&] { return content.GetDownloadSizeAsync(std::vector<std::string>{"default"}); }, "r == 0"},
      {"failed load", [&] { return content.LoadAssetAsync<engine::Sprite>("greeting"); },
       "r == nil and h.Status == Status.Failed and h.OperationException:find('greeting') ~= nil"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AsyncOperationHandle handle = c.start();
    handle.WaitForCompletion();
    Set("h", engine::ToScriptValue(handle));
    // The check is pasted into a Lua assert, for example `assert(r == 0, tostring(r))`, so a
    // failure prints the actual result. EXPECT lets the handle be released and the remaining cases
    // run.
    EXPECT_TRUE(Run(std::string("local r = h.Result; assert(") + c.check + ", tostring(r))"));
    handle.Release();
  }

  // A scene load answers its SceneInstance, which scripts activate.
  AsyncOperationHandle scene = content.LoadSceneAsync("level", engine::LoadSceneMode::Single, false, 100);
  Set("h", engine::ToScriptValue(scene));
  // WaitForCompletion returns nil here instead of blocking, because a scene load can't finish
  // without frames; the handle stays pending until the frames below have run.
  ASSERT_TRUE(Run("assert(h:WaitForCompletion() == nil and h.Result == nil, 'scene loads need frames')"));
  EXPECT_FALSE(scene.IsDone());
  ASSERT_TRUE(engine::Runtime::RunUntil([&] { return scene.IsDone(); }, 300));
  // ActivateAsync merely starts the activation, so `isDone` is still false in this chunk.
  // `instance` and `activation` are globals because the next chunk looks at them again after more
  // frames.
  ASSERT_TRUE(Run(R"(
    instance = h.Result
    assert(instance ~= nil and h:WaitForCompletion() ~= nil)
    assert(not instance.Scene.isLoaded, "waits for activation")
    activation = instance:ActivateAsync()
    assert(activation ~= nil and not activation.isDone)
  )"));
  // Waits on the scene's own operation. The load handle is no use for this, as it was done before
  // the activation began.
  ASSERT_TRUE(engine::Runtime::RunUntil([&] { return scene.Scene().operation()->isDone(); }, 300));
  ASSERT_TRUE(Run(R"(
    local active = Engine.SceneManager.GetActiveScene()
    assert(active.name == "level" and instance.Scene == active and activation.isDone)
  )"));
  scene.Release();
}

TEST_F(ContentScript, LocationsCarryTheirBundlesDataAndCrossBack) {
  Build(true);
  StartServer();
  ASSERT_TRUE(Initialise());
  // `listed` uses the location values themselves as keys, so finding `art` in it proves that the
  // dependency is the same Lua value and not an equal copy. The lengths follow from hex digits of
  // 4 bits: 32 for a 128-bit hash, 64 for SHA-256.
  ASSERT_TRUE(Run(R"(
    local all = ContentTest.Loader.AllLocations()
    local byKey, listed = {}, {}
    for _, location in ipairs(all) do
      byKey[location.PrimaryKey] = location
      listed[location] = true
    end
    assert(ContentTest.Loader.AllLocations()[1] == all[1], "one script value per location")
    local greeting = byKey.greeting
    assert(greeting.ResourceType == "TextAsset" and greeting.InternalId ~= "" and greeting.Data == nil)
    assert(greeting.HasDependencies and #greeting.Dependencies == 1)

    hero = byKey.hero
    art = hero.Dependencies[1]
    assert(listed[art], "a dependency is the listed location itself")
    assert(art.ResourceType == "Bundle" and not art.HasDependencies and #art.Dependencies == 0)
    local data = art.Data
    assert(data.BundleName ~= "" and #data.Hash == 32 and #data.Sha256 == 64 and data.BundleSize > 0)
    assert(data.Timeout >= 0)

    local hash = Engine.Hash128.Parse(data.Hash)
    assert(hash.isValid and hash:ToString() == data.Hash:lower())
    local bad = Engine.Hash128.Parse("not hex")
    assert(not bad.isValid and bad:ToString() == string.rep("0", 32))
    assert(Engine.Hash128.Compute("abc"):ToString() == "900150983cd24fb0d6963f7d28e17f72")
  )"));

  ResourceLocationPtr art;
  ASSERT_TRUE(engine::FromScriptValue(Get("art"), art));
  ASSERT_NE(art, nullptr);
  EXPECT_TRUE(art->IsBundle());
  ResourceLocationPtr hero;
  ASSERT_TRUE(engine::FromScriptValue(Get("hero"), hero));
  // Compares pointers: both locations went through Lua and still lead to the same C++ object.
  EXPECT_EQ(hero->Dependencies().front(), art);
  EXPECT_EQ(art->BundleOptions()->BundleSize, static_cast<std::int64_t>(fs::file_size(ArtBundle())));
  // Starts as a real location, so the check below shows that nil clears the target and not that it
  // was empty all along.
  ResourceLocationPtr none = art;
  ASSERT_TRUE(engine::FromScriptValue(Value(), none));
  EXPECT_EQ(none, nullptr) << "nil is no location";
}

TEST_F(ContentScript, ARoutineWaitsOnADownloadAndReadsItsStatus) {
  Build(true);
  StartServer();
  ASSERT_TRUE(Initialise());
  ContentSystem& content = ContentSystem::instance();
  const auto bundleSize = static_cast<std::int64_t>(fs::file_size(ArtBundle()));
  // Asked and completed before the download starts, so the answer is the full bundle size; bundles
  // already in the cache don't count towards it.
  AsyncOperationHandle size = content.GetDownloadSizeAsync(std::vector<std::string>{"art"});
  ASSERT_TRUE(size.WaitForCompletion());
  AsyncOperationHandle download = content.DownloadDependenciesAsync({"art"}, MergeMode::Union);
  Set("size", engine::ToScriptValue(size));
  Set("download", engine::ToScriptValue(download));
  Set("bundleSize", Value(bundleSize));
  // `Routine.Operation` suspends the routine until the download is done, so `first` is read while
  // it is pending and `final` after it. The three names are assigned without `local` so that C++
  // and the next chunk can see them.
  ASSERT_TRUE(Run(R"(
    assert(size.Result == bundleSize, tostring(size.Result))
    Routine.Start(function()
      first = download:GetDownloadStatus()
      Routine.Operation(download)
      final = download:GetDownloadStatus()
      finished = true
    end)
  )"));
  ASSERT_TRUE(FramesUntil("finished"));
  ASSERT_TRUE(Run(R"(
    assert(not first.IsDone and first.TotalBytes == bundleSize and first.Percent < 1)
    assert(final.IsDone and final.TotalBytes == bundleSize and final.DownloadedBytes == bundleSize)
    assert(final.Percent == 1 and download.Status == Status.Succeeded and download.Result == nil)
  )"));
  engine::DownloadStatus read;
  ASSERT_TRUE(engine::FromScriptValue(Get("final"), read));
  EXPECT_EQ(read.DownloadedBytes, bundleSize);
  EXPECT_TRUE(read.IsDone);

  // A bundle fetched by a plain request opens through its download handler.
  std::string error;
  // Opened from disk just to learn the name of a real entry, which the script then looks up in the
  // downloaded copy.
  Ref<engine::ContentBundle> local = engine::ContentBundle::Open(ArtBundle().string(), error);
  ASSERT_NE(local, nullptr) << error;
  Set("entry", Value(local->EntryNames().at(0)));
  Set("url", Value("http://127.0.0.1:" + std::to_string(port_) + "/" + ArtBundle().filename().string()));
  // The handler has to be attached before the request runs. Its `bundle` is nil until the request
  // has completed.
  ASSERT_TRUE(Run(R"(
    local request = Engine.WebRequest.Get(url)
    local handler = Engine.DownloadHandlerContentBundle.New("art")
    request.downloadHandler = handler
    assert(handler.bundle == nil)
    assert(request:WaitForCompletion() == Engine.WebRequestResult.Success, request.error)
    assert(handler.bundle:Contains(entry) and not handler.bundle:Contains("no/such/entry"))
  )"));
  size.Release();
  download.Release();
}

TEST_F(ContentScript, WrongArgumentsRaiseTheBindingsTexts) {
  Build(false);
  ASSERT_TRUE(Initialise());
  Ref<TestLoader> loader = engine::MakeRef<TestLoader>();
  loader->handle = ContentSystem::instance().LoadAssetAsync<engine::TextAsset>("greeting");
  Set("loader", Value(loader));
  // Compares whole messages, so a change of wording fails the test too. Note that a read-only
  // property and an unknown name give different texts, and that a refused value leaves the field
  // as it was.
  ASSERT_TRUE(Run(R"(
    local h = loader.handle
    local cases = {
      {function() h:Completed(42) end, "invalid arguments to method: Engine.AsyncOperationHandle.Completed"},
      {function() h:IsValid(1) end, "invalid arguments to method: Engine.AsyncOperationHandle.IsValid"},
      {function() Engine.AsyncOperationHandle.Release(loader) end,
       "expected ScriptAsyncOperationHandle object, got TestLoader"},
      {function() Engine.Hash128.Parse(5) end, "invalid arguments to method: Engine.Hash128.Parse"},
      {function() Engine.DownloadHandlerContentBundle.New(1) end,
       "invalid arguments to ctor method: Engine.DownloadHandlerContentBundle.New"},
      {function() h.Status = Status.Failed end, "Engine.AsyncOperationHandle.Status is read-only"},
      {function() h.Nope = 1 end, "Engine.AsyncOperationHandle.Nope is not a field or property"},
      {function() loader.handle = "x" end,
       "ContentTest.Loader.handle: bad argument #1: expected ScriptAsyncOperationHandle, got string"},
      {function() loader.handle = loader end,
       "ContentTest.Loader.handle: bad argument #1: expected ScriptAsyncOperationHandle, got object"},
    }
    for i, c in ipairs(cases) do
      local err = errorOf(c[1])
      assert(err == c[2], "case " .. i .. ": " .. tostring(err))
    end
    assert(Engine.AsyncOperationHandle.New == nil and Engine.ResourceLocation.New == nil, "hosts make these")
    assert(loader.handle == h and h:IsValid(), "a refused assignment changes nothing")
  )"));
  // The refused calls, among them a Release on the wrong object, left the handle valid, so the
  // reference of the load is still to be given back here.
  loader->handle.Release();
}

}  // namespace
}  // namespace contenttest
