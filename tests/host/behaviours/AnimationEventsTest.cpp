/*
 * Plays clips on an animator and checks that their events end up in Lua functions.
 * KaAnimationEvent forwards an event's int, string or object argument to one function, while
 * AnimatorCBHelper puts an end event on an overriding clip and calls the function registered for
 * the base clip's name. Clips, events and controllers are built in code, and animator->Update
 * moves time on by hand, so no frame has to run. Lua lists collect what arrived and in which
 * order.
 */
#include "engine/animation/AnimationClip.h"
#include "engine/animation/AnimationEvent.h"
#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorController.h"
#include "engine/animation/AnimatorOverrideController.h"
#include "host/luaservices/AniCBParam.h"
#include "host/luaservices/AnimatorCBHelper.h"
#include "host/luaservices/KaAnimationEvent.h"
#include "tests/host/behaviours/BehaviourFixture.h"

namespace Corvane::test {
namespace {

using AnimationEventsTest = BehaviourTest;

engine::Ref<engine::AnimationClip> Clip(const char* name, float length) {
  auto clip = engine::MakeRef<engine::AnimationClip>();
  clip->setName(name);
  clip->setLength(length);
  return clip;
}

// Callers fill in the argument through the returned pointer after the event was added. This relies
// on the clip holding the same event object, because the local reference ends with the function.
engine::AnimationEvent* AddEvent(engine::AnimationClip* clip, float time, const char* function) {
  auto event = engine::MakeRef<engine::AnimationEvent>();
  event->time = time;
  event->functionName = function;
  clip->AddEvent(event.get());
  return event.get();
}

TEST_F(AnimationEventsTest, ClipEventsReachTheLuaFunctionWithTheirArgument) {
  auto clip = Clip("walk", 1.0f);
  AddEvent(clip.get(), 0.1f, "CallbackInt")->intParameter = 7;
  AddEvent(clip.get(), 0.2f, "CallbackString")->stringParameter = "step";
  engine::GameObject* target = engine::GameObject::Create("target");
  AddEvent(clip.get(), 0.3f, "CallbackObject")->objectReferenceParameter = engine::Ref<engine::Object>(target);
  auto controller = engine::MakeRef<engine::AnimatorController>();
  controller->AddState("walk", clip.get());
  engine::GameObject* hero = engine::GameObject::Create("hero");
  auto* animator = hero->AddComponent<engine::Animator>();
  animator->setRuntimeAnimatorController(controller.get());
  auto* events = hero->AddComponent<KaAnimationEvent>();
  Global("ev", events);
  ASSERT_TRUE(Lua(R"(
    got = {}
    ev:SetLuaFunc(function(v) got[#got + 1] = type(v) == "userdata" and v.name or v end)
  )"));
  // One update of 0.5 s passes all three events at 0.1, 0.2 and 0.3, and they must arrive in time
  // order. The object is recorded by its name, so the list can be joined as text.
  animator->Update(0.5f);
  EXPECT_TRUE(Lua("assert(table.concat(got, ',') == '7,step,target', table.concat(got, ','))"));

  // A failing function is logged and later events still arrive; after destruction nothing is called.
  ASSERT_TRUE(Lua("ev:SetLuaFunc(function(v) got[#got + 1] = v; if v == 1 then error('bad frame') end end)"));
  // Three entries are there already. The function appends before it raises, so 1 becomes got[4]
  // although the call fails, 2 becomes got[5], and the call after destruction leaves the length at
  // 5.
  events->CallbackInt(1);
  events->CallbackInt(2);
  engine::Object::DestroyImmediate(events);
  events->CallbackInt(3);
  EXPECT_TRUE(Lua("assert(#got == 5 and got[4] == 1 and got[5] == 2, #got)"));
}

class AnimatorCBHelperTest : public BehaviourTest {
 protected:
  void SetUp() override {
    BehaviourTest::SetUp();
    // The lengths differ on purpose: idle lasts 1.0 and its override 0.5, so the time of an end
    // event tells which clip it was placed on.
    idle_ = Clip("idle", 1.0f);
    jump_ = Clip("jump", 1.0f);
    idle2_ = Clip("idle2", 0.5f);
    auto base = engine::MakeRef<engine::AnimatorController>();
    base->AddState("idle", idle_.get());
    base->AddState("jump", jump_.get());
    overrides_ = engine::MakeRef<engine::AnimatorOverrideController>(base.get());
    // Only "idle" gets an override. "jump" stays with its base clip and serves as the case that
    // must be refused.
    overrides_->Set("idle", idle2_.get());
    engine::GameObject* hero = engine::GameObject::Create("hero");
    animator_ = hero->AddComponent<engine::Animator>();
    animator_->setRuntimeAnimatorController(overrides_.get());
    helper_ = hero->AddComponent<AnimatorCBHelper>();
    Global("helper", helper_);
    Global("hero", hero);
    ASSERT_TRUE(Lua("ended = {}; helper:init()"));
  }

  engine::Ref<engine::AnimationClip> idle_, jump_, idle2_;
  engine::Ref<engine::AnimatorOverrideController> overrides_;
  engine::Animator* animator_ = nullptr;
  AnimatorCBHelper* helper_ = nullptr;
};

TEST_F(AnimatorCBHelperTest, OnlyOverriddenClipsTakeACallback) {
  EXPECT_TRUE(Lua(R"(
    assert(helper:hasClip("idle") and not helper:hasClip("jump") and not helper:hasClip("run"))
    helper:addCB("jump", function(p) ended[#ended + 1] = "jump" end, hero)
  )"));
  // A refused callback must leave no trace: no event on either clip and no AniCBParam component on
  // the object.
  EXPECT_TRUE(jump_->events().empty());
  EXPECT_TRUE(idle2_->events().empty());
  EXPECT_EQ(helper_->gameObject()->GetComponent<AniCBParam>(), nullptr);
}

TEST_F(AnimatorCBHelperTest, SecondAddCBKeepsOneEndEventAndTheSecondCallback) {
  EXPECT_TRUE(Lua(R"(
    helper:addCB("idle", function(p) ended[#ended + 1] = "first" end, hero)
    helper:addCB("idle", function(p) ended[#ended + 1] = "second " .. p.name end, hero)
  )"));
  ASSERT_EQ(idle2_->events().size(), 1u);
  // 0.5 is the length of idle2, so the event sits at the end of the clip that really plays, not of
  // the base clip.
  EXPECT_FLOAT_EQ(idle2_->events()[0]->time, 0.5f);
  EXPECT_EQ(idle2_->events()[0]->functionName, "AniCB");
  auto* param = idle2_->events()[0]->objectReferenceParameter->As<AniCBParam>();
  ASSERT_NE(param, nullptr);
  // The parameter carries the base name "idle" and not "idle2", matching the name the script
  // passed to addCB.
  EXPECT_EQ(param->baseClipName, "idle");
  EXPECT_EQ(param->animator.get(), animator_);

  // The single event calls the second function once, and its argument is the hero object given to
  // addCB. Had the first function stayed registered, "first" would be in the list too.
  animator_->Update(0.6f);  // past the override's end
  EXPECT_TRUE(Lua("assert(table.concat(ended, ',') == 'second hero', table.concat(ended, ','))"));

  // A parameter of another animator, or none, calls nothing.
  param->animator = nullptr;
  helper_->AniCB(param);
  helper_->AniCB(nullptr);
  EXPECT_TRUE(Lua("assert(#ended == 1)"));
}

}  // namespace
}  // namespace Corvane::test
