/*
 * Drives an Animator through a small four-state controller and checks its state changes,
 * parameters, cross-fades and fired events. The fixture builds clips, parameters, states and
 * transitions, then attaches the controller to an object that also carries an EventReceiver. Tests
 * set parameters, step time with Runtime::RunFrames or Animator::Update, and compare the current
 * state and the receiver's lines. Take empties those lines, so each check sees what arrived since
 * the previous one.
 */
#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorController.h"
#include "engine/animation/AnimatorOverrideController.h"
#include "engine/core/Time.h"
#include "tests/engine/animation/AnimationTestSupport.h"

namespace engine::test {
namespace {

// The transition's list holds the reference that keeps the condition alive, so the returned
// pointer is good for as long as the condition stays in that list. The threshold matters to
// comparing modes such as Equals; the If and IfNot uses here leave it at 0.
AnimatorCondition* AddCondition(AnimatorStateTransition* t, AnimatorConditionMode mode, std::string parameter,
                                float threshold = 0) {
  Ref<AnimatorCondition> c(new AnimatorCondition());
  c->mode = mode;
  c->parameter = std::move(parameter);
  c->threshold = threshold;
  t->conditions.push_back(c);
  return c.get();
}

// idle (loop 1 s) -> walk (loop 0.5 s) when "OnMoving"; walk -> idle when not;
// any -> hit on trigger "Hit"; hit (once 0.25 s) -> idle at its end;
// any -> pose when "animation" == 2, with a 0.2 s cross-fade.
class AnimatorTest : public AnimationTest {
 protected:
  // The base SetUp goes first because it registers the types and empties the world the object is
  // created in. No default state is set; the tests count on idle, the first state added, being the
  // entry state.
  void SetUp() override {
    AnimationTest::SetUp();
    // "Hit" here is the receiver method to call. It is unrelated to the trigger parameter of the
    // same name added below.
    idle = MakeClip("idle", 1, WrapMode::Loop, {MakeEvent(0, "Hit")});
    walk = MakeClip("walk", 0.5f, WrapMode::Loop, {MakeEvent(0.25f, "OnString")});
    walk->events()[0]->stringParameter = "step";
    hit = MakeClip("hit", 0.25f, WrapMode::Once, {MakeEvent(0.25f, "OnInt")});
    pose = MakeClip("pose", 2, WrapMode::Once);
    controller = Ref<AnimatorController>(new AnimatorController());
    controller->AddParameter("OnMoving", AnimatorControllerParameterType::Bool);
    controller->AddParameter("X-Dir", AnimatorControllerParameterType::Float);
    controller->AddParameter("animation", AnimatorControllerParameterType::Int);
    controller->AddParameter("Hit", AnimatorControllerParameterType::Trigger);
    controller->AddState("idle", idle.get());
    controller->AddState("walk", walk.get());
    controller->AddState("hit", hit.get());
    controller->AddState("pose", pose.get());
    AddCondition(controller->AddTransition("idle", "walk"), AnimatorConditionMode::If, "OnMoving");
    AddCondition(controller->AddTransition("walk", "idle"), AnimatorConditionMode::IfNot, "OnMoving");
    // An empty source name means any state, as does "Any" in the pose transition below.
    AddCondition(controller->AddTransition("", "hit"), AnimatorConditionMode::If, "Hit");
    // With no condition attached, reaching the end of the clip is enough to leave the state.
    controller->AddTransition("hit", "idle")->hasExitTime = true;
    AddCondition(controller->AddTransition("Any", "pose", 0.2f), AnimatorConditionMode::Equals, "animation", 2);

    object = GameObject::Create("hero");
    receiver = object->AddComponent<EventReceiver>();
    animator = object->AddComponent<Animator>();
    animator->setRuntimeAnimatorController(controller.get());
  }
  std::string Current() { return animator->currentState() ? animator->currentState()->getName() : "-"; }

