/*
 * Checks that LuaMonoBehavior passes engine events on to functions of the same name in a Lua
 * table. A recorder script builds the table T and notes each call, and Calls reads the notes back
 * as one string, so both the set and the order of events are compared. Frames are stepped by the
 * fixed physics time. When the table is set matters: an event that fires before that reaches no
 * function.
 */
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics2d/BoxCollider2D.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "host/luaservices/LuaMonoBehavior.h"
#include "tests/host/behaviours/BehaviourFixture.h"

namespace Corvane::test {
namespace {

using LuaMonoBehaviorTest = BehaviourTest;

// Lua table `T` recording each event (with the other object's name for collisions).
constexpr const char* kRecorder = R"(
  calls = {}
  local function note(s) calls[#calls + 1] = s end
  T = {
    Awake = function() note("Awake") end,
    Start = function() note("Start") end,
    OnCollisionEnter2D = function(c) note("Enter " .. c.gameObject.name) end,
    OnCollisionStay2D = function(c) note("Stay " .. c.gameObject.name) end,
    OnCollisionExit2D = function(c) note("Exit " .. c.gameObject.name) end,
  }
  function Calls() return table.concat(calls, ",") end
)";

// A missing function, a failed call or a result that is not text gives a marker, so the comparison
// fails with a readable reason.
std::string Calls(engine::LuaState* lua) {
  engine::LuaFunctionRef f = lua->GetFunction("Calls");
  std::vector<engine::Value> results;
  if (!f.PCall({}, &results) || results.empty()) return "<no Calls>";
  const std::string* s = results[0].Get<std::string>();
  return s != nullptr ? *s : "<not text>";
}

// Advances by exactly one fixed time step, so that physics moves on with each frame and contact
// events can be counted per step.
void Step() { engine::Runtime::Tick(engine::Time::fixedDeltaTime()); }

TEST_F(LuaMonoBehaviorTest, AddedAtRunTimeGetsStartThenCollisionNoticesInOrder) {
  ASSERT_TRUE(Lua(kRecorder));
  engine::GameObject* a = engine::GameObject::Create("a");
  auto* behaviour = a->AddComponent<LuaMonoBehavior>();  // Awake runs now: no table yet
  Global("mb", behaviour);
  ASSERT_TRUE(Lua("mb.luaTable = T; assert(mb.luaTable == T)"));
  a->AddComponent<engine::BoxCollider2D>();
  a->AddComponent<engine::Rigidbody2D>();
  engine::GameObject* b = engine::GameObject::Create("b");
  b->AddComponent<engine::BoxCollider2D>();
  b->transform()->setPosition({0.5f, 0, 0});

  Step();  // Start, then the pair begins
  Step();
  b->transform()->setPosition({5, 0, 0});
  Step();
  Step();  // nothing touches any more
  // The first step gives Start and Enter, the second Stay. Moving b away gives one Exit in the
  // third, and the fourth adds nothing. Awake is absent because it ran before the table was set.
  EXPECT_EQ(Calls(lua_), "Start,Enter b,Stay b,Exit b");
}

TEST_F(LuaMonoBehaviorTest, TableSetBeforeAwakeGetsAwakeAndMissingOrFailingFunctionsAreSkipped) {
  // The changes follow the recorder in the same chunk, since T has to exist before its functions
  // can be replaced or removed.
  ASSERT_TRUE(Lua(std::string(kRecorder) + "T.Start = function() error('boom') end; T.OnCollisionEnter2D = nil"));
  // On a detached object AddComponent does not run Awake yet. That leaves time to set the table,
  // and Adopt then brings the object into the scene and lets Awake reach Lua.
  engine::Ref<engine::GameObject> detached = engine::GameObject::CreateDetached("c");
  auto* behaviour = detached->AddComponent<LuaMonoBehavior>();
  behaviour->setLuaTable(lua_->GetTable("T"));
  engine::SceneManager::Adopt(detached.get(), engine::SceneManager::GetActiveScene());
  engine::Debug::Capture capture;
  Step();
  EXPECT_EQ(Calls(lua_), "Awake");
  bool logged = false;
  // Searches for a part of the text, because Lua puts the position in front of an error message.
  for (const auto& line : capture.lines()) logged |= line.message.find("boom") != std::string::npos;
  EXPECT_TRUE(logged) << "a failing Lua function is reported and the host carries on";

  // A table without the function, and no table at all, call nothing.
  behaviour->CallLuaTableFunc("OnCollisionEnter2D", engine::Value(1));
  // An empty reference clears the table. Lua then reads the property as nil, and assigning a
  // number to it is an error.
  behaviour->setLuaTable({});
  behaviour->CallLuaTableFunc("Awake");
  EXPECT_EQ(Calls(lua_), "Awake");
  Global("mb", behaviour);
  EXPECT_TRUE(Lua("assert(mb.luaTable == nil)"));
  EXPECT_FALSE(Lua("mb.luaTable = 3"));
}

}  // namespace
}  // namespace Corvane::test
