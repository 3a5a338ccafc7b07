/*
 * Checks how queued touch events become per-frame touch states, and how a finger can stand in for
 * the mouse. A touch shows Began for one frame, then Moved or Stationary, and stays for one last
 * frame as Ended or Canceled before it leaves the list. Tests queue events, call Frame() and read
 * the result, so the number of frames between events is part of what they check.
 */
#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "tests/engine/input/InputFixture.h"

namespace engine {
namespace {

using InputTouchTest = testing::InputFixture;

TEST_F(InputTouchTest, PhasesAdvanceFrameByFrame) {
  Input::QueueTouchBegin(5, {10.0f, 10.0f});
  Frame();
  ASSERT_EQ(Input::touchCount(), 1);
  Touch touch = Input::GetTouch(0);
  EXPECT_EQ(touch.fingerId, 5);
  EXPECT_EQ(touch.phase, TouchPhase::Began);
  EXPECT_EQ(touch.tapCount, 1);
  EXPECT_EQ(touch.deltaPosition.x, 0.0f);
  EXPECT_TRUE(Input::touchSupported());

  Frame();
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary) << "began last frame, did not move";

  Input::QueueTouchMove(5, {13.0f, 11.0f});
  // Only the last position counts, but the delta covers both moves: x goes from 10 to 15 and y
  // from 10 to 12.
  Input::QueueTouchMove(5, {15.0f, 12.0f});
  Frame();
  touch = Input::GetTouch(0);
  EXPECT_EQ(touch.phase, TouchPhase::Moved);
  EXPECT_EQ(touch.position.x, 15.0f);
  EXPECT_EQ(touch.deltaPosition.x, 5.0f) << "moves of one frame add up";
  EXPECT_EQ(touch.deltaPosition.y, 2.0f);
  EXPECT_NEAR(touch.deltaTime, 2.0 / 60.0, 1e-6) << "since the touch began, two frames back";

  Frame();
  touch = Input::GetTouch(0);
  EXPECT_EQ(touch.phase, TouchPhase::Stationary);
  EXPECT_EQ(touch.deltaPosition.x, 0.0f);

  Input::QueueTouchEnd(5, {15.0f, 12.0f});
  Frame();
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);

  // The Ended touch had its one frame for readers to see it, so the list is empty now.
  Frame();
  EXPECT_EQ(Input::touchCount(), 0) << "ended touches leave the frame after Ended";
  EXPECT_TRUE(Errors().empty());
  // The result is ignored; the call is made for the error it reports.
  Input::GetTouch(0);
  EXPECT_EQ(Errors().size(), 1u) << "out-of-range index is reported";
}

// All three events arrive in one frame, but a touch has only one phase at a time. The end is
// therefore held back until the next frame, so code that polls once per frame sees both Began and
// Ended. The simulated mouse button follows the same two frames.
TEST_F(InputTouchTest, TapWithinOneFrameIsSeenBeganThenEnded) {
  Input::QueueTouchBegin(1, {50.0f, 60.0f});
  Input::QueueTouchMove(1, {52.0f, 60.0f});
  Input::QueueTouchEnd(1, {52.0f, 61.0f});
  Frame();
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
  EXPECT_TRUE(Input::GetMouseButtonDown(0));

  Frame();
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
  EXPECT_EQ(Input::GetTouch(0).position.y, 61.0f);
  EXPECT_TRUE(Input::GetMouseButtonUp(0));

  Frame();
  EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputTouchTest, SeveralFingersAndCancel) {
  Input::QueueTouchBegin(1, {0.0f, 0.0f});
  Input::QueueTouchBegin(2, {100.0f, 0.0f}, TouchType::Stylus);
  Frame();
  ASSERT_EQ(Input::touchCount(), 2);
  // Touches are listed in the order in which they began.
  EXPECT_EQ(Input::GetTouch(1).fingerId, 2);
  EXPECT_EQ(Input::GetTouch(1).type, TouchType::Stylus);

  Input::QueueTouchCancel(1, {0.0f, 0.0f});
  Input::QueueTouchMove(2, {101.0f, 0.0f});
  Frame();
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Canceled);
  EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Moved);
  Frame();
  // Once the canceled touch is gone, finger 2 moves from index 1 to index 0. Code that follows a
  // finger across frames must compare fingerId, not the index.
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).fingerId, 2);

  // A move without a begin is dropped and does not create a touch.
  Input::QueueTouchMove(9, {1.0f, 1.0f});  // a finger nobody knows
  Frame();
  EXPECT_EQ(Input::touchCount(), 1);
}

