/*
 * Boots the Lua host through small scenes and frame ticks, then checks what the boot left behind.
 * Every test writes the default entry script first, because boot happens inside Runtime::Tick and
 * needs the script by then. Outcomes are read from the manager registry through Host(), from the
 * components on the scene objects, and from captured log lines, where the entry script reports its
 * calls with a "lua: " prefix. Where a Capture is opened matters: it decides whether the lines of
 * the first boot count.
 */
#include <gtest/gtest.h>

#include "engine/lua/LuaState.h"
#include "engine/reflect/EngineTypes.h"
#include "engine/reflect/JsonSceneSource.h"
#include "engine/reflect/TypeRegistry.h"
#include "host/boot/AppView.h"
#include "host/boot/GameManager.h"
#include "host/boot/NotiConst.h"
#include "tests/host/HostFixture.h"

namespace Corvane::test {
namespace {

using BootSequence = HostTest;

// Follows one complete boot. The capture opens before the tick, so it holds the entry script's
// line as well as the timing lines checked further down.
TEST_F(BootSequence, BootRunsTheEntryScriptAndCallsMainWithTheSceneName) {
  WriteDefaultMain();
  engine::GameObject* host = BootScene("update");
  engine::Debug::Capture capture;
  // Fails only if the flag and a registered host are both present. The flag is static and the
  // fixture does not assign it directly, so it is not judged alone.
  EXPECT_FALSE(GameManager::initialize && Host() != nullptr) << "nothing boots before the first frame";
  engine::Runtime::Tick(0.1f);

  ASSERT_NE(Host(), nullptr);
  EXPECT_TRUE(GameManager::initialize);
  EXPECT_TRUE(capture.Contains("lua: Main update", engine::LogType::Log));
  EXPECT_TRUE(Host()->started());
  EXPECT_FALSE(Host()->CheckIsUgui());
  // The managers sit on the host object in order, and the host survives scene loads.
  std::vector<Manager*> managers;
  // Asks for the base type, so the indexes below check both which managers were added and their
  // order.
  host->GetComponents(managers);
  ASSERT_EQ(managers.size(), 2u);
  EXPECT_TRUE(managers[0]->Is<LuaManager>());
  EXPECT_TRUE(managers[1]->Is<GameManager>());
  // The object was created in the "update" scene, so this shows that boot moved it.
  EXPECT_EQ(host->scene(), engine::SceneManager::dontDestroyOnLoadScene());
  EXPECT_EQ(engine::Application::targetFrameRate(), 30);
  EXPECT_TRUE(AppFacade::Instance().GetManager<GameManager>(ManagerName::Game) == managers[1]);

  // Timing warnings end in "耗时：" followed by seconds; the registration log gives milliseconds.
  for (const char* text : {"lua Awake OpenLibs耗时：", "lua Awake Bind耗时：", "lua Awake DelegateFactory耗时：",
                           "lua Awake耗时：", "lua InitStart耗时："}) {
    // A later matching line overwrites the result of an earlier one. The label "lua Awake耗时：" does
    // not match the OpenLibs, Bind or DelegateFactory lines, since they have another word after
    // "lua Awake".
    bool found = false;
    for (const auto& line : capture.lines()) {
      if (line.type != engine::LogType::Warning || !line.message.starts_with(text)) continue;
      const std::string number = line.message.substr(std::string(text).size());
      char* end = nullptr;
      // The end pointer shows whether the whole tail was a number: "0.012" passes and "0.012s"
      // does not. An empty tail would also end at the terminator and read as 0, hence the separate
      // empty check.
      const double seconds = std::strtod(number.c_str(), &end);
      found = !number.empty() && *end == '\0' && seconds >= 0.0 && seconds < 60.0;
    }
    EXPECT_TRUE(found) << text;
  }
  bool registration = false;
  for (const auto& line : capture.lines()) {
    const std::string prefix = "Register lua type cost time: ";
    if (line.message.starts_with(prefix)) {
      // Takes whole milliseconds only: "12" passes, "12.5" fails on the dot.
      const std::string number = line.message.substr(prefix.size());
      registration = !number.empty() && number.find_first_not_of("0123456789") == std::string::npos;
    }
  }
  EXPECT_TRUE(registration);
}

// Adds a second boot component one frame after a finished boot and expects the first host to stay
// the registered one.
TEST_F(BootSequence, ASecondBootComponentAddsNoSecondHost) {
  WriteDefaultMain();
  engine::GameObject* host = BootScene("update");
  engine::Runtime::Tick(0.1f);
  LuaManager* first = Host();
  ASSERT_NE(first, nullptr);

  // Opened after the first boot, so a "lua: Main" line in it could only come from the second
  // component.
  engine::Debug::Capture capture;
  engine::GameObject* other = engine::GameObject::Create("Boot2", engine::SceneManager::GetActiveScene());
  other->AddComponent<Main>();
  engine::Runtime::Tick(0.1f);
  EXPECT_EQ(Host(), first);
  std::vector<LuaManager*> hosts;
  host->GetComponents(hosts);
  EXPECT_EQ(hosts.size(), 1u);
  EXPECT_FALSE(capture.Contains("lua: Main"));
  EXPECT_FALSE(AppFacade::Instance().HasCommand(NotiConst::START_UP));
}

// Builds the scene by hand rather than with BootScene, which would add the boot component at once;
// here the view has to ask for the host before that component exists.
TEST_F(BootSequence, TheLuaHostIsNoneUntilStartUpAndBaseKeepsAsking) {
  WriteDefaultMain();
  engine::Scene scene = engine::SceneManager::CreateScene("ugui");
  engine::SceneManager::SetActiveScene(scene);
  engine::GameObject* host = engine::GameObject::Create("GameManager", scene);
  Base* base = host->AddComponent<View>();
  EXPECT_EQ(Host(), nullptr);
  // This early question gets null. The same call after the tick must find the host, so a null
  // answer may not be remembered.
  EXPECT_EQ(base->luaManager(), nullptr);

  host->AddComponent<Main>();
  engine::Runtime::Tick(0.1f);
  ASSERT_NE(Host(), nullptr);
  EXPECT_EQ(base->luaManager(), Host()) << "an empty cache asks the registry again";
}

// The boot component sits on an object called "Somewhere", so no object has the name the managers
// are attached to. Boot must log an error and leave neither a host nor a call to Main.
TEST_F(BootSequence, WithoutAManagerHostObjectBootStopsAtTheManagers) {
  WriteDefaultMain();
  engine::Scene scene = engine::SceneManager::CreateScene("update");
  engine::SceneManager::SetActiveScene(scene);
  engine::GameObject::Create("Somewhere", scene)->AddComponent<Main>();
  engine::Debug::Capture capture;
  engine::Runtime::Tick(0.1f);
  EXPECT_EQ(Host(), nullptr);
  EXPECT_FALSE(capture.Contains("lua: Main"));
  EXPECT_TRUE(capture.Contains("no scene object named \"GameManager\"", engine::LogType::Error));
}

TEST_F(BootSequence, TheMessageViewJoinsAGlobalGeneratorAndHearsUpdateMessages) {
  WriteDefaultMain();
  BootScene("update");
  // Has to exist before the tick, because boot runs there and the view is expected in its result.
  engine::GameObject::Create("GlobalGenerator", engine::SceneManager::GetActiveScene());
  engine::Runtime::Tick(0.1f);
  AppView* view = engine::Object::FindObjectOfType<AppView>();
  ASSERT_NE(view, nullptr);
  EXPECT_FALSE(view->labels().empty());

  AppFacade& facade = AppFacade::Instance();
  facade.SendMessageCommand(NotiConst::UPDATE_PROGRESS, engine::Value(0.5));
  facade.SendMessageCommand(NotiConst::DISPATCH_MESSAGE);  // not one of the view's four
  facade.SendMessageCommand(NotiConst::UPDATE_EXTRACT);
  // Compares the whole list, so it checks the sending order and the absence of DISPATCH_MESSAGE
  // together.
  EXPECT_EQ(view->heard(), (std::vector<std::string>{NotiConst::UPDATE_PROGRESS, NotiConst::UPDATE_EXTRACT}));

  // A destroyed view leaves the controller (the sanitizer build catches a dangling call).
  engine::Object::DestroyImmediate(view->gameObject());
  facade.SendMessageCommand(NotiConst::UPDATE_MESSAGE);
  EXPECT_EQ(engine::Object::FindObjectOfType<AppView>(), nullptr);
}

// Loads a second scene from a JSON file and expects the script to hear its name and build index.
// The index counts from 0 in the build list, so "level2" after "update" gives 1.
TEST_F(BootSequence, SceneLoadsReachOnLevelWasLoaded) {
  WriteDefaultMain();
  std::filesystem::create_directories(root_ / "Scenes");
  // The scene has no objects, so a host found after the load must be the one that was already
  // there.
  ASSERT_TRUE(engine::File::WriteAllText(root_ / "Scenes" / "level2.json", R"({"name": "level2", "objects": []})"));
  engine::EnsureEngineTypesRegistered();
  engine::JsonSceneSource scenes((root_ / "Scenes").string(), engine::TypeRegistry::Global());
  engine::SceneManager::AddSceneSource(&scenes);
  engine::SceneManager::SetBuildList({"update", "level2"});

  BootScene("update");
  engine::Runtime::Tick(0.1f);
  engine::Debug::Capture capture;
  engine::SceneManager::LoadScene("level2");
  engine::Runtime::Tick(0.1f);
  engine::Runtime::Tick(0.1f);
  EXPECT_TRUE(capture.Contains("lua: Level level2 1")) << "name and build index";
  ASSERT_NE(Host(), nullptr) << "the host survived the single-mode load";
  engine::SceneManager::RemoveSceneSource(&scenes);
}

// Closes the host twice by hand, then shuts the runtime down, which destroys it. The quit callback
// must run once over all three.
TEST_F(BootSequence, CloseRunsOnApplicationQuitOnceAndDestroyingTheHostClosesIt) {
  WriteDefaultMain();
  BootScene("update");
  engine::Runtime::Tick(0.1f);
  LuaManager* host = Host();
  ASSERT_NE(host, nullptr);

  engine::Debug::Capture capture;
  host->Close();
  host->Close();
  // Counts all lines of type Log, so the second Close may not log anything at that level.
  EXPECT_EQ(capture.Count(engine::LogType::Log), 1);
  EXPECT_TRUE(capture.Contains("lua: Quit"));
  EXPECT_EQ(host->getLuaState(), nullptr);
  EXPECT_FALSE(host->CallFunction("Main").has_value()) << "no runtime, nothing to call";

  engine::Runtime::Shutdown();
  EXPECT_TRUE(capture.Contains("~GameManager was destroyed"));
  int quits = 0;
  // Adds 1 for each exact match; the capture still spans the manual closes and the shutdown.
  for (const auto& line : capture.lines()) quits += line.message == "lua: Quit";
  EXPECT_EQ(quits, 1);
}

// Never calls Close itself: the quit line has to come from destroying the object alone.
TEST_F(BootSequence, DestroyingTheGameManagerClosesTheLuaHost) {
  WriteDefaultMain();
  engine::GameObject* host = BootScene("update");
  engine::Runtime::Tick(0.1f);
  engine::Debug::Capture capture;
  engine::Object::DestroyImmediate(host);
  EXPECT_TRUE(capture.Contains("lua: Quit"));
  EXPECT_TRUE(capture.Contains("~GameManager was destroyed"));
}

}  // namespace
}  // namespace Corvane::test
