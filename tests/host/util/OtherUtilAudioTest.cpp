/*
 * Drives a scripted playable graph from start to finish: C++ creates an AudioSource and hands it
 * to Lua, scripts wire clip, playable and output around it, and ticks between the chunks move
 * playback on. Names a chunk leaves global (clip, graph, playable, output) carry over to the later
 * chunks, so the chunks depend on this order.
 */
#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "tests/host/util/UtilLuaFixture.h"

namespace Corvane::test {
namespace {

using OtherUtilAudio = UtilLua;

// Scripts build a graph through module Engine and steer it with the
// OtherUtil helpers; the source it drives follows frame by frame.
TEST_F(OtherUtilAudio, HelpersRouteAndSteerThePlayable) {
  engine::AudioSource* source = engine::GameObject::Create("speaker")->AddComponent<engine::AudioSource>();
  Global("speaker", engine::Value(static_cast<engine::Object*>(source)));
  ASSERT_TRUE(Lua(R"(
    local E, U = Engine, Core.Utils.OtherUtil
    clip = E.AudioClip.Create("theme", 80, 2, 8)  -- 10 seconds
    graph = E.PlayableGraph.Create("music")
    playable = E.AudioClipPlayable.Create(graph, clip)
    output = E.AudioPlayableOutput.Create(graph, "out", speaker)
    assert(U.SetSourcePlayable_Audio(output, playable))
    assert(output:GetSourcePlayable() == playable)
    U.SetPlayalbeSpeed_Audio(playable, 2)
    U.SetPlayableTime_Audio(playable, 3)
    assert(playable:GetSpeed() == 2 and playable:GetTime() == 3)
    graph:Play()
  )"));
  // The playable starts at 3 and runs at speed 2, so a quarter second of frame time moves it by
  // 0.25 * 2 = 0.5, to 3.5.
  engine::Runtime::Tick(0.25f);
  EXPECT_FLOAT_EQ(source->time(), 3.5f);
  EXPECT_TRUE(source->isPlaying());
  EXPECT_TRUE(Lua(R"(
    local U = Core.Utils.OtherUtil
    assert(speaker.clip == clip and speaker.isPlaying)
    U.SetPlayableTime_Audio(playable, 99)  -- clamps to the end: done
    assert(playable:GetTime() == 10 and playable:IsDone())
    local other = Engine.PlayableGraph.Create()
    local foreign = Engine.AudioClipPlayable.Create(other, clip)
    assert(not U.SetSourcePlayable_Audio(output, foreign), "a playable of another graph")
    assert(not U.SetSourcePlayable_Audio(nil, playable))
    U.SetPlayalbeSpeed_Audio(nil, 1)  -- ignored
    other:Destroy()
  )"));
  // The playable now sits at its end, 10; one more tick is run before the source is checked.
  engine::Runtime::Tick(0.25f);
  EXPECT_FALSE(source->isPlaying());
  // Destroying the graph takes its playable along: scripts can no longer use it.
  EXPECT_TRUE(Lua("graph:Destroy(); assert(not pcall(function() return playable:GetTime() end))"));
}

}  // namespace
}  // namespace Corvane::test