  Ref<AnimationClip> idle, walk, hit, pose;
  Ref<AnimatorController> controller;
  GameObject* object = nullptr;
  EventReceiver* receiver = nullptr;
  Animator* animator = nullptr;
};

TEST_F(AnimatorTest, ParametersByNameAndHashWithWarningsForUnknownOrMistyped) {
  EXPECT_EQ(animator->parameterCount(), 4);
  animator->SetBool("OnMoving", true);
  EXPECT_TRUE(animator->GetBool(Animator::StringToHash("OnMoving")));
  animator->SetFloat("X-Dir", -1.5f);
  EXPECT_FLOAT_EQ(animator->GetFloat("X-Dir"), -1.5f);
  animator->SetInteger(Animator::StringToHash("animation"), 3);
  EXPECT_EQ(animator->GetInteger("animation"), 3);

  Debug::Capture capture;
  // An unknown name and a wrong type each log one warning and change nothing: Z-Dir still reads 0
  // and OnMoving stays true.
  animator->SetFloat("Z-Dir", 1);
  animator->SetInteger("OnMoving", 1);
  EXPECT_EQ(capture.Count(LogType::Warning), 2);
  EXPECT_TRUE(capture.Contains("parameter \"OnMoving\" is a bool, not a int", LogType::Warning));
  EXPECT_FLOAT_EQ(animator->GetFloat("Z-Dir"), 0);
  EXPECT_TRUE(animator->GetBool("OnMoving"));
  EXPECT_NE(Animator::StringToHash("idle"), Animator::StringToHash("walk"));
}

TEST_F(AnimatorTest, BoolTransitionsAndEventsFollowTheFrames) {
  Runtime::RunFrames(1, 0.1f);  // entry state; its event at 0 fires on the first advance
  EXPECT_EQ(Current(), "idle");
  EXPECT_EQ(receiver->Take(), (Lines{"Hit"}));
  animator->SetBool("OnMoving", true);
  // The transition is taken after idle has advanced, so walk is entered at time 0 and does not
  // move until the next frame.
  Runtime::RunFrames(1, 0.1f);
  EXPECT_EQ(Current(), "walk");
  Runtime::RunFrames(3, 0.1f);  // walk at 0.3: its step event at 0.25 fired once
  EXPECT_EQ(receiver->Take(), (Lines{"OnString:step"}));
  Runtime::RunFrames(5, 0.1f);  // wraps at 0.5 and passes 0.75
  EXPECT_EQ(receiver->Take(), (Lines{"OnString:step"}));
  animator->SetBool("OnMoving", false);
  Runtime::RunFrames(1, 0.1f);
  EXPECT_EQ(Current(), "idle");
}

TEST_F(AnimatorTest, TriggerIsConsumedAndExitTimeReturns) {
  // Plays idle's event at time 0 and discards it, so the lines checked later come from the hit
  // state.
  animator->Update(0.1f);
  receiver->Take();
  animator->SetTrigger("Hit");
  animator->Update(0.1f);
  EXPECT_EQ(Current(), "hit");
  animator->Update(0.1f);
  animator->Update(0.1f);
  EXPECT_EQ(Current(), "hit");  // 0.2 of 0.25
  // Time in hit goes from 0.2 to 0.3, past its 0.25 end. OnInt reports 0 because the event's
  // intParameter was left at its default.
  animator->Update(0.1f);       // end event fires, then the exit-time transition
  EXPECT_EQ(receiver->Take(), (Lines{"OnInt:0"}));
  EXPECT_EQ(Current(), "idle");
  // A trigger that was still set would send idle straight back to hit through the any-state
  // transition. The "Hit" line is idle's own start event, fired again on re-entry.
  animator->Update(0.1f);
  EXPECT_EQ(Current(), "idle");  // the trigger was used up
  EXPECT_EQ(receiver->Take(), (Lines{"Hit"}));

  animator->SetTrigger("Hit");
  animator->ResetTrigger("Hit");
  animator->Update(0.1f);
  EXPECT_EQ(Current(), "idle");
}

TEST_F(AnimatorTest, CrossFadeExposesTheNextStateUntilItEnds) {
  animator->SetInteger("animation", 2);
  animator->Update(0);  // evaluates at once: the fade begins
  EXPECT_EQ(Current(), "idle");
  ASSERT_TRUE(animator->IsInTransition(0));
  const auto next = animator->GetNextAnimatorClipInfo(0);
  ASSERT_EQ(next.size(), 1u);
  EXPECT_FLOAT_EQ(next[0]->clip->length(), 2.0f);
  EXPECT_TRUE(animator->GetNextAnimatorStateInfo(0)->IsName("pose"));
  // Halfway through the 0.2 s fade, the outgoing clip's weight has dropped to 0.5.
  animator->Update(0.1f);
  EXPECT_NEAR(animator->GetCurrentAnimatorClipInfo(0)[0]->weight, 0.5f, 1e-5f);
  animator->Update(0.1f);
  EXPECT_FALSE(animator->IsInTransition(0));
  EXPECT_EQ(Current(), "pose");
  // The incoming state runs during the fade, so pose has already played 0.2 s of its 2 s, which is
  // 0.1 normalized.
  EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo(0)->normalizedTime, 0.1f, 1e-5f);
  // With no transition running, the next state info is still an object to read, with a name hash
  // of 0.
  EXPECT_EQ(animator->GetNextAnimatorStateInfo(0)->shortNameHash, 0);
  animator->Update(0.1f);
  EXPECT_EQ(Current(), "pose");  // any-state transitions do not re-enter the current state
}

TEST_F(AnimatorTest, PlayStartsAtOnceAndStopsTheRestOfTheEvents) {
  // The last argument is normalized time, and the switch shows at once without an Update.
  animator->Play("walk", 0, 0.5f);
  EXPECT_EQ(Current(), "walk");
  EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo(0)->normalizedTime, 0.5f, 1e-6f);
  Debug::Capture capture;
  animator->Play("nowhere");
  EXPECT_TRUE(capture.Contains("state \"nowhere\" could not be found", LogType::Warning));
  EXPECT_EQ(Current(), "walk");

