/*
 * Tests what a Lua state sees from frame to frame: the frame events and the routines that wait
 * between frames. The fixture attaches a LuaLooper to a game object and gives it the state; the
 * tests then advance time by calling Runtime::Tick. Lua code records what ran in a table, and the
 * checks compare its content or length after a known number of ticks.
 */
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/lua/LuaLooper.h"
#include "engine/reflect/Value.h"
#include "tests/engine/lua/LuaTestTypes.h"

namespace engine::luatest {
namespace {

// A world with a Lua state and its per-frame driver; frames are a quarter
// second long and so is the fixed step, so each Tick runs exactly one step.
class LuaFrame : public ::testing::Test {
 protected:
  // Starts from a shut-down runtime, so nothing left by an earlier test takes part. The state must
  // exist before the looper receives its raw pointer.
  void SetUp() override {
    Runtime::Shutdown();
    Debug::SetConsoleOutput(false);
    Time::setFixedDeltaTime(0.25f);
    state_ = MakeState();
    looper_ = GameObject::Create("lua")->AddComponent<LuaLooper>();
    looper_->SetState(state_.get());
  }
  void TearDown() override {
    // Stopped while both the looper and the state still exist; Shutdown follows, and state_ is
    // destroyed after that with the fixture.
    looper_->Stop();
    Runtime::Shutdown();
    Debug::SetConsoleOutput(true);
  }

  // Calls the global Lua function LogSize, which the test's chunk has to define first. Returns -1
  // if the call gives no result, a value no real log can have.
  int LogSize() {
    std::vector<Value> out;
    EXPECT_TRUE(state_->GetFunction("LogSize").PCall({}, &out));
    std::int64_t n = -1;
    if (!out.empty()) out[0].ToInt64(n);
    return static_cast<int>(n);
  }

  std::unique_ptr<LuaState> state_;
  LuaLooper* looper_ = nullptr;
};

TEST_F(LuaFrame, FrameEventsAreRaisedInOrderEachTick) {
  // A listener added with an owner gets that owner as its first argument, before dt. The one
  // called once removes itself while its own event is being raised, which must not disturb the
  // other listeners.
  ASSERT_TRUE(RunLua(*state_, R"(
    seen = {}
    local owner = {tag = "owned"}
    FrameEvents.FixedUpdate:Add(function(dt) seen[#seen + 1] = "F" .. dt end)
    FrameEvents.Update:Add(function(self, dt) seen[#seen + 1] = "U" .. dt .. self.tag end, owner)
    FrameEvents.LateUpdate:Add(function() seen[#seen + 1] = "L" end)
    local once
    once = function()
      seen[#seen + 1] = "once"
      FrameEvents.Update:Remove(once)
    end
    FrameEvents.Update:Add(once)
    FrameEvents.LateUpdate:Add(function() error("late listener broke") end)
  )"));
  Debug::Capture capture;
  // The first tick adds four entries (F, U, once, L) and the second three, which makes the seven
  // expected below.
  Runtime::Tick(0.25f);
  Runtime::Tick(0.25f);
  EXPECT_TRUE(RunLua(*state_, R"(
    local got = table.concat(seen, ",")
    assert(got == "F0.25,U0.25owned,once,L,F0.25,U0.25owned,L", got)
  )"));
  EXPECT_EQ(capture.Count(LogType::Error), 2) << "a failing listener is logged each frame";
  EXPECT_TRUE(capture.Contains("late listener broke", LogType::Error));

  looper_->Stop();
  Runtime::Tick(0.25f);
  EXPECT_TRUE(RunLua(*state_, "assert(#seen == 7, 'a stopped driver raises nothing')"));
}

TEST_F(LuaFrame, RoutinesWaitForAFrameSecondsAndAnOperation) {
  Ref<ManualOperation> op = MakeRef<ManualOperation>();
  // Shared with Lua as a global so that the host decides when the operation finishes.
  state_->Push(Value(op.get()));
  lua_setglobal(state_->L(), "op");
  ASSERT_TRUE(RunLua(*state_, R"(
    log = {}
    function LogSize() return #log end
    routine = Routine.Start(function(first)
      log[#log + 1] = first
      Routine.Frame()
      log[#log + 1] = "frame"
      Routine.Seconds(0.5)
      log[#log + 1] = "seconds"
      Routine.Operation(op)
      log[#log + 1] = "operation"
    end, "started")
    Routine.Start(function() Routine.Frame(); error("routine broke") end)
  )"));
  EXPECT_EQ(LogSize(), 1) << "a routine runs at once up to its first wait";

  Debug::Capture capture;
  // Resumes both routines. The second one fails, and its error must not keep the first from going
  // on.
  Runtime::Tick(0.25f);
  EXPECT_EQ(LogSize(), 2);
  EXPECT_TRUE(capture.Contains("routine broke", LogType::Error));
  // The half-second wait began during the first tick, so this tick brings it to 0.25 and the next
  // one to 0.5, where it ends.
  Runtime::Tick(0.25f);
  EXPECT_EQ(LogSize(), 2) << "half a second has not passed yet";
  Runtime::Tick(0.25f);
  EXPECT_EQ(LogSize(), 3);
  Runtime::Tick(0.25f);
  Runtime::Tick(0.25f);
  EXPECT_EQ(LogSize(), 3) << "the operation is not done";
  // Finishing does not resume the routine by itself; the next tick notices it.
  op->Finish();
  Runtime::Tick(0.25f);
  EXPECT_EQ(LogSize(), 4);
  EXPECT_TRUE(RunLua(*state_, R"(
    assert(table.concat(log, ",") == "started,frame,seconds,operation")
    assert(not Routine.IsRunning(routine))
  )"));
}

TEST_F(LuaFrame, StoppedRoutinesAreNotResumed) {
  // Start runs the function up to its frame wait, so Stop reaches a routine that is already
  // suspended.
  ASSERT_TRUE(RunLua(*state_, R"(
    log = {}
    function LogSize() return #log end
    local r = Routine.Start(function() Routine.Frame(); log[#log + 1] = "resumed" end)
    Routine.Stop(r)
  )"));
  // The wait would have ended on the first tick; the second shows that the routine is not merely
  // late.
  Runtime::Tick(0.25f);
  Runtime::Tick(0.25f);
  EXPECT_EQ(LogSize(), 0);
}

}  // namespace
}  // namespace engine::luatest
