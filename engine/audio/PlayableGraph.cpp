/*
 * Runs a set of clip playables and routes them to audio sources through outputs. Play puts the
 * graph on the audio system's list, which then calls Evaluate each frame. Playables advance before
 * outputs route, so a source gets this frame's time and not the last one's.
 */
#include "engine/audio/PlayableGraph.h"

#include "engine/audio/AudioClipPlayable.h"
#include "engine/audio/AudioPlayableOutput.h"
#include "engine/audio/AudioSystem.h"

namespace engine {

// Covers a graph released without Destroy. If OnDeath has already run, both lists are empty and
// this pass changes nothing.
PlayableGraph::~PlayableGraph() { OnDeath(); }

Ref<PlayableGraph> PlayableGraph::Create(std::string name) {
  Ref<PlayableGraph> graph = MakeRef<PlayableGraph>();
  if (!name.empty()) graph->setName(std::move(name));
  return graph;
}

void PlayableGraph::Play() {
  if (!IsValid() || playing_) return;
  playing_ = true;
  AudioSystem::instance().Add(this);
}

void PlayableGraph::Stop() {
  if (!playing_) return;
  playing_ = false;
  Route();
}

void PlayableGraph::Destroy() {
  // Must come first: OnDeath clears playing_ without routing, which would leave the driven sources
  // playing.
  Stop();
  DestroyImmediate(this);
}

void PlayableGraph::Evaluate(float seconds) {
  if (!IsValid()) return;
  if (playing_) {
    for (const Ref<AudioClipPlayable>& playable : playables_) playable->Advance(seconds);
  }
  Route();
}

void PlayableGraph::Route() {
  for (const Ref<AudioPlayableOutput>& output : outputs_) output->Route(playing_);
}

void PlayableGraph::Adopt(AudioClipPlayable* playable) {
  playable->graph_ = this;
  playables_.emplace_back(playable);
}

void PlayableGraph::Adopt(AudioPlayableOutput* output) {
  output->graph_ = this;
  outputs_.emplace_back(output);
}

void PlayableGraph::OnDeath() {
  playing_ = false;
  // Outputs first: they hold playables.
  for (const Ref<AudioPlayableOutput>& output : outputs_) {
    // Detached before it is destroyed, so the child never points to a dead graph.
    output->graph_ = nullptr;
    DestroyImmediate(output.get());
  }
  for (const Ref<AudioClipPlayable>& playable : playables_) {
    playable->graph_ = nullptr;
    DestroyImmediate(playable.get());
  }
  outputs_.clear();
  playables_.clear();
}

}  // namespace engine
