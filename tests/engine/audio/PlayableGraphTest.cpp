/*
 * Checks a playable graph that drives an AudioSource: the graph advances its playables by frame
 * time and speed while it plays, and an output copies a playable's clip and position to its
 * source. The fixture builds one graph with a two second clip playable and one output, but leaves
 * them unconnected, so a test that needs the route calls SetSourcePlayable itself. Later tests
 * cover who owns what: playables and outputs are valid just as long as their graph.
 */
#include <gtest/gtest.h>

#include "engine/audio/AudioClipPlayable.h"
#include "engine/audio/AudioPlayableOutput.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/PlayableGraph.h"
#include "engine/core/GameObject.h"
#include "tests/engine/audio/AudioTestSupport.h"

namespace engine::test {
namespace {

class PlayableGraphTest : public AudioTest {
 protected:
  void SetUp() override {
    AudioTest::SetUp();
    graph = PlayableGraph::Create("music");
    clip = Clip(2.0f);
    playable = AudioClipPlayable::Create(graph.get(), clip.get());
    source = GameObject::Create("speaker")->AddComponent<AudioSource>();
    // Keeps the source from starting by itself, so that when it plays, the graph made it play.
    source->playOnAwake = false;
    output = AudioPlayableOutput::Create(graph.get(), "out", source);
  }
  void TearDown() override {
    // A test may have let go of the graph already, so the pointer is checked first. Destroying it
    // before the base teardown ends the graph while the world still stands.
    if (graph) graph->Destroy();
    AudioTest::TearDown();
  }
  Ref<PlayableGraph> graph;
  Ref<AudioClip> clip;
  Ref<AudioClipPlayable> playable;
  AudioSource* source = nullptr;
  Ref<AudioPlayableOutput> output;
};

TEST_F(PlayableGraphTest, TimeAdvancesBySpeedOnlyWhilePlaying) {
  EXPECT_DOUBLE_EQ(playable->GetDuration(), 2.0);
  Frames(2);
  EXPECT_DOUBLE_EQ(playable->GetTime(), 0.0);
  // At speed 2 two frames give 2 * 0.25 * 2 = 1.0. The two frames before Play and the two after
  // Stop add nothing.
  playable->SetSpeed(2.0);
  graph->Play();
  Frames(2);
  EXPECT_DOUBLE_EQ(playable->GetTime(), 1.0);
  graph->Stop();
  Frames(2);
  EXPECT_DOUBLE_EQ(playable->GetTime(), 1.0);
}

TEST_F(PlayableGraphTest, DoneAtEitherEndUnlessLooping) {
  // Each row runs four frames, a whole second, on the two second clip. Looping forwards goes 1.5 +
  // 1.0 = 2.5 and wraps to 0.5; looping backwards goes 0.5 - 1.0 = -0.5 and wraps to 1.5.
  struct Case {
    double speed, start;
    bool looping;
    int frames;
    double time;
    bool done;
  } cases[] = {
      {1.0, 1.5, false, 4, 2.0, true},    // clamps at the end
      {-1.0, 0.5, false, 4, 0.0, true},   // runs back to the start
      {1.0, 1.5, true, 4, 0.5, false},    // wraps round
      {-1.0, 0.5, true, 4, 1.5, false},   // wraps round backwards
      {0.0, 1.0, false, 4, 1.0, false},   // paused in place
  };
  // The graph keeps playing across the rows. SetTime resets the position and clears the done state
  // that the row before may have left, which the looping rows depend on.
  graph->Play();
  for (const Case& c : cases) {
    playable->looping = c.looping;
    playable->SetSpeed(c.speed);
    playable->SetTime(c.start);
    Frames(c.frames);
    EXPECT_DOUBLE_EQ(playable->GetTime(), c.time) << c.speed << " " << c.looping;
    EXPECT_EQ(playable->IsDone(), c.done) << c.speed << " " << c.looping;
  }
}

TEST_F(PlayableGraphTest, SetTimeClampsAndClearsDone) {
  // Time 9.0 clamps to the duration and counts as done. Moving back inside the clip clears that,
  // and cutting the duration to 0.25 pulls the time 0.5 down to the new end, so it is done again.
  playable->SetTime(9.0);
  EXPECT_DOUBLE_EQ(playable->GetTime(), 2.0);
  EXPECT_TRUE(playable->IsDone());
  playable->SetTime(0.5);
  EXPECT_FALSE(playable->IsDone());
  playable->SetDuration(0.25);
  EXPECT_DOUBLE_EQ(playable->GetTime(), 0.25);
  EXPECT_TRUE(playable->IsDone());
}

TEST_F(PlayableGraphTest, OutputRoutesThePlayableToItsSource) {
  ASSERT_TRUE(output->SetSourcePlayable(playable.get()));
  playable->SetTime(0.5);
  graph->Play();
  Frames(1);
  EXPECT_EQ(source->clip(), clip.get());
  // The source takes the playable's position, 0.5 plus one frame of 0.25, and not a time counted
  // from its own start.
  EXPECT_FLOAT_EQ(source->time(), 0.75f);
  EXPECT_TRUE(source->isPlaying());
  Frames(1);
  EXPECT_FLOAT_EQ(source->time(), 1.0f);  // the graph's time, not the source's own plus it
  graph->Stop();
  EXPECT_FALSE(source->isPlaying());
  // Stopping the graph leaves the source where it was, unlike AudioSource::Stop, which rewinds to
  // 0.
  EXPECT_FLOAT_EQ(source->time(), 1.0f);
  graph->Play();
  playable->SetTime(1.75);
  Frames(1);  // reaches the end: done, the source stops
  EXPECT_TRUE(playable->IsDone());
  EXPECT_FALSE(source->isPlaying());
}

TEST_F(PlayableGraphTest, SetSourcePlayableRefusesForeignOrDeadPlayables) {
  const Ref<PlayableGraph> other = PlayableGraph::Create();
  // This playable belongs to another graph, so the output must refuse it, both while that graph
  // lives and after it is destroyed.
  const Ref<AudioClipPlayable> foreign = AudioClipPlayable::Create(other.get(), clip.get());
  EXPECT_FALSE(output->SetSourcePlayable(foreign.get()));
  EXPECT_EQ(output->GetSourcePlayable(), nullptr);
  ASSERT_TRUE(output->SetSourcePlayable(playable.get()));
  other->Destroy();
  EXPECT_FALSE(foreign->IsValid());
  EXPECT_FALSE(output->SetSourcePlayable(foreign.get()));
  // A refused call leaves the earlier connection in place. Null is accepted and disconnects.
  EXPECT_EQ(output->GetSourcePlayable(), playable.get());
  EXPECT_TRUE(output->SetSourcePlayable(nullptr));
  EXPECT_EQ(output->GetSourcePlayable(), nullptr);
}

TEST_F(PlayableGraphTest, DestroyInvalidatesEverythingOnIt) {
  EXPECT_EQ(graph->GetPlayableCount(), 1);
  EXPECT_EQ(graph->GetOutputCount(), 1);
  graph->Play();
  graph->Destroy();
  EXPECT_FALSE(graph->IsValid());
  EXPECT_FALSE(graph->IsPlaying());
  EXPECT_FALSE(playable->IsValid());
  EXPECT_FALSE(output->IsValid());
  EXPECT_EQ(AudioClipPlayable::Create(graph.get(), clip.get()), nullptr);
  EXPECT_EQ(AudioPlayableOutput::Create(graph.get(), "late", source), nullptr);
  // A frame must still run when a graph that was playing has been destroyed.
  Frames(1);
  graph = nullptr;
}

TEST_F(PlayableGraphTest, ReleasedGraphTakesItsPlayablesAlongOnceStopped) {
  Ref<PlayableGraph> loose = PlayableGraph::Create();
  const Ref<AudioClipPlayable> kept = AudioClipPlayable::Create(loose.get(), clip.get());
  // The raw pointer holds no reference. It can be used after the Ref is dropped because the frame
  // loop holds a graph while it plays.
  PlayableGraph* raw = loose.get();
  loose->Play();
  loose = nullptr;
  Frames(1);  // a playing graph is held by the frame
  EXPECT_TRUE(kept->IsValid());
  EXPECT_DOUBLE_EQ(kept->GetTime(), 0.25);
  raw->Stop();
  Frames(1);  // dropped by the frame: the last reference goes
  // A reference to a playable does not keep its graph alive: the object kept here remains, but
  // turns invalid when the graph goes.
  EXPECT_FALSE(kept->IsValid());
}

}  // namespace
}  // namespace engine::test
