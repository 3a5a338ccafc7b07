/*
 * Checks keys, mouse, axes and text input. Queue calls only store events; the fixture's Frame()
 * starts a new input frame, which applies them and makes them visible to the Get calls. Held state
 * lasts across frames, while edges, scroll and text belong to a single frame, so many tests run an
 * extra Frame() to see them vanish. Error messages go to the fixture's Errors() list, which tests
 * read to tell a plain false from a refused request.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <initializer_list>
#include <string>
#include <thread>

#include "engine/input/Input.h"
#include "tests/engine/input/InputFixture.h"

namespace engine {
namespace {

using InputKeysTest = testing::InputFixture;

TEST_F(InputKeysTest, DownAndUpFlagsLastExactlyOneFrame) {
  Input::QueueKeyDown(KeyCode::Space);
  Frame();
  EXPECT_TRUE(Input::GetKey(KeyCode::Space));
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::Space));
  EXPECT_FALSE(Input::GetKeyUp(KeyCode::Space));
  EXPECT_TRUE(Input::anyKey());
  EXPECT_TRUE(Input::anyKeyDown());

  // A down event for a key that is already held is not a new edge, so GetKeyDown stays false.
  Input::QueueKeyDown(KeyCode::Space);  // auto-repeat while held
  Frame();
  EXPECT_TRUE(Input::GetKey(KeyCode::Space));
  EXPECT_FALSE(Input::GetKeyDown(KeyCode::Space));
  EXPECT_FALSE(Input::anyKeyDown());

  Input::QueueKeyUp(KeyCode::Space);
  Frame();
  EXPECT_FALSE(Input::GetKey(KeyCode::Space));
  EXPECT_TRUE(Input::GetKeyUp(KeyCode::Space));
  EXPECT_FALSE(Input::anyKey());

  Frame();
  EXPECT_FALSE(Input::GetKeyUp(KeyCode::Space));
  EXPECT_FALSE(Input::GetKey(KeyCode::A)) << "other keys untouched";
}

// Edges are kept apart from the held state: a tap shorter than a frame reports both down and up,
// even though the key is no longer held when the frame is read.
TEST_F(InputKeysTest, PressAndReleaseInOneFrameShowsBothEdges) {
  Input::QueueKeyDown(KeyCode::Return);
  Input::QueueKeyUp(KeyCode::Return);
  Frame();
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::Return));
  EXPECT_TRUE(Input::GetKeyUp(KeyCode::Return));
  EXPECT_FALSE(Input::GetKey(KeyCode::Return));

  // An up edge needs a held key, so this release has no effect.
  Input::QueueKeyUp(KeyCode::Escape);  // release without press
  Frame();
  EXPECT_FALSE(Input::GetKeyUp(KeyCode::Escape));
}

TEST_F(InputKeysTest, KeyNamesMatchTheirCodes) {
  const std::pair<const char*, KeyCode> names[] = {
      {"up", KeyCode::UpArrow},          {"down", KeyCode::DownArrow},
      {"left", KeyCode::LeftArrow},      {"right", KeyCode::RightArrow},
      {"[0]", KeyCode::Keypad0},         {"[7]", KeyCode::Keypad7},
      {"[9]", KeyCode::Keypad9},         {"[.]", KeyCode::KeypadPeriod},
      {"enter", KeyCode::KeypadEnter},   {"0", KeyCode::Alpha0},
      {"9", KeyCode::Alpha9},            {"a", KeyCode::A},
      {"z", KeyCode::Z},                 {"space", KeyCode::Space},
      {"left shift", KeyCode::LeftShift}, {"right shift", KeyCode::RightShift},
      {"left ctrl", KeyCode::LeftControl}, {"right alt", KeyCode::RightAlt},
      {"return", KeyCode::Return},       {"escape", KeyCode::Escape},
      {"backspace", KeyCode::Backspace}, {"page down", KeyCode::PageDown},
      {"f1", KeyCode::F1},               {"f12", KeyCode::F12},
      {"mouse 0", KeyCode::Mouse0},
  };
  for (const auto& [name, code] : names) {
    SCOPED_TRACE(name);
    // Only the key of this row may be down, or a name that resolves to an earlier row's key would
    // pass as well.
    Input::Reset();
    Input::QueueKeyDown(code);
    Frame();
    EXPECT_TRUE(Input::GetKey(name));
    EXPECT_TRUE(Input::GetKeyDown(name));
    // The lookup has to work in both directions, from name to code and from code back to the same
    // spelling.
    EXPECT_EQ(KeyCodeFromName(name), code);
    EXPECT_EQ(KeyCodeName(code), name);
  }
  // Neighbouring codes must not alias: "[1]" is not "[0]", "1" is not "[1]".
  Input::Reset();
  Input::QueueKeyDown(KeyCode::Keypad1);
  Frame();
  EXPECT_FALSE(Input::GetKey("1"));
  EXPECT_FALSE(Input::GetKey("[0]"));
  EXPECT_TRUE(Errors().empty());
}

TEST_F(InputKeysTest, UnknownKeyNameIsAnErrorAndFalse) {
  // The up arrow is held so that a lookup loose enough to accept "Up" or "uparrow" would return
  // true and fail the test. The known spelling is "up", in lower case.
  Input::QueueKeyDown(KeyCode::UpArrow);
  Frame();
  for (const char* name : {"Up", "uparrow", "keypad0", "", "[10]"}) {
    Errors().clear();
    EXPECT_FALSE(Input::GetKey(name)) << name;
    ASSERT_EQ(Errors().size(), 1u) << name;
    // The message must quote the rejected name, so that a script author can find it.
    EXPECT_NE(Errors()[0].find(std::string("\"") + name + "\""), std::string::npos) << Errors()[0];
  }
}

TEST_F(InputKeysTest, MouseButtonsPositionAndScroll) {
  EXPECT_FALSE(Input::mousePresent());
  Input::QueuePointerMove({120.0f, 45.0f});
  Input::QueueMouseButtonDown(1);
  // Scroll events within one frame add up: 1 + 2 = 3.
  Input::QueueScroll({0.0f, 1.0f});
  Input::QueueScroll({0.0f, 2.0f});
  Frame();
  EXPECT_TRUE(Input::mousePresent());
  EXPECT_TRUE(Input::GetMouseButtonDown(1));
  EXPECT_TRUE(Input::GetMouseButton(1));
  // Mouse buttons are also key codes, so both ways of asking must agree.
  EXPECT_TRUE(Input::GetKey(KeyCode::Mouse1));
  EXPECT_FALSE(Input::GetMouseButton(0));
  EXPECT_EQ(Input::mousePosition().x, 120.0f);
  EXPECT_EQ(Input::mousePosition().y, 45.0f);
  EXPECT_EQ(Input::mousePosition().z, 0.0f);
  EXPECT_EQ(Input::mouseScrollDelta().y, 3.0f);
  // The axis gives the pointer's movement in this frame, here from 0 to 120. It falls back to 0 in
  // the next frame, although the position stays.
  EXPECT_EQ(Input::GetAxis("Mouse X"), 120.0f);

  Input::QueueMouseButtonUp(1);
  Frame();
  EXPECT_TRUE(Input::GetMouseButtonUp(1));
  EXPECT_FALSE(Input::GetMouseButton(1));
  EXPECT_EQ(Input::mouseScrollDelta().y, 0.0f) << "scroll is per frame";
  EXPECT_EQ(Input::GetAxis("Mouse X"), 0.0f);
  EXPECT_EQ(Input::mousePosition().x, 120.0f) << "position stays";

  // A button number out of range gives false and one error per call.
  EXPECT_FALSE(Input::GetMouseButton(7));
  EXPECT_FALSE(Input::GetMouseButtonDown(-1));
  EXPECT_EQ(Errors().size(), 2u);
}

TEST_F(InputKeysTest, AxesFromArrowsAndWasd) {
  struct Case {
    std::initializer_list<KeyCode> held;
    float horizontal;
    float vertical;
  };
  // Opposite directions cancel to 0, and two keys for the same direction still give 1, not 2.
  // Arrows and letters can be mixed, as in A with the right arrow.
  const Case cases[] = {
      {{}, 0, 0},
      {{KeyCode::D}, 1, 0},
      {{KeyCode::LeftArrow}, -1, 0},
      {{KeyCode::A, KeyCode::RightArrow}, 0, 0},
      {{KeyCode::RightArrow, KeyCode::D}, 1, 0},
      {{KeyCode::W}, 0, 1},
      {{KeyCode::DownArrow, KeyCode::A}, -1, -1},
      {{KeyCode::UpArrow, KeyCode::S}, 0, 0},
  };
  for (const Case& c : cases) {
    Input::Reset();
    for (KeyCode key : c.held) Input::QueueKeyDown(key);
    Frame();
    EXPECT_EQ(Input::GetAxisRaw("Horizontal"), c.horizontal);
    EXPECT_EQ(Input::GetAxisRaw("Vertical"), c.vertical);
    // GetAxis reaches the full value in the first frame, just like GetAxisRaw; there is no ramp.
    EXPECT_EQ(Input::GetAxis("Horizontal"), c.horizontal);
  }
  EXPECT_TRUE(Errors().empty());
  // An unknown axis reads as 0 and is reported. The report still arrives after the Reset calls in
  // the loop, so Reset must keep the error handler.
  EXPECT_EQ(Input::GetAxis("Sideways"), 0.0f);
  EXPECT_EQ(Errors().size(), 1u);
}

TEST_F(InputKeysTest, EventsQueuedFromAnotherThreadArriveCompleteAndInOrder) {
  constexpr int kEvents = 3000;
  std::string expected;
  for (int i = 0; i < kEvents; ++i) expected += std::to_string(i) + ",";

  std::atomic<bool> done{false};
  // The thread queues while the main thread runs frames, so events may land before, between or
  // after any of them. Each text must turn up in exactly one frame, whatever the timing.
  std::thread window([&] {
    for (int i = 0; i < kEvents; ++i) Input::QueueText(std::to_string(i) + ",");
    done = true;
  });
  std::string received;
  while (!done.load()) {
    Frame();
    received += Input::inputString();
  }
  window.join();
  // Text queued after the loop's last Frame() is still waiting. Once the thread is joined nothing
  // more can be added, so one more frame collects the rest.
  Frame();
  received += Input::inputString();
  EXPECT_EQ(received, expected);
  Frame();
  EXPECT_EQ(Input::inputString(), "") << "text is per frame";
}

}  // namespace
}  // namespace engine
