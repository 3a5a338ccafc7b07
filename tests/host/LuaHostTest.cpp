/*
 * Tests how the Lua host starts and how C++ calls into Lua on the release path, where scripts come
 * from an in-memory source instead of loose files. A test fills the source, boots a scene and runs
 * frames by hand, then looks at the recorded requests, the captured log or values returned from
 * Lua. Pack loads stay open until the test finishes them, so the host can be observed while it
 * waits. The source must be prepared before the first frame, because the host already asks it for
 * data there.
 */
#include <gtest/gtest.h>

#include <array>
#include <map>

#include "engine/lua/LuaState.h"
#include "host/luahost/ILuaScriptSource.h"
#include "tests/host/HostFixture.h"

namespace Corvane::test {
namespace {

// An in-memory Lua cache standing where the asset manager will: the test
// decides how many entries the built-in read brings, whether it succeeds,
// and when the pack loads finish.
class MemoryScriptSource final : public ILuaScriptSource {
 public:
  // std::less<> allows a lookup by string_view without building a string for each query.
  std::map<std::string, std::string, std::less<>> scripts;
  // Counts only when builtInSucceeds is set; after a failed read the cache count stays 0.
  std::size_t builtInEntries = 0;
  bool builtInSucceeds = false;
  // With true the tests see the host ask for the "min" pack, with false for the "full" one.
  bool smallPacks = true;
  // Holds the calls in the order they came, so a test can check the sequence as well as the set.
  std::vector<std::string> requests;
  // Null until the host asks for a pack, and replaced by each new request, so a test must run the
  // host up to the request before finishing it.
  engine::Ref<LuaPackOperation> pending;  // the pack load the test finishes

  void LoadLuaUpdateData() override { requests.push_back("overlay"); }
  bool IsMinLuaData() override { return smallPacks; }
  // Returns an operation that is already finished, so the host can go on without waiting for
  // another frame.
  engine::Ref<LuaPackOperation> ReadBuiltInPacks() override {
    requests.push_back("builtin");
    auto op = engine::MakeRef<LuaPackOperation>();
    op->Finish(builtInSucceeds);
    if (builtInSucceeds) count_ = builtInEntries;
    return op;
  }
  engine::Ref<LuaPackOperation> LoadLuaDataAsync() override { return Pack("min"); }
  engine::Ref<LuaPackOperation> LoadLuaDataAsyncByOld() override { return Pack("full"); }
  std::size_t LuaCacheCount() const override { return count_; }
  // An unknown script gives nullopt, which differs from an empty script, whose result is an empty
  // list of bytes.
  std::optional<std::vector<std::uint8_t>> GetLuaCache(std::string_view luapath) override {
    auto found = scripts.find(luapath);
    if (found == scripts.end()) return std::nullopt;
    return std::vector<std::uint8_t>(found->second.begin(), found->second.end());
  }

 private:
  // The host and the test share one operation: finishing pending here is what the waiting host
  // notices.
  engine::Ref<LuaPackOperation> Pack(const char* which) {
    requests.push_back(which);
    pending = engine::MakeRef<LuaPackOperation>();
    return pending;
  }
  std::size_t count_ = 0;
};

// Get gives null when the value holds another type; the placeholder text then shows up in the
// failed comparison instead of a crash.
std::string Str(const engine::Value& v) {
  const std::string* s = v.Get<std::string>();
  return s ? *s : "<not a string>";
}

const char* kMain = R"(
  function Main(scene) Corvane.Util.Log("lua: Main " .. scene) end
  function InitLuaAddressableCB() Corvane.Util.Log("lua: packs ready") end
)";

class LuaHost : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    // Has to follow the base SetUp, which turns debug mode on and clears the script source.
    KaConfig::setDebugMode(false);  // the release path: scripts come from the source's cache
    source_.scripts["mainEx.lua"] = kMain;
    // The host gets only the address of source_. The base TearDown sets it back to null before
    // this member is destroyed.
    LuaManager::SetScriptSource(&source_);
  }
  MemoryScriptSource source_;
};

// The built-in read fails by default, so the host falls back to requesting the small packs and
// must not run Main until they finish.
TEST_F(LuaHost, InTheGameSceneTheRuntimeWaitsForThePacks) {
  BootScene("ugui");
  engine::Debug::Capture capture;
  engine::Runtime::Tick(0.1f);
  ASSERT_NE(Host(), nullptr);
  EXPECT_TRUE(Host()->CheckIsUgui());
  EXPECT_EQ(source_.requests, (std::vector<std::string>{"overlay", "builtin", "min"}));
  // A second frame with the load still open shows that the host really waits and was not merely
  // one frame late.
  engine::Runtime::Tick(0.1f);
  EXPECT_FALSE(Host()->started()) << "the small packs are still loading";
  EXPECT_FALSE(capture.Contains("lua: Main"));

  source_.pending->Finish(true);
  engine::Runtime::Tick(0.1f);
  EXPECT_TRUE(Host()->started());
  EXPECT_TRUE(capture.Contains("lua KaConfig.LoadLuaDataAsync min, 耗时：", engine::LogType::Warning));
  EXPECT_TRUE(capture.Contains("lua: Main ugui"));
  // InitLuaAddressableCB runs before the entry script here, so it is not defined yet and is skipped.
  EXPECT_FALSE(capture.Contains("lua: packs ready"));
}

