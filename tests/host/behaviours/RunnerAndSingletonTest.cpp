/*
 * Checks two host services that outlive scene changes: MonoSingleton components gathered under one
 * Boot object, and CoroutineManager routines started and stopped by name or by handle. A counting
 * routine adds its step to a static counter each time it runs, so the counter's value shows which
 * routines are still alive. The class registration lasts for the whole process, while the routine
 * and the counter are set up afresh for each test.
 */
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"
#include "host/luaservices/CoroutineManager.h"
#include "host/luaservices/CoroutineRunner.h"
#include "host/luaservices/MonoSingleton.h"
#include "tests/host/behaviours/BehaviourFixture.h"

namespace Corvane::test {

class BootedServiceA : public MonoSingleton<BootedServiceA> {
  ENGINE_OBJECT(Corvane::test::BootedServiceA, Corvane::MonoSingleton<Corvane::test::BootedServiceA>)
};
class BootedServiceB : public MonoSingleton<BootedServiceB> {
  ENGINE_OBJECT(Corvane::test::BootedServiceB, Corvane::MonoSingleton<Corvane::test::BootedServiceB>)
};

namespace {

class RunnerAndSingletonTest : public BehaviourTest {
 protected:
  static void RegisterServices() {
    // Scripts reach the singletons through their Instance, as the asset managers' bases.
    static const bool once = [] {
      auto& r = engine::TypeRegistry::Global();
      r.Class<BootedServiceA>("BehaviourTest", "BootedServiceA").Property<&BootedServiceA::Instance>("Instance");
      r.Class<BootedServiceB>("BehaviourTest", "BootedServiceB").Property<&BootedServiceB::Instance>("Instance");
      r.Seal();
      return true;
    }();
    (void)once;
  }
  void SetUp() override {
    BehaviourTest::SetUp();
    RegisterServices();
    // The host's Lua is already up by now, so it is bound again to see the classes just
    // registered.
    lua_->Bind(engine::TypeRegistry::Global());
    CoroutineManager::Define("count", [](engine::Value arg) -> engine::Routine {
      // `arg` is taken by value and so lives in the coroutine frame, which keeps `step` usable
      // after each wait. Any other argument type gives null and a step of 1.
      const std::int32_t* step = arg.Get<std::int32_t>();
      for (;;) {
        counted += step != nullptr ? *step : 1;
        co_await engine::NextFrame{};
      }
    });
    counted = 0;
  }
  void TearDown() override {
    CoroutineManager::Undefine("count");
    BehaviourTest::TearDown();
  }

  static inline int counted = 0;
};

TEST_F(RunnerAndSingletonTest, MonoSingletonsFromLuaShareOneBoot) {
  EXPECT_TRUE(Lua(R"(
    local a = BehaviourTest.BootedServiceA.Instance
    local b = BehaviourTest.BootedServiceB.Instance
    assert(a ~= nil and b ~= nil and BehaviourTest.BootedServiceA.Instance == a)
    local boot = Engine.GameObject.Find("Boot")
    -- beside the asset manager, which the Lua host's start brought up for its scripts
    assert(boot ~= nil and boot.transform.childCount == 3, "two singletons under Boot")
    assert(a.transform.parent == boot.transform and b.transform.parent == boot.transform)
  )"));
  // Find returns a single object, so the roots are counted to catch a second Boot.
  int boots = 0;
  for (engine::GameObject* root : engine::SceneManager::dontDestroyOnLoadScene().GetRootGameObjects())
    boots += root->name() == "Boot" ? 1 : 0;
  EXPECT_EQ(boots, 1);
}

TEST_F(RunnerAndSingletonTest, NamedRoutinesStartAndStopByName) {
  CoroutineManager::StartCoroutine("count", engine::Value(1));
  CoroutineManager::StartCoroutine("count", engine::Value(10));
  EXPECT_EQ(counted, 11) << "each runs at once up to its first wait";
  engine::GameObject* runner = CoroutineManager::Runner()->gameObject();
  EXPECT_EQ(runner->name(), "CoroutineManager");
  EXPECT_EQ(runner->scene(), engine::SceneManager::dontDestroyOnLoadScene());
  engine::Runtime::Tick(0.1f);
  // One frame resumes both routines: 11 + 1 + 10.
  EXPECT_EQ(counted, 22);

  CoroutineManager::StopCoroutine("count");
  engine::Runtime::Tick(0.1f);
  EXPECT_EQ(counted, 22) << "both routines of the name stopped";

  const engine::RoutineHandle single = CoroutineManager::StartCoroutine("count", engine::Value(100));
  CoroutineManager::StartCoroutine("count", engine::Value(1000));
  CoroutineManager::StopCoroutine(single);
  engine::Runtime::Tick(0.1f);
  // Both add their step on starting, 22 + 100 + 1000 = 1122. The handle then stops only the first,
  // so the tick adds 1000 and gives 2122.
  EXPECT_EQ(counted, 22 + 1100 + 1000);
  CoroutineManager::StopAllCoroutines();
  engine::Runtime::Tick(0.1f);
  EXPECT_EQ(counted, 2122) << "StopAllCoroutines stops the rest";

  engine::Debug::Capture capture;
  // An unknown name is reported through an invalid handle and the log, not an exception.
  EXPECT_FALSE(CoroutineManager::StartCoroutine("missing").IsValid());
  EXPECT_FALSE(capture.lines().empty());
}

TEST_F(RunnerAndSingletonTest, RunnerSurvivesSceneLoadsAndIsRemadeAfterShutdown) {
  engine::GameObject* first = CoroutineManager::Runner()->gameObject();
  engine::SceneManager::CreateScene("next");
  EXPECT_TRUE(engine::SceneManager::SetActiveScene(engine::SceneManager::GetSceneByName("next")));
  EXPECT_EQ(CoroutineManager::Runner()->gameObject(), first);
  // The runner does not outlast Shutdown, but the routine's definition does, so the next start has
  // to make a new runner. `first` is not used past this point.
  engine::Runtime::Shutdown();
  CoroutineManager::StartCoroutine("count", engine::Value(1));
  EXPECT_TRUE(CoroutineManager::Runner()->IsAlive());
  EXPECT_EQ(counted, 1);
}

}  // namespace
}  // namespace Corvane::test