  // A receiver that switches state mid-advance cuts the old state's remaining events.
  Ref<AnimationClip> busy = MakeClip("busy", 1, WrapMode::Once, {MakeEvent(0.1f, "Act"), MakeEvent(0.2f, "Hit")});
  // The controller is already attached to the animator, so this also shows that a state added
  // later can be played.
  controller->AddState("busy", busy.get());
  // The 0.5 s step would reach both of busy's events, but the switch made during Act drops the Hit
  // at 0.2. Entering idle at half way keeps its own Hit at time 0 out of the record, so a Hit
  // there could come from busy alone.
  receiver->action = [this] { animator->Play("idle", 0, 0.5f); };
  animator->Play(Animator::StringToHash("busy"));
  animator->Update(0.5f);
  EXPECT_EQ(receiver->Take(), (Lines{"Act"}));
  EXPECT_EQ(Current(), "idle");
}

TEST_F(AnimatorTest, DisableResetsUnlessKept) {
  animator->SetBool("OnMoving", true);
  animator->Update(0.1f);
  EXPECT_EQ(Current(), "walk");
  // By default disabling drops both the state and the parameter values, and the entry state is
  // back as soon as the animator is enabled, without an Update.
  animator->setEnabled(false);
  animator->setEnabled(true);
  EXPECT_EQ(Current(), "idle");
  EXPECT_FALSE(animator->GetBool("OnMoving"));

  animator->setKeepAnimatorStateOnDisable(true);
  animator->SetBool("OnMoving", true);
  animator->Update(0.1f);
  animator->setEnabled(false);
  Runtime::RunFrames(3, 0.1f);  // a disabled animator does not advance
  animator->setEnabled(true);
  EXPECT_EQ(Current(), "walk");
  // The update that entered walk left it at time 0, and the three disabled frames added nothing.
  EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo(0)->normalizedTime, 0.0f, 1e-6f);
}

TEST_F(AnimatorTest, OverrideControllerMapsBaseClipsByNameAndByClip) {
  Ref<AnimationClip> heroIdle = MakeClip("hero_idle", 0.4f, WrapMode::Loop);
  Ref<AnimationClip> heroHit = MakeClip("hero_hit", 0.3f, WrapMode::Once);
  Ref<AnimatorOverrideController> over(new AnimatorOverrideController(controller.get()));
  over->Set("idle", heroIdle.get());
  over->Set(hit.get(), heroHit.get());
  over->Set("no_such_clip", heroHit.get());  // ignored: the base has no such clip
  // A null override means none is set: Get answers null for walk, while animationClips falls back
  // to the base clip.
  over->Set("walk", nullptr);

  EXPECT_EQ(over->Get("idle"), heroIdle.get());
  EXPECT_EQ(over->Get(hit.get()), heroHit.get());
  EXPECT_EQ(over->Get("walk"), nullptr);
  EXPECT_EQ(over->Get("no_such_clip"), nullptr);
  // Counts the base controller's four clips, not the two that have an override.
  EXPECT_EQ(over->overridesCount(), 4);
  const auto pairs = over->GetOverrides();
  ASSERT_EQ(pairs.size(), 4u);
  EXPECT_EQ(pairs[0].first.get(), idle.get());
  EXPECT_EQ(pairs[0].second.get(), heroIdle.get());
  EXPECT_EQ(pairs[1].second, nullptr);  // walk: not overridden
  const auto clips = over->animationClips();
  ASSERT_EQ(clips.size(), 4u);
  EXPECT_EQ(clips[1].get(), walk.get());
  EXPECT_EQ(clips[2].get(), heroHit.get());

  // The animator plays the override; an event added to it (the end-of-clip
  // callback pattern) reaches the object with its object argument.
  GameObject* param = GameObject::Create("param");
  Ref<AnimationEvent> end = MakeEvent(heroHit->length(), "OnObject");
  end->objectReferenceParameter = Ref<Object>(param);
  heroHit->AddEvent(end.get());
  animator->setRuntimeAnimatorController(over.get());
  animator->Update(0);
  EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorClipInfo(0)[0]->clip->length(), 0.4f);
  animator->SetTrigger("Hit");
  animator->Update(0.1f);
  // States keep the base controller's names; what changes is the clip they play.
  EXPECT_EQ(Current(), "hit");
  receiver->Take();
  animator->Update(0.1f);
  animator->Update(0.1f);
  EXPECT_EQ(receiver->Take(), (Lines{}));  // the base clip's end (0.25) is not the override's (0.3)
  // The third step brings hit to 0.3 s, where the event added to heroHit sits. The base clip would
  // have answered OnInt:0 instead.
  animator->Update(0.1f);
  EXPECT_EQ(receiver->Take(), (Lines{"OnObject:param"}));
}

}  // namespace
}  // namespace engine::test
