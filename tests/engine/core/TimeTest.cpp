/*
 * Checks the engine clocks by running whole frames through Runtime::RunFrames and reading Time
 * afterwards. Scaled, unscaled and fixed time are checked separately, because time scale and the
 * frame cap affect them differently. Counter is a component whose callbacks show how many fixed
 * steps and updates the frames caused.
 */
#include <gmock/gmock.h>

#include "tests/engine/core/CoreTest.h"

namespace engine::test {
namespace {

class Counter : public Behaviour {
  ENGINE_OBJECT(Counter, Behaviour)

 public:
  int fixed = 0, updates = 0;
  float lastFixedDelta = 0;
  void FixedUpdate() override {
    ++fixed;
    // During a fixed step deltaTime() gives the fixed step length, not the frame's delta.
    lastFixedDelta = Time::deltaTime();
    EXPECT_TRUE(Time::inFixedTimeStep());
  }
  void Update() override {
    ++updates;
    EXPECT_FALSE(Time::inFixedTimeStep());
  }
};

class TimeTest : public CoreTest {};

TEST_F(TimeTest, ClocksAdvanceByTheScaledCappedDelta) {
  struct Case {
    float timeScale;
    float dt;
    float expectedDelta;
  };
  const Case cases[] = {
      {1.0f, 0.1f, 0.1f},
      {0.5f, 0.1f, 0.05f},
      {1.0f, 1.0f, 1.0f / 3.0f},  // maximumDeltaTime caps a long frame
      {0.0f, 0.1f, 0.0f},
  };
  for (const Case& c : cases) {
    // The totals below hold only if clocks and frame count start from zero in each case.
    Runtime::Shutdown();
    Time::setTimeScale(c.timeScale);
    Runtime::RunFrames(2, c.dt);
    EXPECT_FLOAT_EQ(Time::deltaTime(), c.expectedDelta) << c.timeScale << " " << c.dt;
    EXPECT_FLOAT_EQ(Time::time(), 2 * c.expectedDelta);
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), c.dt);
    EXPECT_FLOAT_EQ(Time::unscaledTime(), 2 * c.dt);
    EXPECT_EQ(Time::frameCount(), 2);
  }
}

TEST_F(TimeTest, FixedStepsFollowScaledTimeAndStopWhenPaused) {
  Counter* counter = GameObject::Create("c")->AddComponent<Counter>();
  EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.02f);
  // 5 frames of 0.1 s make 0.5 s, which holds 25 steps of 0.02 s.
  Runtime::RunFrames(5, 0.1f);
  EXPECT_EQ(counter->fixed, 25);
  EXPECT_FLOAT_EQ(counter->lastFixedDelta, 0.02f);
  EXPECT_NEAR(Time::fixedTime(), 0.5f, 1e-5f);

  Time::setTimeScale(0.0f);
  Runtime::RunFrames(5, 0.1f);
  EXPECT_EQ(counter->fixed, 25);
  EXPECT_EQ(counter->updates, 10);  // Update goes on while paused
  EXPECT_NEAR(Time::time(), 0.5f, 1e-5f);
  EXPECT_NEAR(Time::unscaledTime(), 1.0f, 1e-5f);
}

TEST_F(TimeTest, BadSettingsAreRefused) {
  Debug::Capture capture;
  Time::setTimeScale(-1.0f);
  Time::setFixedDeltaTime(0.0f);
  Time::setMaximumDeltaTime(-0.5f);
  EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
  EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.02f);
  EXPECT_FLOAT_EQ(Time::maximumDeltaTime(), 1.0f / 3.0f);
  // Each refused setter logs one error and leaves the old value in place.
  EXPECT_EQ(capture.Count(LogType::Error), 3);
}

}  // namespace
}  // namespace engine::test
