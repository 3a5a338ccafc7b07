/*
 * Tests delayed and repeating calls on behaviours, made by method name or with a function. Names
 * are resolved by a hook that the fixture installs for all behaviours, and Cannon records the
 * frame of each shot, so the expected lists are frame numbers. A call runs in the first frame
 * whose time has reached its due time.
 */
#include <gmock/gmock.h>

#include "tests/engine/core/CoreTest.h"

namespace engine::test {
namespace {

using ::testing::ElementsAre;

class Cannon : public Behaviour {
  ENGINE_OBJECT(Cannon, Behaviour)

 public:
  // Opts out of every frame hook, which shows that delayed calls do not depend on them.
  std::uint32_t UsedHooks() const override { return FrameHooks::None; }
  std::vector<int> shots;  // frame of each Fire
  void Fire() { shots.push_back(Time::frameCount()); }
};

// What the reflection layer would install: calls by name on known classes.
bool CallByName(Object& target, std::string_view method) {
  Cannon* cannon = target.As<Cannon>();
  // Returning false reports an unknown method, which the runtime turns into the warning tested
  // below.
  if (cannon == nullptr || method != "Fire") return false;
  cannon->Fire();
  return true;
}

class InvokeTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    Behaviour::SetMethodCallHook(&CallByName);
    cannon = GameObject::Create("cannon")->AddComponent<Cannon>();
  }
  void TearDown() override {
    // The hook is shared by all behaviours, so it is taken out again after each test.
    Behaviour::SetMethodCallHook(nullptr);
    CoreTest::TearDown();
  }
  Cannon* cannon = nullptr;
  Journal journal;
};

TEST_F(InvokeTest, DelayedCallByNameRunsOnceItsTimeHasCome) {
  cannon->Invoke("Fire", 0.25f);
  EXPECT_TRUE(cannon->IsInvoking("Fire"));
  Runtime::RunFrames(5, 0.1f);
  // Frames end at 0.1, 0.2 and 0.3 s; the third is the first to reach 0.25.
  EXPECT_THAT(cannon->shots, ElementsAre(3));
  EXPECT_FALSE(cannon->IsInvoking());
}

TEST_F(InvokeTest, RepeatingCallsKeepTheirRateUntilCancelled) {
  cannon->InvokeRepeating("Fire", 0.1f, 0.2f);
  Runtime::RunFrames(6, 0.1f);
  // Due at 0.1, 0.3 and 0.5 s, which are frames 1, 3 and 5.
  EXPECT_THAT(cannon->shots, ElementsAre(1, 3, 5));
  cannon->CancelInvoke("Fire");
  EXPECT_FALSE(cannon->IsInvoking("Fire"));
  Runtime::RunFrames(4, 0.1f);
  EXPECT_THAT(cannon->shots, ElementsAre(1, 3, 5));
}

TEST_F(InvokeTest, CancelAllLeavesOtherBehavioursAlone) {
  Cannon* other = GameObject::Create("other")->AddComponent<Cannon>();
  int direct = 0;
  cannon->Invoke("Fire", 0.1f);
  // The last argument names the function, so that IsInvoking can find it.
  cannon->Invoke([&direct] { ++direct; }, 0.1f, "Direct");
  other->Invoke("Fire", 0.1f);
  EXPECT_TRUE(cannon->IsInvoking("Direct"));
  cannon->CancelInvoke();
  Runtime::RunFrames(2, 0.1f);
  EXPECT_TRUE(cannon->shots.empty());
  EXPECT_EQ(direct, 0);
  EXPECT_THAT(other->shots, ElementsAre(1));
}

TEST_F(InvokeTest, RunsWhileDisabledAndEndsWithTheBehaviour) {
  // Keeps the cannon's memory alive, so that shots can still be read after the object is
  // destroyed.
  Ref<Cannon> keep(cannon);
  cannon->setEnabled(false);
  cannon->InvokeRepeating("Fire", 0.0f, 0.1f);
  Runtime::RunFrames(2, 0.1f);
  EXPECT_THAT(cannon->shots, ElementsAre(1, 2));
  Object::Destroy(cannon->gameObject());
  Runtime::RunFrames(2, 0.1f);
  EXPECT_THAT(cannon->shots, ElementsAre(1, 2, 3));  // destroyed at the end of frame 3
}

TEST_F(InvokeTest, UnknownMethodsLogAWarning) {
  Debug::Capture capture;
  cannon->Invoke("Reload", 0.0f);
  Runtime::Tick(0.1f);
  EXPECT_TRUE(capture.Contains("Cannon.Reload", LogType::Warning));
}

TEST_F(InvokeTest, CallsRunAfterLateUpdateInDueOrder) {
  Recorder* recorder = cannon->gameObject()->AddComponent<Recorder>(&journal, "r");
  // Added in reverse order, and both fall due within the single 0.1 s frame: the order comes from
  // the due times, 0.01 before 0.05.
  recorder->Invoke([this] { journal.Add("later"); }, 0.05f);
  recorder->Invoke([this] { journal.Add("sooner"); }, 0.01f);
  // Drops the lines that AddComponent produced; the long fixed step then keeps FixedUpdate out.
  journal.Clear();
  Time::setFixedDeltaTime(1.0f);
  Runtime::Tick(0.1f);
  EXPECT_THAT(journal.Take(), ElementsAre("r.Start", "r.Update", "r.LateUpdate", "sooner", "later"));
}

}  // namespace
}  // namespace engine::test
