/*
 * Runs Lua scripts against the input, clipboard and preference bindings and checks what the
 * scripts see. Input events are queued from C++ and read by a script after Frame has begun the
 * next input frame, and a failed assert inside the script makes RunLua fail the test. Input,
 * Clipboard and Prefs are reached through static calls, so their state does not belong to the
 * LuaState and has to be reset or closed around each test. The preference tests keep their
 * database in a folder that is emptied before a test and removed after it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/input/Clipboard.h"
#include "engine/input/Input.h"
#include "engine/io/Prefs.h"
#include "engine/lua/InputPrefsTypes.h"
#include "tests/engine/lua/LuaTestTypes.h"
#include "tests/support/TestFolder.h"

namespace engine::luatest {
namespace {

class LuaInput : public ::testing::Test {
 protected:
  void SetUp() override {
    // The input types are registered before MakeState runs, because MakeState seals the global
    // registry on its first call and then binds it to the new state.
    EnsureInputPrefsTypesRegistered();
    Input::Reset();
    Input::SetErrorHandler([](std::string_view) {});
    state_ = MakeState();
  }
  void TearDown() override {
    Input::SetErrorHandler(nullptr);
    Input::Reset();
  }
  // The time comes from the frame counter and not from a clock, so runs are repeatable: with
  // frame() at 0 it passes 1/60 of a second, with frame() at 59 it passes 1.0.
  static void Frame() { Input::BeginFrame(static_cast<double>(Input::frame() + 1) / 60.0); }

  std::unique_ptr<LuaState> state_;
};

TEST_F(LuaInput, KeysByCodeNumberAndNameWithDownAndUpFrames) {
  Input::QueueKeyDown(KeyCode::A);
  Frame();
  // The one pressed key is found as KeyCode.A, as the number 97 and as the name "a". An unknown
  // key name just answers false, while a boolean fits no form of the method and raises an error.
  EXPECT_TRUE(RunLua(*state_, R"(
    local Input, KeyCode = Engine.Input, Engine.KeyCode
    assert(Input.GetKey(KeyCode.A) and Input.GetKeyDown(KeyCode.A) and not Input.GetKeyUp(KeyCode.A))
    assert(Input.GetKey(97), "an integral number is a key code")
    assert(Input.GetKey("a") and Input.GetKeyDown("a"))
    assert(not Input.GetKey(KeyCode.B) and not Input.GetKey("nosuchkey"))
    assert(Input.anyKey and Input.anyKeyDown)
    assert(KeyCode.UpArrow:ToInt() == 288 and KeyCode.F12:ToInt() == 315 and KeyCode.Mouse6:ToInt() == 342)
    local ok, err = pcall(Input.GetKey, true)
    assert(not ok and err == "invalid arguments to method: Engine.Input.GetKey", err)
  )"));
  // No event is queued for this frame, so the key still counts as held but its down edge is over.
  Frame();
  EXPECT_TRUE(RunLua(*state_, R"(
    assert(Engine.Input.GetKey(Engine.KeyCode.A) and not Engine.Input.GetKeyDown("a"), "down lasts one frame")
  )"));
  Input::QueueKeyUp(KeyCode::A);
  Frame();
  EXPECT_TRUE(RunLua(*state_, R"(
    assert(not Engine.Input.GetKey("a") and Engine.Input.GetKeyUp(Engine.KeyCode.A))
  )"));
}

TEST_F(LuaInput, MouseButtonsPositionScrollAndAxes) {
  // All four events are queued before a single Frame, so the script below sees them together in
  // the same frame.
  Input::QueuePointerMove(Vector2(30, 40));
  Input::QueueMouseButtonDown(1);
  Input::QueueScroll(Vector2(0, 2));
  Input::QueueKeyDown(KeyCode::RightArrow);
  Frame();
  // The 2D pointer position reaches Lua with a z of 0. A button index of 0.5 is not integral, so
  // it is refused with an error and not rounded to a button.
  EXPECT_TRUE(RunLua(*state_, R"(
    local Input = Engine.Input
    assert(Input.GetMouseButton(1) and Input.GetMouseButtonDown(1) and not Input.GetMouseButton(0))
    local p = Input.mousePosition
    assert(p.x == 30 and p.y == 40 and p.z == 0, tostring(p))
    assert(Input.mouseScrollDelta.y == 2)
    assert(Input.GetAxisRaw("Horizontal") == 1 and Input.GetAxis("Vertical") == 0)
    assert(Input.GetKey(Engine.KeyCode.RightArrow))
    local ok, err = pcall(Input.GetMouseButton, 0.5)
    assert(not ok and err == "invalid arguments to method: Engine.Input.GetMouseButton", err)
  )"));
}

TEST_F(LuaInput, ClipboardTextThroughGUIUtility) {
  Clipboard::setText("from the host");
  // The script first reads what the host set, then writes a text of its own, so both directions
  // are covered by one property.
  EXPECT_TRUE(RunLua(*state_, R"(
    local GUIUtility = Engine.GUIUtility
    assert(GUIUtility.systemCopyBuffer == "from the host", GUIUtility.systemCopyBuffer)
    GUIUtility.systemCopyBuffer = string.format("%.2f;%d;%.2f", 1.5, 0, -2.25)
  )"));
  EXPECT_EQ(Clipboard::text(), "1.50;0;-2.25");
  // The fixture resets Input only, so the clipboard text has to be cleared here or it would carry
  // over into later tests.
  Clipboard::Reset();
}

TEST_F(LuaInput, TouchesAreSnapshotsWithPhases) {
  Input::QueueTouchBegin(7, Vector2(10, 20));
  Frame();
  // GetTouch takes an index from 0, not the finger id 7. The variable began is a global on
  // purpose: the second script runs as its own chunk and could not see a local of this one.
  EXPECT_TRUE(RunLua(*state_, R"(
    local Input = Engine.Input
    assert(Input.touchCount == 1)
    began = Input.GetTouch(0)
    assert(began.fingerId == 7 and began.position.x == 10 and began.position.y == 20)
    assert(began.phase == Engine.TouchPhase.Began and began.type == Engine.TouchType.Direct)
    local ok, err = pcall(function() began.fingerId = 3 end)
    assert(not ok and err == "Engine.Touch.fingerId is read-only", err)
    Input.multiTouchEnabled = false
    assert(Input.multiTouchEnabled == false)
    Input.multiTouchEnabled = true
  )"));
  // Moving from x 10 to x 15 gives the deltaPosition.x of 5 checked below, while the touch kept in
  // began must still report its old phase.
  Input::QueueTouchMove(7, Vector2(15, 20));
  Frame();
  EXPECT_TRUE(RunLua(*state_, R"(
    local moved = Engine.Input.GetTouch(0)
    assert(moved.phase == Engine.TouchPhase.Moved and moved.deltaPosition.x == 5)
    assert(began.phase == Engine.TouchPhase.Began, "an earlier touch does not change")
  )"));
}

class LuaPrefs : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureInputPrefsTypesRegistered();
    folder_ = corvane::test::TestFolder("lua-prefs");
    // Clears whatever an interrupted earlier run left behind, since the deletion in TearDown would
    // not have happened then.
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    // A fatal failure here skips the test body, so no script runs without an open database.
    ASSERT_TRUE(Prefs::Open(folder_ / "prefs.db"));
    state_ = MakeState();
  }
  void TearDown() override {
    // The database is closed before its folder is deleted, so the file is not removed while still
    // in use.
    Prefs::Close();
    std::filesystem::remove_all(folder_);
  }

  std::filesystem::path folder_;
  std::unique_ptr<LuaState> state_;
};

TEST_F(LuaPrefs, TypedValuesDefaultsAndDeletion) {
  // A missing key gives 0 or the empty string unless the caller passes a default. SetInt refuses
  // 1.5 with an error and does not cut it down to 1.
  EXPECT_TRUE(RunLua(*state_, R"(
    local P = Engine.PlayerPrefs
    assert(P.GetInt("missing") == 0 and P.GetInt("missing", 5) == 5)
    assert(P.GetString("missing") == "" and P.GetString("missing", "x") == "x")
    P.SetInt("level", 3)
    P.SetFloat("volume", 0.5)
    P.SetString("name", "ada")
    assert(P.GetInt("level") == 3 and P.GetFloat("volume") == 0.5 and P.GetString("name") == "ada")
    assert(P.GetString("level", "d") == "d", "reading as another type gives the default")
    assert(P.HasKey("level") and not P.HasKey("missing"))
    P.DeleteKey("level")
    assert(not P.HasKey("level") and P.GetInt("level", -1) == -1)
    local ok, err = pcall(P.SetInt, "level", 1.5)
    assert(not ok and err == "invalid arguments to method: Engine.PlayerPrefs.SetInt", err)
    assert(P.Save())
    P.DeleteAll()
    assert(not P.HasKey("name") and not P.HasKey("volume"))
  )"));
}

TEST_F(LuaPrefs, SavedValuesSurviveReopening) {
  ASSERT_TRUE(RunLua(*state_, R"(
    Engine.PlayerPrefs.SetString("token", "abc")
    assert(Engine.PlayerPrefs.Save())
  )"));
  // Closing and opening the same file makes the final read depend on what was stored there, not on
  // values held by the earlier session.
  Prefs::Close();
  ASSERT_TRUE(Prefs::Open(folder_ / "prefs.db"));
  EXPECT_EQ(Prefs::GetString("token"), "abc");
}

}  // namespace
}  // namespace engine::luatest