TEST_F(InputTouchTest, SingleTouchModeIgnoresFurtherFingers) {
  Input::setMultiTouchEnabled(false);
  Input::QueueTouchBegin(1, {0.0f, 0.0f});
  Input::QueueTouchBegin(2, {10.0f, 0.0f});
  // The second finger's begin was ignored, so its move has no touch to act on either.
  Input::QueueTouchMove(2, {11.0f, 0.0f});
  Frame();
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).fingerId, 1);
}

TEST_F(InputTouchTest, FirstFingerDrivesTheMouseWhenSimulating) {
  // The test relies on simulation being on by default.
  ASSERT_TRUE(Input::simulateMouseWithTouches());
  Input::QueueTouchBegin(3, {100.0f, 200.0f});
  Frame();
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  EXPECT_EQ(Input::mousePosition().x, 100.0f);
  EXPECT_EQ(Input::mousePosition().y, 200.0f);
  EXPECT_FALSE(Input::mousePresent()) << "a finger is not a mouse";

  // The finger that pressed the button keeps control of the mouse until it lifts; the second one
  // neither moves the pointer nor presses again.
  Input::QueueTouchBegin(4, {500.0f, 500.0f});  // second finger: no effect on the mouse
  Input::QueueTouchMove(3, {110.0f, 190.0f});
  Frame();
  EXPECT_TRUE(Input::GetMouseButton(0));
  EXPECT_FALSE(Input::GetMouseButtonDown(0));
  EXPECT_EQ(Input::mousePosition().x, 110.0f);

  Input::QueueTouchEnd(4, {500.0f, 500.0f});
  Frame();
  EXPECT_TRUE(Input::GetMouseButton(0)) << "only the driving finger releases the button";

  // The end event also carries a position, and the pointer follows it in the frame in which the
  // button goes up.
  Input::QueueTouchEnd(3, {120.0f, 180.0f});
  Frame();
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  EXPECT_EQ(Input::mousePosition().x, 120.0f);
}

TEST_F(InputTouchTest, NoMouseFromTouchesWhenSimulationIsOff) {
  Input::setSimulateMouseWithTouches(false);
  Input::QueueTouchBegin(3, {100.0f, 200.0f});
  Frame();
  // Only the mouse side is switched off; the touch itself is still reported.
  EXPECT_EQ(Input::touchCount(), 1);
  EXPECT_FALSE(Input::GetMouseButton(0));
  EXPECT_EQ(Input::mousePosition().x, 0.0f);
}

TEST_F(InputTouchTest, QuickTapsNearbyCountUp) {
  // Each tap: begin at t, end one frame later.
  auto tap = [](double time, float x) {
    Input::QueueTouchBegin(0, {x, 0.0f});
    Input::BeginFrame(time);
    const int count = Input::GetTouch(0).tapCount;
    Input::QueueTouchEnd(0, {x, 0.0f});
    Input::BeginFrame(time + 0.02);
    Input::BeginFrame(time + 0.04);
    return count;
  };
  EXPECT_EQ(tap(1.0, 10.0f), 1);
  EXPECT_EQ(tap(1.2, 15.0f), 2);
  EXPECT_EQ(tap(1.4, 12.0f), 3);
  // The time gap is as short as before, but the tap lands 188 units from the last one, so counting
  // starts again at 1.
  EXPECT_EQ(tap(1.6, 200.0f), 1) << "too far from the last tap";
  // Same spot, but about 1.4 seconds after the previous tap.
  EXPECT_EQ(tap(3.0, 200.0f), 1) << "too late after the last tap";
}

}  // namespace
}  // namespace engine
