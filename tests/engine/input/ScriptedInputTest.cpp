/*
 * Checks a script that feeds input events on chosen frame numbers. Creating a ScriptedInput is
 * enough to connect it: the tests never pass it to Input, and its events appear as Frame() reaches
 * their number. The fixture resets Input before each test, so scripts can count from frame 0.
 */
#include "engine/input/ScriptedInput.h"

#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "tests/engine/input/InputFixture.h"

namespace engine {
namespace {

using ScriptedInputTest = testing::InputFixture;

TEST_F(ScriptedInputTest, TimelinePlaysEventsOnTheirFrames) {
  ScriptedInput script;
  script.At(0).KeyDown(KeyCode::Space);
  script.At(2).KeyUp(KeyCode::Space).PointerMove({30.0f, 40.0f}).ButtonDown(0);
  script.At(3).ButtonUp(0).TouchBegin(1, {5.0f, 5.0f}).Text("hi");
  script.At(4).TouchMove(1, {6.0f, 5.0f});
  script.At(5).TouchEnd(1, {6.0f, 5.0f});
  EXPECT_EQ(script.lastFrame(), 5);
  // Otherwise the touch that begins in frame 3 would also press mouse button 0, in the very frame
  // that expects its release.
  Input::setSimulateMouseWithTouches(false);

  Frame();  // 0
  EXPECT_EQ(Input::frame(), 0);
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::Space));
  Frame();  // 1
  EXPECT_TRUE(Input::GetKey(KeyCode::Space));
  EXPECT_FALSE(Input::GetKeyDown(KeyCode::Space));
  Frame();  // 2
  EXPECT_TRUE(Input::GetKeyUp(KeyCode::Space));
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  EXPECT_EQ(Input::mousePosition().y, 40.0f);
  Frame();  // 3
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  EXPECT_EQ(Input::inputString(), "hi");
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
  Frame();  // 4
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
  Frame();  // 5
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
  Frame();  // 6
  EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(ScriptedInputTest, DirectlyQueuedEventsComeBeforeTheScriptedOnes) {
  ScriptedInput script;
  script.At(0).KeyUp(KeyCode::A);
  // The order decides the outcome: down then up gives both edges and a released key, while up then
  // down would leave the key held with no up edge.
  Input::QueueKeyDown(KeyCode::A);  // queued before the frame starts
  Frame();
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::A));
  EXPECT_TRUE(Input::GetKeyUp(KeyCode::A));
  EXPECT_FALSE(Input::GetKey(KeyCode::A));
}

TEST_F(ScriptedInputTest, StopsFeedingOnceDestroyed) {
  {
    // The inner scope destroys the script between frames 0 and 1, while its event for frame 1 is
    // still pending.
    ScriptedInput script;
    script.At(1).KeyDown(KeyCode::B);
    Frame();  // 0
  }
  Frame();  // 1: the script is gone
  EXPECT_FALSE(Input::GetKey(KeyCode::B));
}

}  // namespace
}  // namespace engine
