/*
 * Builds sequences from tweens, intervals and callback points, feeds them time by hand and checks
 * where each part sits on the timeline and when it runs. The tweens read and write local floats
 * through references, so those floats must outlive the steps that move them. Callbacks and watched
 * events land in the fixture's shared log, and Take empties it, so a later check sees just what
 * has happened since.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/tween/Tweens.h"
#include "tests/engine/tween/TweenTestSupport.h"

namespace engine::test {
namespace {

using Strings = std::vector<std::string>;

class TweenSequenceTest : public TweenTest {
 protected:
  // A linear tween of `value` to `end`.
  static Ref<Tweener> To(float& value, float end, float duration) {
    Ref<Tweener> t = Tweens::To([&value] { return value; }, [&value](const float& v) { value = v; }, end, duration);
    t->SetEase(Ease::Linear);
    return t;
  }
  // The text is copied into the callback, so a temporary may be passed; the log is reached through
  // the fixture, which must outlive the callback.
  TweenCallback Mark(const std::string& line) {
    return [this, line] { log.lines.push_back(line); };
  }
};

TEST_F(TweenSequenceTest, AppendJoinInsertAndIntervalsPlaceTweens) {
  float a = 0, b = 0, c = 0, d = 0;
  Ref<Sequence> s = Tweens::NewSequence();
  Ref<Tweener> ta = To(a, 1, 1.0f);
  ta->SetDelay(0.5f);
  s->Append(ta.get());                 // 0 .. 1.5 (its delay counts)
  s->AppendInterval(0.25f);            // 1.5 .. 1.75
  s->Join(To(b, 1, 0.5f).get());       // joins the interval: 1.5
  // Append goes after whatever ends last: the interval ends at 1.75 but the joined tween ends at
  // 1.5 + 0.5 = 2.0.
  s->Append(To(c, 1, 1.0f).get());     // 2.0
  s->Insert(4.0f, To(d, 1, 0.5f).get());
  // The interval takes up time but is no child, so just the four tweens count.
  ASSERT_EQ(s->childCount(), 4);
  EXPECT_FLOAT_EQ(s->childStart(0), 0.0f);
  EXPECT_FLOAT_EQ(s->childStart(1), 1.5f);
  EXPECT_FLOAT_EQ(s->childStart(2), 2.0f);
  EXPECT_FLOAT_EQ(s->childStart(3), 4.0f);
  EXPECT_FLOAT_EQ(s->Duration(), 4.5f);
  // Half of this second is spent in the delay of `a`, which leaves 0.5 s of its tween.
  Step(1.0f);
  EXPECT_FLOAT_EQ(a, 0.5f);
  EXPECT_FLOAT_EQ(b, 0.0f);
  Step(1.5f);  // 2.5
  EXPECT_FLOAT_EQ(a, 1.0f);
  EXPECT_FLOAT_EQ(b, 1.0f);
  EXPECT_FLOAT_EQ(c, 0.5f);
  EXPECT_FLOAT_EQ(d, 0.0f);
  Step(2.0f);
  EXPECT_FLOAT_EQ(d, 1.0f);
  EXPECT_FALSE(s->IsAlive());
}

TEST_F(TweenSequenceTest, CallbackPointsFireInTimelineOrder) {
  float a = 0;
  for (float step : {0.1f, 10.0f}) {  // small steps and one jump over everything
    SCOPED_TRACE(step);
    Ref<Sequence> s = Tweens::NewSequence();
    // On the second pass `a` already stands at 1, so this tween moves nothing; only its Complete
    // event matters here.
    Ref<Tweener> ta = To(a, 1, 1.0f);
    ta->OnComplete(Mark("a.Complete"));
    s->AppendCallback(Mark("at 0"));
    s->Append(ta.get());
    s->AppendCallback(Mark("at 1"));
    s->InsertCallback(0.5f, Mark("at 0.5"));
    s->AppendInterval(0.5f);
    s->AppendCallback(Mark("at 1.5"));
    // Added last but placed before "at 1.5". Points at the same time fire in the order they were
    // added, and after the Complete of a tween that ends there.
    s->InsertCallback(1.0f, Mark("at 1 again"));
    s->OnComplete(Mark("s.Complete"));
    EXPECT_FLOAT_EQ(s->Duration(), 1.5f);
    // The cap of 40 steps ends the loop even if the sequence never dies; at 0.1 s it allows 4 s
    // for a 1.5 s timeline.
    for (int i = 0; i < 40 && s->IsAlive(); ++i) Step(step);
    EXPECT_EQ(log.Take(), (Strings{"at 0", "at 0.5", "a.Complete", "at 1", "at 1 again", "at 1.5", "s.Complete"}));
  }
}

TEST_F(TweenSequenceTest, CallbackFiresOnTheFrameThatReachesIt) {
  Ref<Sequence> s = Tweens::NewSequence();
  s->AppendInterval(0.5f).AppendCallback(Mark("half")).AppendInterval(0.5f);
  Step(0.25f);
  EXPECT_TRUE(log.lines.empty());
  Step(0.25f);
  EXPECT_EQ(log.Take(), (Strings{"half"}));
  Step(0.25f);
  EXPECT_TRUE(log.lines.empty());
}

TEST_F(TweenSequenceTest, LaterTweensStartFromWhereEarlierOnesLeft) {
  float x = 0;
  Ref<Sequence> s = Tweens::NewSequence();
  // Both tweens drive the same float. The second reads its start only when its turn comes, so it
  // runs from 10 to 20 and gives 15 halfway; a start of 0 read at creation would give 10.
  s->Append(To(x, 10, 1.0f).get()).Append(To(x, 20, 1.0f).get());
  Step(0.5f);
  EXPECT_FLOAT_EQ(x, 5.0f);
  Step(1.0f);
  EXPECT_FLOAT_EQ(x, 15.0f);
  Step(1.0f);
  EXPECT_FLOAT_EQ(x, 20.0f);
}

TEST_F(TweenSequenceTest, RestartLoopsReplayChildrenAndCallbacks) {
  float x = 0;
  Ref<Sequence> s = Tweens::NewSequence();
  s->AppendCallback(Mark("start")).Append(To(x, 10, 1.0f).get()).AppendCallback(Mark("end"));
  s->SetLoops(2, LoopType::Restart);
  s->OnStepComplete(Mark("step"));
  Step(0.5f);
  Step(0.75f);  // 1.25: second loop, replayed from the start
  EXPECT_NEAR(x, 2.5f, 1e-4f);
  Step(1.0f);
  // The step from 0.5 to 1.25 crosses the loop boundary: it fires the points on both sides of it,
  // "end" and then the new "start", before it reports StepComplete.
  EXPECT_EQ(log.Take(), (Strings{"start", "end", "start", "step", "end", "step"}));
  EXPECT_FLOAT_EQ(x, 10.0f);
}

TEST_F(TweenSequenceTest, YoyoLoopsPassCallbacksBackwards) {
  float x = 0;
  Ref<Sequence> s = Tweens::NewSequence();
  s->Append(To(x, 10, 1.0f).get()).InsertCallback(0.25f, Mark("quarter")).InsertCallback(0.75f, Mark("three"));
  s->SetLoops(2, LoopType::Yoyo);
  Step(0.5f, 2);
  EXPECT_EQ(log.Take(), (Strings{"quarter", "three"}));
  // The local time runs from 1.0 back to 0.5 and passes 0.75 on the way, so "three" fires a second
  // time.
  Step(0.5f);  // 1.5: halfway back
  EXPECT_FLOAT_EQ(x, 5.0f);
  EXPECT_EQ(log.Take(), (Strings{"three"}));
  Step(0.5f);
  EXPECT_FLOAT_EQ(x, 0.0f);
  EXPECT_EQ(log.Take(), (Strings{"quarter"}));
}

TEST_F(TweenSequenceTest, RewindPutsChildrenBack) {
  float x = 0, y = 0;
  Ref<Sequence> s = Tweens::NewSequence();
  s->Append(To(x, 10, 1.0f).get()).Append(To(y, 5, 1.0f).get()).InsertCallback(0.5f, Mark("half"));
  // `x` is finished at 10 and `y` is halfway at 2.5, so the rewind has to restore a finished child
  // and a running one.
  Step(1.5f);
  log.Take();
  s->Rewind();
  EXPECT_FLOAT_EQ(x, 0.0f);
  EXPECT_FLOAT_EQ(y, 0.0f);
  EXPECT_TRUE(log.lines.empty()) << "rewinding fires no callback points";
  s->Play();
  Step(0.5f);
  EXPECT_EQ(log.Take(), (Strings{"half"}));
  EXPECT_FLOAT_EQ(x, 5.0f);
}

TEST_F(TweenSequenceTest, KillTakesChildrenAlongAndNestedOnesCannotBeControlled) {
  float x = 0, y = 0;
  Ref<Sequence> s = Tweens::NewSequence();
  Ref<Tweener> a = To(x, 10, 1.0f);
  Ref<Tweener> b = To(y, 10, 1.0f);
  s->Append(a.get()).Append(b.get());
  log.Watch(*a, "a", false);
  log.Watch(*s, "s", false);
  Step(0.5f);
  EXPECT_EQ(log.Take(), (Strings{"s.Start", "s.Play", "a.Start"})) << "nested tweens fire no Play";
  // Calls on a nested tween have no effect: after the next step `x` is at 7.5 for 0.75 s, neither
  // held at 5 nor moved to 9.
  a->Pause();
  a->Kill();
  a->Goto(0.9f);
  Step(0.25f);
  EXPECT_FLOAT_EQ(x, 7.5f) << "the sequence alone moves its children";
  EXPECT_TRUE(log.Take().empty());
  s->Kill();
  // Children report their Kill before the sequence reports its own.
  EXPECT_EQ(log.Take(), (Strings{"a.Kill", "s.Kill"}));
  EXPECT_FALSE(a->IsAlive());
  EXPECT_FALSE(b->IsAlive());
  Step(1.0f);
  EXPECT_FLOAT_EQ(y, 0.0f);
}

TEST_F(TweenSequenceTest, RefusesChangesOnceStartedAndTweensThatCannotJoin) {
  float x = 0;
  Ref<Sequence> s = Tweens::NewSequence();
  Ref<Tweener> running = To(x, 1, 1.0f);
  Step(0.1f);  // `running` started on its own; `s` started empty and completed
  // Made after the step, so it has not started yet and the refusal can only be due to the tween.
  Ref<Sequence> t = Tweens::NewSequence();
  t->Append(running.get());
  EXPECT_EQ(t->childCount(), 0);
  Ref<Sequence> u = Tweens::NewSequence();
  Ref<Tweener> fresh = To(x, 1, 1.0f);
  u->Append(fresh.get());
  t->Append(fresh.get());  // already in u
  EXPECT_EQ(t->childCount(), 0);
  u->Append(u.get());
  EXPECT_EQ(u->childCount(), 1);
  // This step starts `u`, which closes it to further additions.
  Step(0.1f);
  u->AppendCallback(Mark("late"));
  EXPECT_EQ(u->callbackCount(), 0);
  EXPECT_FALSE(s->IsAlive());
}

TEST_F(TweenSequenceTest, EndlessAndSpeedBasedChildrenAreMadeFinite) {
  float x = 0;
  Ref<Sequence> s = Tweens::NewSequence();
  Ref<Tweener> t = To(x, 10, 2.0f);
  // Inside a sequence both settings are dropped: the tween runs one loop, and 2.0 stays a time in
  // seconds. Read as a speed it would give 10 / 2 = 5 s.
  t->SetLoops(-1).SetSpeedBased();
  s->Append(t.get());
  EXPECT_FLOAT_EQ(s->Duration(), 2.0f);
  Step(1.0f);
  EXPECT_FLOAT_EQ(x, 5.0f);
}

TEST_F(TweenSequenceTest, SequencesNest) {
  float x = 0;
  Ref<Sequence> outer = Tweens::NewSequence();
  Ref<Sequence> inner = Tweens::NewSequence();
  inner->AppendCallback(Mark("inner start")).Append(To(x, 10, 1.0f).get()).AppendCallback(Mark("inner end"));
  outer->AppendInterval(0.5f).Append(inner.get()).AppendCallback(Mark("outer end"));
  Step(1.0f);
  EXPECT_FLOAT_EQ(x, 5.0f);
  // One step crosses 1.5, where the inner and the outer end callbacks both lie; the inner one
  // comes first.
  Step(1.0f);
  EXPECT_EQ(log.Take(), (Strings{"inner start", "inner end", "outer end"}));
  EXPECT_FALSE(inner->IsAlive());
}

}  // namespace
}  // namespace engine::test
