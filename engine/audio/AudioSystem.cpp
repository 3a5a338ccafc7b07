/*
 * Drives audio time from the frame loop. Sources and graphs add themselves when they start
 * playing, and the first Add also registers the system for its tick. Update steps both lists, then
 * drops the entries that no longer play, so an idle source costs nothing per frame.
 */
#include "engine/audio/AudioSystem.h"

#include <algorithm>

#include "engine/audio/AudioSource.h"
#include "engine/audio/PlayableGraph.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"

namespace engine {

AudioSystem& AudioSystem::instance() {
  // Never destroyed: sources may die during static destruction.
  static AudioSystem* system = new AudioSystem();
  return *system;
}

void AudioSystem::Join() {
  if (registered_) return;
  registered_ = true;
  Runtime::AddSystem(this, FramePhase::AfterUpdate);
}

void AudioSystem::Add(AudioSource* source) {
  Join();
  // A source paused and resumed between two updates is still listed; a second entry would advance
  // it twice per frame.
  if (std::find(sources_.begin(), sources_.end(), source) == sources_.end()) sources_.emplace_back(source);
}

void AudioSystem::Add(PlayableGraph* graph) {
  Join();
  if (std::find(graphs_.begin(), graphs_.end(), graph) == graphs_.end()) graphs_.emplace_back(graph);
}

void AudioSystem::Tick(FramePhase) { Update(Time::deltaTime()); }

void AudioSystem::Update(float seconds) {
  // Index walks over the counts at the start: a source started by another's
  // step waits for the next frame.
  const std::size_t sourceCount = sources_.size();
  for (std::size_t i = 0; i < sourceCount; ++i) {
    if (sources_[i]->IsAlive()) sources_[i]->Advance(seconds);
  }
  const std::size_t graphCount = graphs_.size();
  for (std::size_t i = 0; i < graphCount; ++i) {
    if (graphs_[i]->IsValid()) graphs_[i]->Evaluate(seconds);
  }
  // Removal waits until both loops are done, as they index the lists. A paused source is dropped
  // too and returns through Play.
  std::erase_if(sources_, [](const Ref<AudioSource>& s) { return !s->IsAlive() || !s->isPlaying(); });
  std::erase_if(graphs_, [](const Ref<PlayableGraph>& g) { return !g->IsValid() || !g->IsPlaying(); });
}

int AudioSystem::playingSourceCount() const {
  return static_cast<int>(std::count_if(sources_.begin(), sources_.end(),
                                        [](const Ref<AudioSource>& s) { return s->IsAlive() && s->isPlaying(); }));
}

}  // namespace engine