// With 101 entries the built-in pack is enough by itself: Main runs in the first frame and no
// further pack is asked for. The next test covers 100, the other side of this limit.
TEST_F(LuaHost, ABigBuiltInPackStartsTheRuntimeAndNoPackIsRequested) {
  source_.builtInSucceeds = true;
  source_.builtInEntries = 101;
  BootScene("ugui");
  engine::Debug::Capture capture;
  engine::Runtime::Tick(0.1f);
  EXPECT_EQ(source_.requests, (std::vector<std::string>{"overlay", "builtin"}));
  EXPECT_TRUE(capture.Contains("AddressablesManager.Instance.luaCaching=101"));
  EXPECT_TRUE(capture.Contains("lua: Main ugui"));
}

// With exactly 100 entries the host starts from the built-in scripts and still requests a pack.
// When that pack finishes, only the callback may run, not Main a second time.
TEST_F(LuaHost, ASmallBuiltInPackStartsTheRuntimeOnlyOnce) {
  source_.builtInSucceeds = true;
  source_.builtInEntries = 100;
  BootScene("ugui");
  engine::Debug::Capture capture;
  engine::Runtime::Tick(0.1f);
  source_.pending->Finish(true);
  engine::Runtime::Tick(0.1f);
  int mains = 0;
  // Each exact match adds 1, so a second start would give 2; Contains could not tell one run from
  // two.
  for (const auto& line : capture.lines()) mains += line.message == "lua: Main ugui";
  EXPECT_EQ(mains, 1);
  EXPECT_TRUE(capture.Contains("lua: packs ready")) << "defined by the first start, so it is called";
}

TEST_F(LuaHost, A32BitAndroidDeviceLoadsTheFullPack) {
  engine::Application::SetEmulatedPlatform(engine::RuntimePlatform::Android);
  DeviceFacts::setSupports64Bit(false);
  source_.smallPacks = false;
  BootScene("update");  // no small packs: even the update scene waits for packs
  engine::Debug::Capture capture;
  engine::Runtime::Tick(0.1f);
  // Only the last request matters here: it must be the full pack, and the warning below
  // accordingly lacks the word "min".
  EXPECT_EQ(source_.requests.back(), "full");
  source_.pending->Finish(true);
  engine::Runtime::Tick(0.1f);
  EXPECT_TRUE(capture.Contains("lua KaConfig.LoadLuaDataAsync, 耗时：", engine::LogType::Warning));
  EXPECT_TRUE(capture.Contains("lua: Main update"));
}

// In the update scene with small packs available, the runtime starts in the first frame without
// waiting for a pack.
TEST_F(LuaHost, StartInitMinLuaAddressableCallsTheCallbackWithoutRestarting) {
  BootScene("update");
  engine::Runtime::Tick(0.1f);
  ASSERT_TRUE(Host()->started());
  // Capturing begins after the boot, so the Main line of the normal start is not in it and the
  // last check reacts only to a restart.
  engine::Debug::Capture capture;
  Host()->StartInitMinLuaAddressable();
  source_.pending->Finish(true);
  engine::Runtime::Tick(0.1f);
  EXPECT_TRUE(capture.Contains("lua InitMinLuaAddressable min, 耗时：", engine::LogType::Warning));
  EXPECT_TRUE(capture.Contains("lua: packs ready"));
  EXPECT_FALSE(capture.Contains("lua: Main"));
}

