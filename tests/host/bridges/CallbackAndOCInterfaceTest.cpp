/*
 * Drives two script bridges from Lua and checks what comes back. The tween half installs one Lua
 * function, attaches ids to tween events or sequence points, then runs 0.05 s frames and reads the
 * order in which the ids arrived. The OCInterface half runs no frames: it checks the answers given
 * without a native side, then raises events from C++ and reads what the recorded Lua functions
 * heard. Both halves leave their results in Lua globals, so a later chunk in the same test can
 * assert on them.
 */
#include <gtest/gtest.h>

#include "engine/core/LogType.h"
#include "engine/core/Transform.h"
#include "tests/host/bridges/BridgeFixture.h"

namespace Corvane::test {
namespace {

using engine::LogType;

class TweenCallbacks : public BridgeTest {
 protected:
  void SetUp() override {
    BridgeTest::SetUp();
    engine::GameObject* mover = engine::GameObject::Create("mover");
    // lua_setglobal pops the pushed value, so the Lua stack ends as it began.
    lua_->Push(engine::Value(static_cast<engine::Object*>(mover->transform())));
    lua_setglobal(lua_->L(), "mover");
    // Every id lands in `fired` in arrival order. Tests check either exact positions or, through
    // has(), mere presence.
    ASSERT_TRUE(Lua(R"(
      CI = Core.Utils.CallbackInterface
      V = Engine.Vector3
      fired = {}
      CI.SetTweenCall(function(id) fired[#fired + 1] = id end)
      function has(id) for _, f in ipairs(fired) do if f == id then return true end end return false end
    )"));
  }
};

// The ids sit in a Lua array, so each one's index is its event type: "complete" is 1, "play" is 3,
// "update" is 8.
TEST_F(TweenCallbacks, EachEventTypeReachesTheFunctionWithItsIdAndNineAttachesNothing) {
  ASSERT_TRUE(Lua(R"(
    t = Engine.Tweens.Move(mover, V(1, 0, 0), 0.2)
    for type, id in pairs({"complete", "kill", "play", "pause", "rewind", "start", "step", "update"}) do
      CI.Tween_Tweener_On(type, t, id)
    end
    CI.Tween_Tweener_On(9, t, "nine")
    CI.Tween_Tweener_On(0, t, "zero")
    held = Engine.Tweens.Move(mover, V(0, 2, 0), 5)
    CI.Tween_Tweener_On(3, held, "held play")
    CI.Tween_Tweener_On(4, held, "held pause")
    CI.Tween_Tweener_On(5, held, "held rewind")
    CI.Tween_Tweener_On(9, held, "held nine")
  )"));
  // Two frames make 0.1 s, half of the 0.2 s move, so `t` has begun but not completed, and the 5 s
  // tween is still there to pause and rewind.
  Frames(2);
  ASSERT_TRUE(Lua(R"(
    assert(fired[1] == "start" and fired[2] == "play" and fired[3] == "update", table.concat(fired, ","))
    held:Pause(); held:Play(); held:Rewind()
    assert(has("held pause") and has("held play") and has("held rewind"))
  )"));
  // Now 0.4 s in total, past the end of `t`. Its last three ids must be step, complete and kill,
  // in that order.
  Frames(6);
  EXPECT_TRUE(Lua(R"(
    local n = #fired
    assert(fired[n - 2] == "step" and fired[n - 1] == "complete" and fired[n] == "kill", table.concat(fired, ","))
    assert(not has("nine") and not has("zero") and not has("held nine"))
  )"));
}

// The 0.1 s move ends within the 0.2 s of frames, so "done" fires exactly once if type 9 left it
// attached.
TEST_F(TweenCallbacks, TypeNineDoesNotReplaceAnEarlierCallback) {
  ASSERT_TRUE(Lua(R"(
    t = Engine.Tweens.Move(mover, V(1, 0, 0), 0.1)
    CI.Tween_Tweener_On(1, t, "done")
    CI.Tween_Tweener_On(9, t, "nine")
  )"));
  Frames(4);
  EXPECT_TRUE(Lua("assert(#fired == 1 and fired[1] == 'done', table.concat(fired, ','))"));
}

// The points lie at 0, 0.1 and 0.2 s, the last one after the interval, and six frames cover 0.3 s.
TEST_F(TweenCallbacks, SequenceCallbackPointsFireInOrderAndWithoutAFunctionNothingHappens) {
  ASSERT_TRUE(Lua(R"(
    s = Engine.Tweens.Sequence()
    CI.Tween_Seq_AppendCallback(s, "at start")
    s:Append(Engine.Tweens.Move(mover, V(1, 0, 0), 0.1))
    CI.Tween_Seq_AppendCallback(s, "after move")
    s:AppendInterval(0.1)
    CI.Tween_Seq_AppendCallback(s, "at end")
  )"));
  Frames(6);
  EXPECT_TRUE(Lua("assert(table.concat(fired, ',') == 'at start,after move,at end', table.concat(fired, ','))"));
  // Opened only now, so the error count covers just the sequence that runs with no function set.
  engine::Debug::Capture capture;
  ASSERT_TRUE(Lua(R"(
    CI.SetTweenCall(nil)
    local s2 = Engine.Tweens.Sequence()
    CI.Tween_Seq_AppendCallback(s2, "unheard")
  )"));
  Frames(2);
  EXPECT_EQ(capture.Count(LogType::Error), 0);
  EXPECT_TRUE(Lua("assert(#fired == 3)"));
}

using IOSBridge = BridgeTest;

TEST_F(IOSBridge, OperationsAnswerTheirDefaultsWithoutTheNativeSide) {
  // Must exist before the Lua chunk, because init() logs its line there.
  engine::Debug::Capture capture;
  EXPECT_TRUE(Lua(R"(
    local OC = OCInterface
    OC.init()
    assert(OC.getOritation() == 3)
    for _, name in ipairs({"getAppVer", "getOs", "getIDFV", "getMobileModel", "getSysVer", "getCarrier",
                           "getNetworktype", "getChannelId"}) do
      assert(OC[name]() == "", name)
    end
    assert(OC.getIsWeChatInstall() == false and OC.isXXSDKInited() == false)
    assert(OC.joinQQGroup("123", "key") == false)
    assert(OC.initOC() == nil and OC.chooseImage(true) == nil and OC.xxsetRoleInfo("{}") == nil)
    OC.jumpToAppStoreUpdate("https://store.example/app"); OC.crash(); OC.xxlogin(); OC.xxlogout()
    for _, name in ipairs({"xxShareImageToVX", "xxShareweChatContent"}) do
      local ok, err = pcall(OC[name], "{}")
      assert(not ok and err:find("missing native method " .. name), err)
    end
  )"));
  EXPECT_TRUE(capture.Contains("OCInterface init!", LogType::Log));
}

// Registering logs checkRecordEvent plus the key. Triggering logs checkTriggerEvent plus the key,
// but only when a function is recorded for it.
TEST_F(IOSBridge, RecordedCallbacksHearTheirEventUntilReplaced) {
  engine::Debug::Capture capture;
  ASSERT_TRUE(Lua(R"(
    heard = {}
    OCInterface.registerOriWrap(function(p) heard[#heard + 1] = "ori " .. p end)
    OCInterface.chooseImageWrap(true, function(p) heard[#heard + 1] = "img " .. p end)
    OCInterface.xxloginWrap(function(p) heard[#heard + 1] = "login " .. p end)
  )"));
  EXPECT_TRUE(capture.Contains("checkRecordEventori", LogType::Log));
  EXPECT_TRUE(capture.Contains("chooseImageWrap", LogType::Log));
  EXPECT_TRUE(capture.Contains("checkRecordEventchooseImg", LogType::Log));
  // Two triggers in a row show that a recorded function stays in place after it is called.
  OCInterface::TriggerEvent(OCEventKey::ori, "landscape");
  OCInterface::TriggerEvent(OCEventKey::ori, "portrait");
  OCInterface::TriggerEvent(OCEventKey::chooseImg, "/tmp/a.png");
  OCInterface::TriggerEvent(OCEventKey::share, "nobody");  // nothing recorded: nothing happens
  EXPECT_TRUE(capture.Contains("checkTriggerEventori", LogType::Log));
  EXPECT_FALSE(capture.Contains("checkTriggerEventshare"));
  // Replaces the first login function before any login event, so only "login2 ok" may be heard.
  ASSERT_TRUE(Lua("OCInterface.xxloginWrap(function(p) heard[#heard + 1] = 'login2 ' .. p end)"));
  OCInterface::TriggerEvent(OCEventKey::xxlogin, "ok");
  EXPECT_TRUE(Lua(R"(
    assert(table.concat(heard, ",") == "ori landscape,ori portrait,img /tmp/a.png,login2 ok", table.concat(heard, ","))
  )"));
}

}  // namespace
}  // namespace Corvane::test
