/*
 * Drives the tween system from Lua: one script builds a looping path tween and a sequence, the
 * engine runs frames, and a second script checks what happened. Both scripts run in the same Lua
 * state, so what the first one leaves in globals is what the second one examines.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "engine/lua/LuaState.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/tween/TweenPath.h"
#include "engine/tween/TweenTypes.h"
#include "tests/engine/tween/TweenTestSupport.h"

namespace engine::test {
namespace {

// Scripts build and control tweens through module Engine.
class TweenLuaTest : public TweenTest {
 protected:
  // The tween types must be in the registry before it is bound, so that the script can reach them
  // through Engine.
  void SetUp() override {
    TweenTest::SetUp();
    EnsureTweenTypesRegistered();
    lua_.Bind(TypeRegistry::Global());
    lua_.Start();
  }
  // Tweens left running hold Lua functions as callbacks, so they are killed while the Lua state
  // still exists.
  void TearDown() override {
    TweenManager::instance().KillAll();
    lua_.Dispose();
    TweenTest::TearDown();
  }
  ::testing::AssertionResult Run(std::string_view code) {
    // Messages logged while the script runs are collected, so a failing script shows its Lua error
    // in the test result.
    Debug::Capture capture;
    if (lua_.DoString(code, "=test")) return ::testing::AssertionSuccess();
    std::string lines;
    for (const Debug::Line& line : capture.lines()) lines += line.message + "\n";
    return ::testing::AssertionFailure() << lines;
  }
  LuaState lua_;
};

TEST_F(TweenLuaTest, BirdPathAndSequenceFromScript) {
  // The names bird, loops, log and seq are globals because the second script needs them; fx and
  // box are local to this one. Event number 9 matches no tween event, so On must return false and
  // never call its function.
  ASSERT_TRUE(Run(R"(
    local V = Engine.Vector3
    local fx = Engine.GameObject.New("fx")
    fx.transform.position = V(4, 2, 6)
    bird = Engine.Tweens.Path(fx.transform, {V(4, 2, 6), V(8, 6, 14), V(4, 6, 14), V(0, 6, 6), V(-3, 0, 0)},
                              4, Engine.PathType.CatmullRom, 10)
    bird:SetSpeedBased():SetEase(Engine.Ease.Linear):SetLoops(-1, Engine.LoopType.Restart)
    loops = 0
    bird:OnStepComplete(function() loops = loops + 1 end)

    local box = Engine.GameObject.New("box")
    log = {}
    seq = Engine.Tweens.Sequence()
    seq:Append(Engine.Tweens.Move(box.transform, V(1, 0, 0), 0.5))
       :AppendCallback(function() log[#log + 1] = "moved " .. box.transform.position.x end)
    assert(seq:On(9, function() log[#log + 1] = "never" end) == false)
    assert(seq:On(Engine.TweenEvent.Complete, function() log[#log + 1] = "done" end) == true)
    seq:OnKill(function() log[#log + 1] = "killed" end)
  )"));
  // About one second passes. That is enough for the 0.5 second move to finish, but far less than
  // one round of the bird path, which is over 31 units long at 4 units per second.
  Runtime::RunFrames(60, 1.0f / 60.0f);
  TweenPath path({Vector3(4, 2, 6), Vector3(8, 6, 14), Vector3(4, 6, 14), Vector3(0, 6, 6), Vector3(-3, 0, 0)},
                 PathType::CatmullRom, 10);
  // The same points and resolution are built again on the C++ side, and the length goes to Lua as
  // a number written into the script text.
  path.Build();
  ASSERT_TRUE(Run("pathLength = " + std::to_string(path.length())));
  // The logged "moved 1" shows that the appended callback runs after the move has reached its end;
  // completion and kill follow in that order.
  EXPECT_TRUE(Run(R"(
    assert(#log == 3 and log[1] == "moved 1" and log[2] == "done" and log[3] == "killed", table.concat(log, ","))
    assert(IsNull(seq), "a finished sequence is dead")
    local loopTime = bird:Duration(false)
    assert(math.abs(loopTime - pathLength / 4) < 1e-4, "a loop takes length / 4 seconds: " .. loopTime)
    assert(bird:IsPlaying() and loops == 0)
    bird:Kill()
    assert(IsNull(bird))
  )"));
}

}  // namespace
}  // namespace engine::test
