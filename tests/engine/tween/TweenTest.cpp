/*
 * Checks single tweens from their first step to their death: values, event order, loops, delays,
 * manual control, time scales, targets and allocation. Most tests feed the manager time directly
 * through Step; those that depend on the time scale, on objects destroyed at the end of a frame or
 * on the cost of a frame run whole frames instead. A tween reads its start value when it starts,
 * not when it is made, and several expected numbers rest on that. Refs held by the tests keep dead
 * tweens available for questions.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/Tweens.h"
#include "tests/engine/core/AllocationCounter.h"
#include "tests/engine/tween/TweenTestSupport.h"

namespace engine::test {
namespace {

using Strings = std::vector<std::string>;

// A float from 0 to `end`, linear.
struct FloatBox {
  float value = 0.0f;
  // Counts setter calls, which tells a tween that stays silent from one that writes the same value
  // again.
  int writes = 0;
  Ref<Tweener> To(float end, float duration) {
    // The lambdas capture the box by its address, so it must not move or go out of scope while the
    // tween can still step.
    Ref<Tweener> t = Tweens::To([this] { return value; },
                                [this](const float& v) {
                                  value = v;
                                  ++writes;
                                },
                                end, duration);
    t->SetEase(Ease::Linear);
    return t;
  }
};

class TweenBasics : public TweenTest {};

TEST_F(TweenBasics, RunsToTheEndThenDiesAndLeavesTheManager) {
  FloatBox box;
  Ref<Tweener> t = box.To(10.0f, 1.0f);
  EXPECT_EQ(box.writes, 0) << "nothing is written before the first step";
  Step(0.25f);
  EXPECT_FLOAT_EQ(box.value, 2.5f);
  Step(0.25f, 2);
  EXPECT_FLOAT_EQ(box.value, 7.5f);
  EXPECT_TRUE(t->IsPlaying());
  Step(0.5f);  // past the end: clamped
  EXPECT_FLOAT_EQ(box.value, 10.0f);
  EXPECT_TRUE(t->IsComplete());
  EXPECT_FALSE(t->IsAlive());
  EXPECT_EQ(TweenManager::instance().activeCount(), 0);
  // Taken after completion, so one further write by the dead tween would show, even of the same
  // value.
  const int writes = box.writes;
  Step(0.25f);
  EXPECT_EQ(box.writes, writes);
}

TEST_F(TweenBasics, EventsFireInOrder) {
  FloatBox box;
  Ref<Tweener> t = box.To(1.0f, 1.0f);
  t->SetLoops(2);
  log.Watch(*t, "t");
  Step(0.5f);
  EXPECT_EQ(log.Take(), (Strings{"t.Start", "t.Play", "t.Update"}));
  // Reaching 1.0 ends the first of two loops: StepComplete fires, but Complete and Kill wait for
  // the last loop.
  Step(0.5f);
  EXPECT_EQ(log.Take(), (Strings{"t.Update", "t.StepComplete"}));
  Step(0.5f);
  EXPECT_EQ(log.Take(), (Strings{"t.Update"}));
  Step(0.5f);
  EXPECT_EQ(log.Take(), (Strings{"t.Update", "t.StepComplete", "t.Complete", "t.Kill"}));
}

TEST_F(TweenBasics, UnknownEventAttachesNothing) {
  FloatBox box;
  Ref<Tweener> t = box.To(1.0f, 0.5f);
  int calls = 0;
  // Events are numbered from 1 to 8, so 9 and 0 lie just outside the range on either side.
  EXPECT_FALSE(t->On(static_cast<TweenEvent>(9), [&calls] { ++calls; }));
  EXPECT_FALSE(t->On(static_cast<TweenEvent>(0), [&calls] { ++calls; }));
  // Adds 100 where the refused callbacks would add 1, so a total of exactly 100 shows one Complete
  // and no call from the others.
  EXPECT_TRUE(t->On(TweenEvent::Complete, [&calls] { calls += 100; }));
  Step(0.25f, 3);
  EXPECT_EQ(calls, 100);
}

// At 1.25 s the second loop is a quarter done: Restart gives 2.5, Yoyo runs back to 7.5, and
// Incremental adds the finished loop for 10 + 2.5 = 12.5.
struct LoopCase {
  LoopType type;
  int loops;
  // Values at 0.5, 1.25, 1.75, 2.5 s and at the end (1 s loops from 0 to 10).
  float expected[5];
};

class LoopModes : public TweenTest, public ::testing::WithParamInterface<LoopCase> {};

TEST_P(LoopModes, ValuesAcrossLoops) {
  const LoopCase& c = GetParam();
  FloatBox box;
  Ref<Tweener> t = box.To(10.0f, 1.0f);
  t->SetLoops(c.loops, c.type);
  int steps = 0;
  t->OnStepComplete([&steps] { ++steps; });
  const float times[] = {0.5f, 1.25f, 1.75f, 2.5f};
  float now = 0.0f;
  for (int i = 0; i < 4; ++i) {
    // The times are absolute, so each step is the difference: 0.5, 0.75, 0.5 and 0.75 s. The
    // second and the fourth cross a loop boundary.
    Step(times[i] - now);
    now = times[i];
    EXPECT_NEAR(box.value, c.expected[i], 1e-4f) << "at " << now;
  }
  // Far past the end for all cases. The two-loop case has already finished at 2 s, so here it must
  // neither write a new value nor count another loop.
  Step(10.0f);
  EXPECT_NEAR(box.value, c.expected[4], 1e-4f) << "at the end";
  EXPECT_EQ(steps, c.loops);
  EXPECT_TRUE(t->IsComplete());
}

// Yoyo appears with both parities: an odd number of loops ends at 10, an even number back at 0.
INSTANTIATE_TEST_SUITE_P(Tween, LoopModes,
                         ::testing::Values(LoopCase{LoopType::Restart, 3, {5.0f, 2.5f, 7.5f, 5.0f, 10.0f}},
                                           LoopCase{LoopType::Yoyo, 3, {5.0f, 7.5f, 2.5f, 5.0f, 10.0f}},
                                           LoopCase{LoopType::Yoyo, 2, {5.0f, 7.5f, 2.5f, 0.0f, 0.0f}},
                                           LoopCase{LoopType::Incremental, 3, {5.0f, 12.5f, 17.5f, 25.0f, 30.0f}}));

TEST_F(TweenBasics, EndlessLoopsNeverComplete) {
  FloatBox box;
  Ref<Tweener> t = box.To(10.0f, 1.0f);
  t->SetLoops(-1);
  int steps = 0;
  t->OnStepComplete([&steps] { ++steps; });
  // 401 steps of 0.25 s make 100.25 s: 100 finished loops and a quarter of the next, hence 2.5.
  Step(0.25f, 401);
  EXPECT_EQ(steps, 100);
  EXPECT_NEAR(box.value, 2.5f, 1e-3f);
  EXPECT_TRUE(t->IsPlaying());
  EXPECT_FALSE(t->IsComplete());
  EXPECT_TRUE(std::isinf(t->Duration()));
}

TEST_F(TweenBasics, DelayWaitsAndTheStartValueIsReadAfterIt) {
  FloatBox box;
  Ref<Tweener> t = box.To(10.0f, 1.0f);
  t->SetDelay(0.5f);
  log.Watch(*t, "t", false);
  // Still inside the delay, where not even Start fires.
  Step(0.25f);
  EXPECT_EQ(box.writes, 0);
  EXPECT_TRUE(log.Take().empty());
  box.value = 6.0f;  // changed during the delay: the tween starts from here
  Step(0.5f);
  EXPECT_EQ(log.Take(), (Strings{"t.Start", "t.Play"}));
  EXPECT_NEAR(box.value, 7.0f, 1e-4f);  // 0.25 s into the loop: 6 + 4 * 0.25
  // Elapsed leaves the delay out: 0.75 s have passed, 0.5 of them waiting.
  EXPECT_NEAR(t->Elapsed(), 0.25f, 1e-6f);
}

TEST_F(TweenBasics, PausePlayRewindRestartGoto) {
  FloatBox box;
  Ref<Tweener> t = box.To(10.0f, 1.0f);
  log.Watch(*t, "t", false);
  Step(0.5f);
  log.Take();

  t->Pause();
  // A repeated Pause or Play changes no state and so fires no event; the log holds one of each.
  t->Pause();
  Step(0.25f);
  EXPECT_FLOAT_EQ(box.value, 5.0f);
  t->Play();
  t->Play();
  EXPECT_EQ(log.Take(), (Strings{"t.Pause", "t.Play"}));
  // Time spent paused is not made up: the value goes on from 5 to 7.5.
  Step(0.25f);
  EXPECT_FLOAT_EQ(box.value, 7.5f);

  // Rewind also leaves the tween paused, so the step below does not move it.
  t->Rewind();
  EXPECT_FLOAT_EQ(box.value, 0.0f);
  EXPECT_FALSE(t->IsPlaying());
  t->Rewind();  // already there: no second event
  EXPECT_EQ(log.Take(), (Strings{"t.Rewind"}));
  Step(0.25f);
  EXPECT_FLOAT_EQ(box.value, 0.0f);

  // Fires Play but no second Start, and no Rewind, as the tween already stands at its beginning.
  t->Restart();
  EXPECT_EQ(log.Take(), (Strings{"t.Play"}));
  Step(0.25f);
  EXPECT_FLOAT_EQ(box.value, 2.5f);

  // Without the second argument Goto leaves the tween paused, and it does so without a Pause
  // event: the next Take finds only the Play of the second Goto.
  t->Goto(0.8f);
  EXPECT_FLOAT_EQ(box.value, 8.0f);
  EXPECT_FALSE(t->IsPlaying());
  Step(0.1f);
  EXPECT_FLOAT_EQ(box.value, 8.0f);
  t->Goto(0.2f, true);
  EXPECT_FLOAT_EQ(box.value, 2.0f);
  EXPECT_EQ(log.Take(), (Strings{"t.Play"}));
  t->Goto(5.0f);  // past the end: completes like playing there would
  EXPECT_FLOAT_EQ(box.value, 10.0f);
  EXPECT_EQ(log.Take(), (Strings{"t.StepComplete", "t.Complete", "t.Kill"}));
  EXPECT_FALSE(t->IsAlive());
}

TEST_F(TweenBasics, KillWithAndWithoutComplete) {
  FloatBox a;
  FloatBox b;
  FloatBox endless;
  Ref<Tweener> ta = a.To(10.0f, 2.0f);
  Ref<Tweener> tb = b.To(10.0f, 2.0f);
  Ref<Tweener> te = endless.To(10.0f, 1.0f);
  te->SetLoops(-1, LoopType::Incremental);
  log.Watch(*ta, "a", false);
  log.Watch(*tb, "b", false);
  log.Watch(*te, "e", false);
  Step(0.25f);
  Step(1.0f);  // the endless one is in its second loop
  log.Take();

  ta->Kill();
  tb->Kill(true);
  // An endless tween has no final value, so completing it runs to the end of the current loop: the
  // second incremental loop goes from 10 to 20.
  te->Kill(true);
  EXPECT_EQ(log.Take(), (Strings{"a.Kill", "b.StepComplete", "b.Complete", "b.Kill", "e.StepComplete", "e.Complete",
                                 "e.Kill"}));
  EXPECT_FLOAT_EQ(a.value, 6.25f);
  EXPECT_FLOAT_EQ(b.value, 10.0f);
  EXPECT_FLOAT_EQ(endless.value, 20.0f) << "the end of the loop it was in";
  EXPECT_FALSE(ta->IsAlive());
  EXPECT_FALSE(ta->IsComplete());
  // Neither call may revive the tween or fire a second Kill.
  ta->Play();
  ta->Kill();
  Step(0.25f);
  EXPECT_FLOAT_EQ(a.value, 6.25f);
  EXPECT_TRUE(log.Take().empty()) << "a dead tween does nothing";
}

TEST_F(TweenBasics, KillStopsWhereItIs) {
  FloatBox box;
  Ref<Tweener> t = box.To(10.0f, 1.0f);
  bool completed = false;
  t->OnComplete([&completed] { completed = true; });
  Step(0.4f);
  t->Kill();
  Step(1.0f);
  EXPECT_FLOAT_EQ(box.value, 4.0f);
  EXPECT_FALSE(completed);
}

TEST_F(TweenBasics, CallbacksMayKillOrReplaceWhileRunning) {
  FloatBox box;
  Ref<Tweener> t = box.To(10.0f, 1.0f);
  // Update is left out because an event holds one callback, and the OnUpdate below takes that
  // place.
  log.Watch(*t, "t", false);
  int updates = 0;
  // A plain pointer, because a Ref captured by the tween's own callback would make the tween hold
  // itself; `t` keeps it alive for the test.
  Tweener* raw = t.get();
  t->OnUpdate([raw, &updates] {
    ++updates;
    // The first step counts 1 and installs this callback, the second adds 100 and kills, which
    // gives 101. Had the old one stayed attached too, the total would be higher.
    raw->OnUpdate([raw, &updates] {  // replaces the running callback
      updates += 100;
      raw->Kill();
    });
    if (updates > 100) raw->Kill();  // still reads its own captures
  });
  Step(0.25f);
  Step(0.25f);
  EXPECT_EQ(updates, 101);
  EXPECT_FALSE(t->IsAlive());
  EXPECT_EQ(log.Take(), (Strings{"t.Start", "t.Play", "t.Kill"}));
}

TEST_F(TweenBasics, UpdateKillingItselfStopsTheStep) {
  FloatBox box;
  Ref<Tweener> t = box.To(10.0f, 1.0f);
  log.Watch(*t, "t", false);
  Tweener* raw = t.get();
  // Update comes before StepComplete and Complete, so a kill here suppresses both, even in a step
  // that reaches the end.
  t->OnUpdate([raw] { raw->Kill(); });
  Step(2.0f);  // reaches the end, but Update kills it first
  EXPECT_EQ(log.Take(), (Strings{"t.Start", "t.Play", "t.Kill"}));
}

TEST_F(TweenBasics, WithoutAutoKillItStaysAndCanRestart) {
  FloatBox box;
  Ref<Tweener> t = box.To(10.0f, 1.0f);
  t->SetAutoKill(false);
  Step(2.0f);
  EXPECT_TRUE(t->IsComplete());
  EXPECT_TRUE(t->IsActive());
  t->Play();  // complete: nothing
  Step(0.5f);
  EXPECT_FLOAT_EQ(box.value, 10.0f);
  // Goes back to the start value of 0 kept from the first run. Reading the start again would find
  // 10 and leave nothing to move.
  t->Restart();
  Step(0.5f);
  EXPECT_FLOAT_EQ(box.value, 5.0f);
}

TEST_F(TweenBasics, SpeedBasedDurationComesFromTheDistance) {
  GameObject* object = GameObject::Create("mover");
  object->transform()->setPosition(Vector3(1, 0, 0));
  Ref<Tweener> t = TransformTweens::Move(object->transform(), Vector3(1, 6, 8), 4.0f);
  t->SetSpeedBased().SetEase(Ease::Linear);
  // The distance is known once the tween has started and read its start position, so the duration
  // is checked after a step.
  Step(0.5f);
  EXPECT_FLOAT_EQ(t->Duration(), 2.5f);  // 10 units at 4 per second
  // 0.5 of 2.5 s is a fifth of the way: 6 / 5 = 1.2 and 8 / 5 = 1.6.
  EXPECT_EQ(object->transform()->position(), Vector3(1, 1.2f, 1.6f));
}

TEST_F(TweenBasics, TimeScalesAndUnscaledTime) {
  FloatBox scaled;
  FloatBox unscaled;
  FloatBox fast;
  Ref<Tweener> ts = scaled.To(10.0f, 1.0f);
  Ref<Tweener> tu = unscaled.To(10.0f, 1.0f);
  tu->SetUpdate(true);
  Ref<Tweener> tf = fast.To(10.0f, 1.0f);
  tf->SetTimeScale(2.0f);
  Runtime::RunFrames(1, 0.1f);  // the tween step runs in the frame
  EXPECT_NEAR(scaled.value, 1.0f, 1e-5f);
  EXPECT_NEAR(fast.value, 2.0f, 1e-5f);
  Time::setTimeScale(0.0f);
  Runtime::RunFrames(2, 0.1f);
  EXPECT_NEAR(scaled.value, 1.0f, 1e-5f) << "scaled time stopped";
  EXPECT_NEAR(unscaled.value, 3.0f, 1e-5f) << "unscaled time goes on";
  Time::setTimeScale(1.0f);
  // The manager has a scale of its own: the 0.1 s frame counts as 0.05 s, which moves the value
  // from 1.0 to 1.5.
  TweenManager::instance().setTimeScale(0.5f);
  Runtime::RunFrames(1, 0.1f);
  // The manager is shared by all tests in the process, so the scale is put back.
  TweenManager::instance().setTimeScale(1.0f);
  EXPECT_NEAR(scaled.value, 1.5f, 1e-5f);
}

TEST_F(TweenBasics, DestroyedTargetKillsTheTweenAndIsNotWritten) {
  GameObject* doomed = GameObject::Create("doomed");
  GameObject* other = GameObject::Create("other");
  FloatBox box;
  Ref<Tweener> t = box.To(10.0f, 2.0f);
  // Tied to the object by hand, since a plain value tween has no target; the move below is tied to
  // the transform instead. Both must notice the destruction.
  t->SetTarget(doomed);
  Ref<Tweener> move = TransformTweens::Move(doomed->transform(), Vector3(5, 0, 0), 2.0f);
  Ref<Tweener> survivor = TransformTweens::Move(other->transform(), Vector3(5, 0, 0), 2.0f);
  log.Watch(*t, "t", false);
  log.Watch(*move, "move", false);
  Runtime::RunFrames(1, 0.25f);
  Object::Destroy(doomed);
  Runtime::RunFrames(1, 0.25f);  // destroyed at the end of this frame
  const int writes = box.writes;
  // Empties the log before the kills are due: the tweens find their target gone in the step after
  // the destruction.
  log.Take();
  // Two more seconds, enough for the survivor to finish its move and for a tween left alive to
  // give itself away by writing.
  Runtime::RunFrames(8, 0.25f);
  EXPECT_EQ(box.writes, writes);
  EXPECT_EQ(log.Take(), (Strings{"t.Kill", "move.Kill"}));
  EXPECT_FALSE(t->IsAlive());
  EXPECT_FALSE(move->IsAlive());
  EXPECT_EQ(other->transform()->position().x, 5.0f);
}

TEST_F(TweenBasics, KillByTargetKillsOnlyThatTargetsTweens) {
  GameObject* a = GameObject::Create("a");
  GameObject* b = GameObject::Create("b");
  Ref<Tweener> a1 = TransformTweens::Move(a->transform(), Vector3(1, 0, 0), 1.0f);
  Ref<Tweener> a2 = TransformTweens::Scale(a->transform(), 2.0f, 1.0f);
  Ref<Tweener> b1 = TransformTweens::Move(b->transform(), Vector3(1, 0, 0), 1.0f);
  // Nothing has been stepped yet, so completing must start both tweens and take them straight to
  // their end values. The result is the number of tweens killed.
  EXPECT_EQ(TweenManager::instance().Kill(a->transform(), true), 2);
  EXPECT_EQ(a->transform()->position(), Vector3(1, 0, 0));
  EXPECT_EQ(a->transform()->localScale(), Vector3(2, 2, 2));
  EXPECT_FALSE(a1->IsAlive());
  EXPECT_FALSE(a2->IsAlive());
  EXPECT_TRUE(b1->IsAlive());
}

TEST_F(TweenBasics, TransformTweensMoveRotateAndScale) {
  GameObject* parent = GameObject::Create("parent");
  GameObject* child = GameObject::Create("child");
  child->transform()->SetParent(parent->transform());
  parent->transform()->setPosition(Vector3(10, 0, 0));
  // The returned Refs are dropped at once here, so the tweens must stay alive without the caller
  // holding them.
  TransformTweens::LocalMove(child->transform(), Vector3(0, 2, 0), 1.0f)->SetEase(Ease::Linear);
  TransformTweens::Rotate(parent->transform(), Vector3(0, 90, 0), 1.0f)->SetEase(Ease::Linear);
  TransformTweens::Scale(parent->transform(), Vector3(3, 1, 1), 1.0f)->SetEase(Ease::Linear);
  Step(0.5f);
  EXPECT_EQ(child->transform()->localPosition(), Vector3(0, 1, 0));
  EXPECT_NEAR(parent->transform()->eulerAngles().y, 45.0f, 1e-3f);
  EXPECT_EQ(parent->transform()->localScale(), Vector3(2, 1, 1));
  Step(0.5f);
  EXPECT_EQ(parent->transform()->rotation(), Quaternion::Euler(0, 90, 0));
}

TEST_F(TweenBasics, ColoursVectorsAndTurnsThatKeepTurning) {
  Color colour(0, 0, 0, 1);
  Vector2 v2;
  GameObject* spinner = GameObject::Create("spinner");
  Tweens::To([&] { return colour; }, [&](const Color& c) { colour = c; }, Color(1, 0.5f, 0, 0), 1.0f)
      ->SetEase(Ease::Linear);
  Tweens::To([&] { return v2; }, [&](const Vector2& v) { v2 = v; }, Vector2(4, -2), 1.0f)->SetEase(Ease::Linear);
  // Incremental turns continue the same way: two quarter turns make a half turn.
  TransformTweens::LocalRotate(spinner->transform(), Vector3(0, 90, 0), 1.0f)
      ->SetLoops(2, LoopType::Incremental)
      .SetEase(Ease::Linear);
  Step(0.5f);
  EXPECT_EQ(colour, Color(0.5f, 0.25f, 0, 0.5f));
  EXPECT_EQ(v2, Vector2(2, -1));
  // At 1.5 s the second turn is half done: 90 + 45 = 135 degrees.
  Step(1.0f);
  EXPECT_EQ(spinner->transform()->localRotation(), Quaternion::Euler(0, 135, 0));
  Step(0.5f);
  EXPECT_EQ(spinner->transform()->localRotation(), Quaternion::Euler(0, 180, 0));
}

TEST_F(TweenBasics, TweensMadeDuringAStepWaitForTheNext) {
  FloatBox first;
  FloatBox second;
  Ref<Tweener> made;
  Ref<Tweener> t = first.To(1.0f, 0.5f);
  // Runs in the middle of the manager's update, so a new tween is added while the running ones are
  // being stepped.
  t->OnStart([&] { made = second.To(10.0f, 1.0f); });
  Step(0.25f);
  ASSERT_TRUE(made);
  EXPECT_EQ(second.writes, 0);
  // The new tween gets this step alone, so it stands at 2.5; counting the step that made it would
  // give 5.
  Step(0.25f);
  EXPECT_FLOAT_EQ(second.value, 2.5f);
}

TEST_F(TweenBasics, DestroyingATweenObjectKillsIt) {
  FloatBox box;
  Ref<Tweener> t = box.To(10.0f, 1.0f);
  bool killed = false;
  t->OnKill([&killed] { killed = true; });
  Object::DestroyImmediate(t.get());
  // Destroying the object goes through the normal kill, so OnKill still fires.
  EXPECT_TRUE(killed);
  EXPECT_FALSE(t->IsActive());
}

TEST_F(TweenBasics, RunningTweensAllocateNothingPerFrame) {
  std::vector<GameObject*> objects;
  for (int i = 0; i < 50; ++i) objects.push_back(GameObject::Create("o"));
  for (int i = 0; i < 50; ++i) {
    Transform* t = objects[static_cast<std::size_t>(i)]->transform();
    TransformTweens::Move(t, Vector3(1, 2, 3), 0.3f)->SetLoops(-1, LoopType::Yoyo).OnUpdate([] {});
    TransformTweens::Path(t, {Vector3(1, 0, 0), Vector3(2, 1, 0), Vector3(0, 3, 1)}, 0.7f, PathType::CatmullRom)
        ->SetLoops(-1);
    Ref<Sequence> s = Tweens::NewSequence();
    s->Append(TransformTweens::Scale(t, 2.0f, 0.2f).get())
        .AppendCallback([] {})
        .Join(TransformTweens::Rotate(t, Vector3(0, 180, 0), 0.1f).get())
        .AppendInterval(0.1f);
    // Alternates the loop type so that replaying forwards and running backwards both count towards
    // the allocation check.
    s->SetLoops(-1, i % 2 == 0 ? LoopType::Yoyo : LoopType::Restart);
  }
  // Lets the tweens start before counting begins, so that one-time work at the start stays out of
  // the result.
  Runtime::RunFrames(10, 1.0f / 60.0f);
  AllocationCounter counter;
  // About 1.67 s, so the 0.3 s moves turn around several times and loop changes are covered too.
  Runtime::RunFrames(100, 1.0f / 60.0f);
  EXPECT_EQ(counter.allocations(), 0);
  // Three per object: the move, the path and the sequence. Tweens nested in a sequence are not
  // counted, so 50 * 3 = 150.
  EXPECT_EQ(TweenManager::instance().playingCount(), 150);
}

}  // namespace
}  // namespace engine::test
