/*
 * Checks callbacks that are queued to run once, late in a frame, by a runner object that exists
 * only while work is waiting. Registering creates the runner, a tick runs what is due, and the
 * runner leaves once its lists are empty. The tests record the order of calls in one shared list
 * and cover registration from inside a callback, after the runner has left, and around a second or
 * destroyed runner.
 */
#include <string>
#include <vector>

#include "SceneUtilFixture.h"
#include "engine/core/GameObject.h"
#include "engine/core/ISystem.h"
#include "engine/core/Runtime.h"
#include "host/scene_utils/LateUpdateUtil.h"

namespace {

using Velmora::Util::LateUpdateUtil;

constexpr float kFrame = 1.0f / 60.0f;

class LateUpdateUtilTest : public scene_utils_test::RuntimeTest {
 protected:
  std::vector<std::string> ran;
  // The closure copies the text but points back at the fixture, so it may run only while the test
  // is alive.
  auto Note(std::string what) {
    return [this, what] { ran.push_back(what); };
  }
  // Asks for both the instance pointer and the named scene object, so the runner counts as gone
  // only when neither remains.
  static bool RunnerExists() {
    return LateUpdateUtil::instance() != nullptr || engine::GameObject::Find("LateUpdateUtil") != nullptr;
  }
};

// Counts the frame's updates so the test can see that the step runs after them.
class UpdateProbe : public engine::Behaviour {
  ENGINE_OBJECT(UpdateProbe, engine::Behaviour)

 public:
  // Has to be set before the first Tick, since Update writes straight through it.
  std::vector<std::string>* log = nullptr;
  void Update() override { log->push_back("update"); }
};

TEST_F(LateUpdateUtilTest, RegisterRunsInTheNextStepAndNextUpdateOneStepLater) {
  engine::GameObject::Create("probe")->AddComponent<UpdateProbe>()->log = &ran;
  LateUpdateUtil::Register(Note("plain"));
  LateUpdateUtil::Register_NextUpdate(Note("next"));
  ASSERT_TRUE(RunnerExists());

  engine::Runtime::Tick(kFrame);
  EXPECT_EQ(ran, (std::vector<std::string>{"update", "plain"}));
  EXPECT_TRUE(RunnerExists());  // "next" is still waiting

  engine::Runtime::Tick(kFrame);
  EXPECT_EQ(ran, (std::vector<std::string>{"update", "plain", "update", "next"}));
  // Both lists are empty after that step: the runner is gone until the next registration.
  EXPECT_FALSE(RunnerExists());

  engine::Runtime::Tick(kFrame);
  // Two entries from each of the first two frames and one from this: 2 + 2 + 1 = 5.
  EXPECT_EQ(ran.size(), 5u);  // just the update
  LateUpdateUtil::Register(Note("again"));
  EXPECT_TRUE(RunnerExists());
  engine::Runtime::Tick(kFrame);
  EXPECT_EQ(ran.back(), "again");
}

TEST_F(LateUpdateUtilTest, CallbacksRegisteredWhileTheStepRunsRunInTheNextStep) {
  LateUpdateUtil::Register([this] {
    ran.push_back("outer");
    // Waiting for the next step keeps a callback that registers itself again from looping within
    // one frame.
    LateUpdateUtil::Register(Note("inner"));
  });
  engine::Runtime::Tick(kFrame);
  EXPECT_EQ(ran, (std::vector<std::string>{"outer"}));
  engine::Runtime::Tick(kFrame);
  EXPECT_EQ(ran, (std::vector<std::string>{"outer", "inner"}));
  engine::Runtime::Tick(kFrame);
  EXPECT_EQ(ran.size(), 2u);  // each callback runs once
  EXPECT_FALSE(RunnerExists());
}

TEST_F(LateUpdateUtilTest, RegisteringAfterTheRunnerLeftInTheSameFrameStillRuns) {
  LateUpdateUtil::Register(Note("first"));
  bool registered = false;
  // After LateUpdate of the frame in which the runner empties and leaves.
  const auto hook = engine::Runtime::AddHook(engine::FramePhase::AfterLateUpdate, [&] {
    // The hook fires in each frame, so the flag limits it to one registration.
    if (registered || ran.empty()) return;
    registered = true;
    LateUpdateUtil::Register(Note("late"));
  });
  engine::Runtime::Tick(kFrame);
  EXPECT_EQ(ran, (std::vector<std::string>{"first"}));
  engine::Runtime::Tick(kFrame);
  EXPECT_EQ(ran, (std::vector<std::string>{"first", "late"}));
  // The hook refers to this test's locals and has to be removed before they go out of scope.
  engine::Runtime::RemoveHook(hook);
}

TEST_F(LateUpdateUtilTest, ARefusedSecondRunnerKeepsThePendingCalls) {
  LateUpdateUtil::Register(Note("kept"));
  // The pending lists are shared, so tearing down the refused component must not clear them.
  engine::GameObject::Create("extra")->AddComponent<LateUpdateUtil>();
  engine::Runtime::Tick(kFrame);
  EXPECT_EQ(ran, (std::vector<std::string>{"kept"}));
}

TEST_F(LateUpdateUtilTest, DestroyingTheRunnerDropsPendingCalls) {
  LateUpdateUtil::Register(Note("dropped"));
  engine::Object::DestroyImmediate(LateUpdateUtil::instance()->gameObject());
  // The list is static and outlives the runner; without this clearing, a later runner would run
  // the stale callback.
  EXPECT_TRUE(LateUpdateUtil::Updates.empty());
  engine::Runtime::Tick(kFrame);
  EXPECT_TRUE(ran.empty());
}

}  // namespace
