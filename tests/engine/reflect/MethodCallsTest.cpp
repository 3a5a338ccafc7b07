/*
 * Calls methods on a component or a GameObject by name and checks which overload runs and what is
 * logged when none fits. Every test starts with one object carrying one Mover, whose counters and
 * last-argument fields reveal which method was reached. Console output is off between SetUp and
 * TearDown because several cases provoke warnings on purpose.
 */
#include <gtest/gtest.h>

#include "SceneFixtures.h"
#include "engine/core/Debug.h"
#include "engine/core/Runtime.h"
#include "engine/reflect/MethodCalls.h"

namespace reflect_scene_test {
namespace {

class MethodCallsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureSceneTestTypes();
    Debug::SetConsoleOutput(false);
    object = GameObject::Create("Caller");
    mover = object->AddComponent<Mover>();
  }
  void TearDown() override {
    Runtime::Shutdown();
    Debug::SetConsoleOutput(true);
  }
  GameObject* object = nullptr;
  Mover* mover = nullptr;
};

TEST_F(MethodCallsTest, CallsByNameChooseTheOverloadForTheArgument) {
  struct Case {
    const char* method;
    std::optional<Value> arg;
    bool called;
    const char* warning;  // expected warning text, if any
  };
  // The cases share one Mover, and their effects are checked together after the loop. A refused
  // call must therefore leave no trace.
  const std::vector<Case> cases = {
      {"Ping", std::nullopt, true, nullptr},
      {"Hit", Value(5), true, nullptr},
      {"Say", Value("hello"), true, nullptr},
      {"Hit", Value("five"), false, "Trying to call method Test.Scene.Mover.Hit on \"Caller\", but no such method taking one string argument is registered"},
      {"Ping", Value(1), false, "no such method taking one int argument"},
      {"Vanish", std::nullopt, false, "Trying to call method Test.Scene.Mover.Vanish"},
      {"GetInstanceID", std::nullopt, true, nullptr},  // found on a base class (Object)
  };
  for (const Case& c : cases) {
    // A new capture for each case keeps the warning of one call from counting against the next.
    Debug::Capture capture;
    const bool called = c.arg ? CallMethodByName(*mover, c.method, *c.arg) : CallMethodByName(*mover, c.method);
    EXPECT_EQ(called, c.called) << c.method;
    if (c.warning != nullptr) {
      EXPECT_TRUE(capture.Contains(c.warning, LogType::Warning)) << c.method;
    } else {
      EXPECT_EQ(capture.Count(LogType::Warning), 0) << c.method;
    }
  }
  // Ping is called twice, but the call with an argument is refused, so the count is 1 and not 2.
  EXPECT_EQ(mover->pings, 1);
  EXPECT_EQ(mover->lastHit, 5);
  EXPECT_EQ(mover->lastSaid, "hello");
}

TEST_F(MethodCallsTest, GameObjectTargetReachesComponentsAndInvokeUsesTheHook) {
  Mover* second = object->AddComponent<Mover>();
  // With a GameObject as target, both Movers on it receive the call, not just the first.
  EXPECT_TRUE(CallMethodByName(*object, "Hit", Value(3)));
  EXPECT_EQ(mover->lastHit, 3);
  EXPECT_EQ(second->lastHit, 3);

  // Invoke only schedules the call, so frames have to run before it takes effect. It stays on the
  // component it was made on: the second Mover keeps 0 pings.
  mover->Invoke("Ping", 0.0f);
  Runtime::RunFrames(2);
  EXPECT_EQ(mover->pings, 1);
  EXPECT_EQ(second->pings, 0);
}

}  // namespace
}  // namespace reflect_scene_test
