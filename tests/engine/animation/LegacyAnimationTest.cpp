/*
 * Tests the Animation component, which plays clips by name without a controller: automatic start,
 * stopping at the end, wrap mode override and clip removal. Some tests step it through whole
 * frames and others call Advance directly.
 */
#include "engine/animation/Animation.h"
#include "tests/engine/animation/AnimationTestSupport.h"

namespace engine::test {
namespace {

class LegacyAnimationTest : public AnimationTest {
 protected:
  void SetUp() override {
    AnimationTest::SetUp();
    open = MakeClip("open", 0.3f, WrapMode::Once, {MakeEvent(0.3f, "Hit")});
    spin = MakeClip("spin", 0.2f, WrapMode::Once, {MakeEvent(0.1f, "OnInt")});
    object = GameObject::Create("door");
    receiver = object->AddComponent<EventReceiver>();
    animation = object->AddComponent<Animation>();
    animation->setClips({open, spin});
    // Picks the default clip, which has to be set before the first frame because Start plays it
    // then.
    animation->setClip(open.get());
  }
  Ref<AnimationClip> open, spin;
  GameObject* object = nullptr;
  EventReceiver* receiver = nullptr;
  Animation* animation = nullptr;
};

TEST_F(LegacyAnimationTest, PlaysAutomaticallyAndStopsAfterTheEndEvent) {
  EXPECT_EQ(animation->GetClipCount(), 2);
  Runtime::RunFrames(1, 0.1f);  // Start plays the default clip, then the frame advances it
  EXPECT_TRUE(animation->IsPlaying("open"));
  // The third frame reaches 0.3 s, the clip's end: the end event fires first, then playback stops.
  Runtime::RunFrames(2, 0.1f);
  EXPECT_EQ(receiver->Take(), (Lines{"Hit"}));
  EXPECT_FALSE(animation->isPlaying());
  Runtime::RunFrames(3, 0.1f);
  EXPECT_EQ(receiver->Take(), (Lines{}));
}

TEST_F(LegacyAnimationTest, PlayByNameStopAndWrapModeOverride) {
  EXPECT_FALSE(animation->Play("missing"));
  EXPECT_TRUE(animation->Play("spin"));
  EXPECT_FALSE(animation->IsPlaying("open"));
  animation->Stop("open");  // not playing: nothing happens
  EXPECT_TRUE(animation->IsPlaying("spin"));
  animation->Stop();
  EXPECT_FALSE(animation->isPlaying());

  // The component's wrap mode takes precedence over the clip's own Once, so spin now loops. Ten
  // steps of 0.1 s pass its event at 0.1 five times.
  animation->setWrapMode(WrapMode::Loop);
  animation->Play("spin");
  for (int i = 0; i < 10; ++i) animation->Advance(0.1f);  // five loops of 0.2
  EXPECT_EQ(receiver->Take().size(), 5u);
  EXPECT_TRUE(animation->isPlaying());

  animation->setWrapMode(WrapMode::ClampForever);
  animation->Play("open");
  animation->Advance(1.0f);
  EXPECT_TRUE(animation->isPlaying());  // holds at the end
  EXPECT_EQ(receiver->Take(), (Lines{"Hit"}));
  // Removing the clip that is being held also stops playback.
  animation->RemoveClip("open");
  EXPECT_FALSE(animation->isPlaying());
  EXPECT_EQ(animation->GetClip("open"), nullptr);
}

}  // namespace
}  // namespace engine::test