// The entry script defines no Main. That is logged as an error, but the runtime must stay usable
// for the calls that follow.
TEST_F(LuaHost, MissingScriptsAndGlobalsAreReportedOrSkipped) {
  source_.scripts["mainEx.lua"] = R"(
    function Add(a, b) return a + b, "sum" end
    function Store(...) stored = {n = select("#", ...), ...} end
  )";
  BootScene("update");
  engine::Debug::Capture capture;
  engine::Runtime::Tick(0.1f);
  LuaManager* host = Host();
  ASSERT_NE(host, nullptr);
  EXPECT_TRUE(capture.Contains("lua function Main not found", engine::LogType::Error));

  // A missing function gives no value at all, which differs from a function that returns an empty
  // list.
  EXPECT_FALSE(host->CallFunction("Nope").has_value());
  auto sum = host->CallFunction("Add", std::array{engine::Value(2), engine::Value(3)});
  ASSERT_TRUE(sum.has_value());
  ASSERT_EQ(sum->size(), 2u);
  double value = 0;
  EXPECT_TRUE((*sum)[0].ToDouble(value));
  EXPECT_EQ(value, 5.0);
  EXPECT_EQ(Str((*sum)[1]), "sum");

  // Calling a missing function this way must simply do nothing; the test goes on with the same
  // host.
  host->CallLuaFunction("Nope", std::array{engine::Value(1)});
  host->CallLuaFunction("Store", std::array{engine::Value("a")});
  ASSERT_TRUE(host->getLuaState()->DoString(
      "assert(stored.n == 9, 'nine values, absent ones nil: ' .. stored.n); assert(stored[1] == 'a' and stored[2] == nil)"));

  // Clears the earlier Main error, so that the message below can come only from DoFile.
  capture.Clear();
  EXPECT_FALSE(host->DoFile("missing.lua"));
  EXPECT_TRUE(capture.Contains(
      "Load lua script failed : missing.lua, You should preload lua assetbundle first!!!", engine::LogType::Error));
}

// A script that allocates without bound ends with a logged error; the game
// and its runtime carry on.
TEST_F(LuaHost, AScriptOutOfMemoryIsReportedAndTheGameGoesOn) {
  // The growing count at the end makes each string different. Lua keeps equal strings once, so
  // without it the memory would fill far more slowly.
  source_.scripts["mainEx.lua"] = R"(
    function Main(scene)
      local hoard = {}
      while true do hoard[#hoard + 1] = string.rep("x", 256) .. #hoard end
    end
    function Alive() return "alive" end
  )";
  // Lowers the default to 32 MiB before the boot, so that the new state starts with it and the
  // endless loop ends quickly.
  engine::LuaState::SetDefaultMemoryLimit(std::size_t{32} << 20);
  BootScene("update");
  engine::Debug::Capture capture;
  engine::Runtime::Tick(0.1f);
  // The default is shared by the whole process. It is put back before the first ASSERT, which
  // could leave the test early.
  engine::LuaState::SetDefaultMemoryLimit(engine::LuaState::kDefaultMemoryLimit);
  LuaManager* host = Host();
  ASSERT_NE(host, nullptr);
  EXPECT_TRUE(capture.Contains("not enough memory", engine::LogType::Error));
  // The hoard is local to Main, so after the error nothing refers to it and a collection can free
  // the memory that Alive may need.
  host->LuaGC();
  auto alive = host->CallFunction("Alive");
  ASSERT_TRUE(alive.has_value());
  ASSERT_EQ(alive->size(), 1u);
  EXPECT_EQ(Str((*alive)[0]), "alive");
}

// A lookup that finds no TEXT is not remembered, so the table is picked up once a script creates
// it. From then on the host keeps that first table, even when TEXT is set to another, until
// RemoveTextKeyTable drops it.
TEST_F(LuaHost, TheTextTableIsFetchedOnceItExists) {
  BootScene("update");
  engine::Runtime::Tick(0.1f);
  LuaManager* host = Host();
  EXPECT_FALSE(host->getTextKeyTable().IsAlive());
  ASSERT_TRUE(host->getLuaState()->DoString("TEXT = {hello = 'ni hao'}"));
  engine::LuaTableRef text = host->getTextKeyTable();
  ASSERT_TRUE(text.IsAlive());
  engine::Value hello;
  EXPECT_TRUE(text.Get("hello", hello));
  EXPECT_EQ(Str(hello), "ni hao");
  ASSERT_TRUE(host->getLuaState()->DoString("TEXT = {hello = 'again'}"));
  EXPECT_TRUE(host->getTextKeyTable().Get("hello", hello));
  EXPECT_EQ(Str(hello), "ni hao") << "cached until removed";
  host->RemoveTextKeyTable();
  EXPECT_TRUE(host->getTextKeyTable().Get("hello", hello));
  EXPECT_EQ(Str(hello), "again");
}

TEST_F(LuaHost, TheLooperDrivesFrameEventsUntilClose) {
  source_.scripts["mainEx.lua"] = R"(
    frames = 0
    function Main() FrameEvents.Update:Add(function() frames = frames + 1 end) end
  )";
  BootScene("update");
  for (int i = 0; i < 4; ++i) engine::Runtime::Tick(0.1f);
  // Asks for at least 2 of the 4 frames, because the boot and the registration in Main use up the
  // first part.
  ASSERT_TRUE(Host()->getLuaState()->DoString("assert(frames >= 2, frames)"));
  Host()->Close();
  // The handler is still registered when Close runs, so this frame would reach the closed state if
  // the driver kept going.
  engine::Runtime::Tick(0.1f);  // a stopped, destroyed driver touches no disposed state
  EXPECT_EQ(Host()->getLuaState(), nullptr);
}

}  // namespace
}  // namespace Corvane::test
