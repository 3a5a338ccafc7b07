/*
 * Checks how an AudioSource keeps its play position: when time moves, wraps, clamps, rewinds or
 * holds, and when the source counts as playing. The fixture gives each test a live source with a
 * one second clip, and the tests step the engine by quarter-second frames, so positions are exact
 * sums. No sound output is looked at, just the state the source reports.
 */
#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "tests/engine/audio/AudioTestSupport.h"

namespace engine::test {
namespace {

class AudioSourceTest : public AudioTest {
 protected:
  void SetUp() override {
    AudioTest::SetUp();
    source = GameObject::Create("speaker")->AddComponent<AudioSource>();
    // One second at 8 Hz is 8 samples, which four frames of 0.25 play through at normal pitch.
    clip = Clip(1.0f);
    source->setClip(clip.get());
  }
  AudioSource* source = nullptr;
  Ref<AudioClip> clip;
};

TEST_F(AudioSourceTest, ClipShape) {
  EXPECT_FLOAT_EQ(clip->length(), 1.0f);
  EXPECT_EQ(clip->channels(), 2);
  EXPECT_EQ(clip->frequency(), 8);
  // Bad sizes are raised to the lowest legal value instead of being refused: -5 samples become 0,
  // and 0 channels and 0 Hz become 1.
  const Ref<AudioClip> odd = AudioClip::Create("odd", -5, 0, 0);
  EXPECT_EQ(odd->samples(), 0);
  EXPECT_EQ(odd->channels(), 1);
  EXPECT_EQ(odd->frequency(), 1);
  // A clip with no data has length 0 and must not divide by a zero rate.
  const Ref<AudioClip> empty = MakeRef<AudioClip>();
  EXPECT_FLOAT_EQ(empty->length(), 0.0f);
}

TEST_F(AudioSourceTest, PlayAdvancesByFramesAndStopsAtTheEnd) {
  source->Play();
  EXPECT_TRUE(source->isPlaying());
  Frames(2);
  EXPECT_FLOAT_EQ(source->time(), 0.5f);
  Frames(2);  // reaches 1.0, the clip's end
  // Reaching the end without looping also rewinds, so the time reads 0 and not 1.0, and a further
  // frame leaves it there.
  EXPECT_FALSE(source->isPlaying());
  EXPECT_FLOAT_EQ(source->time(), 0.0f);
  Frames(1);
  EXPECT_FLOAT_EQ(source->time(), 0.0f);
}

TEST_F(AudioSourceTest, LoopWrapsRound) {
  source->loop = true;
  source->setPitch(1.5f);
  source->Play();
  Frames(3);  // 3 * 0.25 * 1.5 = 1.125
  EXPECT_TRUE(source->isPlaying());
  EXPECT_FLOAT_EQ(source->time(), 0.125f);
}

TEST_F(AudioSourceTest, PauseKeepsTimeStopRewinds) {
  source->Play();
  Frames(1);
  source->Pause();
  // Paused frames do not count: the time stays at 0.25, and the one frame after UnPause brings it
  // to 0.5.
  Frames(2);
  EXPECT_FALSE(source->isPlaying());
  EXPECT_FLOAT_EQ(source->time(), 0.25f);
  source->UnPause();
  Frames(1);
  EXPECT_FLOAT_EQ(source->time(), 0.5f);
  source->Stop();
  EXPECT_FLOAT_EQ(source->time(), 0.0f);
  source->UnPause();  // nothing paused: stays stopped
  EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioSourceTest, PlayStartsAtTimeOrRestarts) {
  source->setTime(0.5f);
  source->Play();
  Frames(1);
  EXPECT_FLOAT_EQ(source->time(), 0.75f);
  source->Play();  // already playing: from the start
  EXPECT_FLOAT_EQ(source->time(), 0.0f);
  // A time past the end is clamped to the clip's length, here 5.0 to 1.0.
  source->setTime(5.0f);
  EXPECT_FLOAT_EQ(source->time(), 1.0f);
}

TEST_F(AudioSourceTest, NothingPlaysWithoutAClipAndPitchStaysInRange) {
  source->setClip(nullptr);
  source->Play();
  EXPECT_FALSE(source->isPlaying());
  // A clip of length 0 is treated like no clip at all.
  source->setClip(MakeRef<AudioClip>().get());
  source->Play();
  EXPECT_FALSE(source->isPlaying());
  source->setPitch(-1.0f);
  EXPECT_FLOAT_EQ(source->pitch(), 0.0f);
  source->setPitch(9.0f);
  EXPECT_FLOAT_EQ(source->pitch(), 3.0f);
}

TEST_F(AudioSourceTest, NewClipStopsAndMuteKeepsTimeRunning) {
  source->mute = true;
  source->Play();
  // Mute does not hold the position, so one frame still moves it to 0.25.
  Frames(1);
  EXPECT_FLOAT_EQ(source->time(), 0.25f);
  const Ref<AudioClip> other = Clip(2.0f);
  // Changing the clip stops playback and rewinds, even in the middle of the old clip.
  source->setClip(other.get());
  EXPECT_FALSE(source->isPlaying());
  EXPECT_FLOAT_EQ(source->time(), 0.0f);
}

TEST_F(AudioSourceTest, PlayOnAwakeStartsWhenTheObjectGoesLive) {
  // A detached object is in no scene, so playOnAwake has no effect until Adopt puts it into one.
  // This leaves room to set the clip and the flag first.
  const Ref<GameObject> go = GameObject::CreateDetached("later");
  AudioSource* a = go->AddComponent<AudioSource>();
  a->setClip(clip.get());
  const Ref<GameObject> quiet = GameObject::CreateDetached("quiet");
  AudioSource* b = quiet->AddComponent<AudioSource>();
  b->setClip(clip.get());
  b->playOnAwake = false;
  EXPECT_FALSE(a->isPlaying());
  ASSERT_TRUE(SceneManager::Adopt(go.get(), SceneManager::GetActiveScene()));
  ASSERT_TRUE(SceneManager::Adopt(quiet.get(), SceneManager::GetActiveScene()));
  EXPECT_TRUE(a->isPlaying());
  EXPECT_FALSE(b->isPlaying());
}

TEST_F(AudioSourceTest, DestroyedSourceStops) {
  source->Play();
  Object::DestroyImmediate(source->gameObject());
  EXPECT_FALSE(source->isPlaying());
  Frames(1);  // the system drops it without touching it
}

}  // namespace
}  // namespace engine::test
