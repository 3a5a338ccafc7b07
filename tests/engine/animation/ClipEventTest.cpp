/*
 * Steps a ClipPlayback directly, without an Animator, and checks which clip events reach the
 * receivers, in what order and how often. The tests cover loops, clips that play once, zero-length
 * clips, argument choice, missing receivers, very large steps and clips edited while playing. The
 * fixture's Advance runs a number of steps and then takes the lines, so one result covers the
 * whole run of steps.
 */
#include "engine/animation/ClipPlayback.h"
#include "tests/engine/animation/AnimationTestSupport.h"

namespace engine::test {
namespace {

class ClipEventTest : public AnimationTest {
 protected:
  void SetUp() override {
    AnimationTest::SetUp();
    object = GameObject::Create("dancer");
    receiver = object->AddComponent<EventReceiver>();
  }
  // Steps of `dt` seconds, `times` times; answers the events received.
  Lines Advance(ClipPlayback& playback, double dt, int times = 1) {
    for (int i = 0; i < times; ++i) playback.Advance(dt, object);
    return receiver->Take();
  }
  GameObject* object = nullptr;
  EventReceiver* receiver = nullptr;
};

TEST_F(ClipEventTest, LoopFiresEachLoopWithTheEndEventBeforeTheNextStart) {
  Ref<AnimationClip> clip = MakeClip("walk", 1.0f, WrapMode::Loop);
  Ref<AnimationEvent> start = MakeEvent(0, "OnInt");
  start->intParameter = 0;
  Ref<AnimationEvent> mid = MakeEvent(0.5f, "OnInt");
  mid->intParameter = 5;
  Ref<AnimationEvent> end = MakeEvent(1.0f, "OnInt");
  end->intParameter = 10;
  clip->setEvents({end, mid, start});  // sorted by time on the way in
  ClipPlayback playback;
  playback.Start(clip.get());

  EXPECT_EQ(Advance(playback, 0), (Lines{"OnInt:0"}));  // the first advance includes the start, even with dt 0
  // 29 steps of 1/60 s reach about 0.483, just short of the event at 0.5.
  EXPECT_EQ(Advance(playback, 1.0 / 60, 29), (Lines{}));
  EXPECT_EQ(Advance(playback, 1.0 / 60), (Lines{"OnInt:5"}));  // float steps summing to 0.5 reach it
  // These steps end on the wrap at 1.0, where the end event and the next loop's start event both
  // fire in the same advance.
  EXPECT_EQ(Advance(playback, 1.0 / 60, 30), (Lines{"OnInt:10", "OnInt:0"}));
  EXPECT_EQ(Advance(playback, 0.5), (Lines{"OnInt:5"}));
  // One big step over two wraps fires every occurrence in order.
  EXPECT_EQ(Advance(playback, 2.0), (Lines{"OnInt:10", "OnInt:0", "OnInt:5", "OnInt:10", "OnInt:0", "OnInt:5"}));
  // Normalized time keeps counting whole loops: 1.5 s before the big step plus 2.0 s on a 1 s
  // clip.
  EXPECT_NEAR(playback.normalizedTime(), 3.5, 1e-9);
}

TEST_F(ClipEventTest, OnceClipFiresItsEndEventOnceAndHolds) {
  Ref<AnimationClip> clip = MakeClip("jump", 0.5f, WrapMode::Once, {MakeEvent(0.5f, "Hit"), MakeEvent(9, "Act")});
  ClipPlayback playback;
  playback.Start(clip.get());
  EXPECT_EQ(Advance(playback, 1.0 / 60, 29), (Lines{}));
  // An event past the length counts as at the end.
  EXPECT_EQ(Advance(playback, 1.0 / 60), (Lines{"Hit", "Act"}));
  EXPECT_EQ(Advance(playback, 1.0, 5), (Lines{}));
  // About 5.5 s have been played on a 0.5 s clip, so normalized time is near 11 although the pose
  // holds at the end.
  EXPECT_GT(playback.normalizedTime(), 10);  // time counts on
  // Restarting fires again from the start.
  playback.Start(clip.get(), 0.5);
  // Start's second argument is in seconds, so playback begins at the clip's end. The first advance
  // includes its starting position, which fires both end events even with dt 0.
  EXPECT_EQ(Advance(playback, 0), (Lines{"Hit", "Act"}));
}

TEST_F(ClipEventTest, ZeroLengthClipFiresOnceOnTheFirstAdvance) {
  for (WrapMode mode : {WrapMode::Once, WrapMode::Loop}) {
    // The event at 0.3 lies past the zero length and so counts as at the end. Loop mode must not
    // repeat here, and normalized time is fixed at 1 as there is no length to divide by.
    Ref<AnimationClip> clip = MakeClip("pose", 0, mode, {MakeEvent(0, "Hit"), MakeEvent(0.3f, "OnInt")});
    ClipPlayback playback;
    playback.Start(clip.get());
    EXPECT_EQ(Advance(playback, 1.0 / 60), (Lines{"Hit", "OnInt:0"}));
    EXPECT_EQ(Advance(playback, 1.0 / 60, 10), (Lines{}));
    EXPECT_DOUBLE_EQ(playback.normalizedTime(), 1.0);
  }
}

TEST_F(ClipEventTest, ArgumentFollowsTheReceivingMethod) {
  Ref<AnimationClip> clip = MakeClip("talk", 1, WrapMode::Once);
  GameObject* prop = GameObject::Create("prop");
  struct Case {
    const char* function;
    const char* expected;
  } cases[] = {{"Hit", "Hit"},
               {"OnInt", "OnInt:7"},
               {"OnFloat", "OnFloat:2.50"},
               {"OnString", "OnString:hello"},
               {"OnObject", "OnObject:prop"},
               {"OnEvent", "OnEvent:0.25"}};
  // Each event carries all four arguments, and the signature of the receiving method decides which
  // one is passed. The events share one time, so the comparison below also needs AddEvent to keep
  // them in the order added.
  for (const Case& c : cases) {
    Ref<AnimationEvent> e = MakeEvent(0.25f, c.function);
    e->intParameter = 7;
    e->floatParameter = 2.5f;
    e->stringParameter = "hello";
    e->objectReferenceParameter = Ref<Object>(prop);
    clip->AddEvent(e.get());
  }
  ClipPlayback playback;
  playback.Start(clip.get());
  Lines expected;
  for (const Case& c : cases) expected.push_back(c.expected);
  EXPECT_EQ(Advance(playback, 0.3), expected);
}

TEST_F(ClipEventTest, EveryReceiverOnTheObjectHearsAndMissingOnesWarn) {
  auto* second = object->AddComponent<EventReceiver>();
  Ref<AnimationClip> clip = MakeClip("wave", 1, WrapMode::Once, {MakeEvent(0.1f, "Hit"), MakeEvent(0.2f, "Nope")});
  ClipPlayback playback;
  playback.Start(clip.get());
  Debug::Capture capture;
  // The helper takes the lines of the first receiver; the second has its own record and is read
  // separately.
  EXPECT_EQ(Advance(playback, 0.5), (Lines{"Hit"}));
  EXPECT_EQ(second->Take(), (Lines{"Hit"}));
  EXPECT_TRUE(capture.Contains("AnimationEvent \"Nope\" of clip \"wave\" on \"dancer\" has no receiver",
                               LogType::Warning));
}

TEST_F(ClipEventTest, HugeStepOnATinyLoopFiresAtMostTheCap) {
  Ref<AnimationClip> clip = MakeClip("spin", 0.01f, WrapMode::Loop, {MakeEvent(0.005f, "Hit")});
  ClipPlayback playback;
  playback.Start(clip.get());
  // 100 s on a 0.01 s clip is about 10000 loops, so without a cap this one step would fire about
  // that many events.
  const Lines lines = Advance(playback, 100.0);
  EXPECT_GE(lines.size(), 1u);
  EXPECT_LE(lines.size(), static_cast<std::size_t>(ClipPlayback::kMaxLoopsPerAdvance + 1));
}

TEST_F(ClipEventTest, EventAddedDuringPlaybackCountsFromTheNextAdvance) {
  Ref<AnimationClip> clip = MakeClip("idle", 1, WrapMode::Loop, {MakeEvent(0.2f, "Act")});
  ClipPlayback playback;
  playback.Start(clip.get());
  // Runs inside Advance, when Act fires at 0.2. The new event at 0.3 lies within the same 0.5 s
  // step but is not fired until the next loop, when the third step passes 1.2 and 1.3.
  receiver->action = [&] { clip->AddEvent(MakeEvent(0.3f, "Hit").get()); };
  EXPECT_EQ(Advance(playback, 0.5), (Lines{"Act"}));
  EXPECT_EQ(Advance(playback, 0.5), (Lines{}));
  EXPECT_EQ(Advance(playback, 0.5), (Lines{"Act", "Hit"}));
}

}  // namespace
}  // namespace engine::test
