/*
 * Checks how LuaBehaviour ties button clicks to Lua functions. Clicks are kept by the name of the
 * button's object, so one name takes one function until it is removed. Scripts add and remove
 * clicks, Press fires the button, and the Lua list `clicks` shows which functions ran.
 */
#include "engine/ui/Button.h"
#include "host/luaservices/LuaBehaviour.h"
#include "tests/host/behaviours/BehaviourFixture.h"

namespace Corvane::test {
namespace {

class LuaBehaviourTest : public BehaviourTest {
 protected:
  void SetUp() override {
    BehaviourTest::SetUp();
    engine::GameObject* panel = engine::GameObject::Create("panel");
    behaviour_ = panel->AddComponent<LuaBehaviour>();
    ok_ = engine::GameObject::Create("ok")->AddComponent<engine::Button>();
    Global("lb", behaviour_);
    Global("okObject", ok_->gameObject());
    // Clicked is a factory: each call returns a new function that appends its own tag, so the list
    // tells which registration was reached.
    ASSERT_TRUE(Lua("clicks = {}; function Clicked(tag) return function() clicks[#clicks + 1] = tag end end"));
  }

  LuaBehaviour* behaviour_ = nullptr;
  engine::Button* ok_ = nullptr;
};

TEST_F(LuaBehaviourTest, SecondAddClickForOneNameFailsAndLeavesOneAction) {
  EXPECT_TRUE(Lua(R"(
    lb:AddClick(okObject, Clicked("first"))
    local ok, err = pcall(function() lb:AddClick(okObject, Clicked("second")) end)
    assert(not ok and err:find('"ok" is already added'), tostring(err))
  )"));
  EXPECT_EQ(ok_->onClick()->listenerCount(), 1);
  ASSERT_TRUE(ok_->Press());
  EXPECT_TRUE(Lua("assert(table.concat(clicks, ',') == 'first', table.concat(clicks, ','))"));
}

TEST_F(LuaBehaviourTest, MissingArgumentsAreIgnoredAndRemovedClicksCallNothing) {
  EXPECT_TRUE(Lua(R"(
    lb:AddClick(nil, Clicked("x"))
    lb:AddClick(okObject, nil)
  )"));
  EXPECT_EQ(behaviour_->clickCount(), 0);
  EXPECT_EQ(ok_->onClick()->listenerCount(), 0);

  EXPECT_TRUE(Lua("lb:AddClick(okObject, Clicked('a')); lb:RemoveClick(okObject)"));
  // Removing a click drops the Lua function but not the button's listener, so the next press still
  // fires and must find nothing to call.
  EXPECT_EQ(ok_->onClick()->listenerCount(), 1) << "the button's action stays";
  ok_->Press();
  // The name is free again after RemoveClick; ClearClick releases everything.
  EXPECT_TRUE(Lua("lb:AddClick(okObject, Clicked('b'))"));
  ok_->Press();
  EXPECT_TRUE(Lua("lb:ClearClick()"));
  ok_->Press();
  // Three presses leave one entry: after RemoveClick nothing runs, after the second AddClick "b"
  // does, and after ClearClick nothing again.
  EXPECT_TRUE(Lua("assert(table.concat(clicks, ',') == 'b', table.concat(clicks, ','))"));
  EXPECT_EQ(behaviour_->clickCount(), 0);
}

TEST_F(LuaBehaviourTest, DestructionReleasesClicksAndLogs) {
  EXPECT_TRUE(Lua("lb:AddClick(okObject, Clicked('a'))"));
  engine::Debug::Capture capture;
  // Only the panel with the behaviour is destroyed. The button lives on another object, so it can
  // still be pressed to show that the function was released.
  engine::Object::DestroyImmediate(behaviour_->gameObject());
  ok_->Press();
  EXPECT_TRUE(Lua("assert(#clicks == 0)"));
  bool logged = false;
  for (const auto& line : capture.lines()) logged |= line.message == "~panel was destroy!";
  EXPECT_TRUE(logged);
}

}  // namespace
}  // namespace Corvane::test
