/*
 * Binds one clip playable of a graph to one audio source. Create gives the output to the graph,
 * which keeps a reference and calls Route; Route then copies the playable's state into the source,
 * and does nothing while either end is missing or dead.
 */
#include "engine/audio/AudioPlayableOutput.h"

#include "engine/audio/PlayableGraph.h"

namespace engine {

Ref<AudioPlayableOutput> AudioPlayableOutput::Create(PlayableGraph* graph, std::string name, AudioSource* target) {
  if (graph == nullptr || !graph->IsValid()) return {};
  Ref<AudioPlayableOutput> output = MakeRef<AudioPlayableOutput>();
  output->setName(std::move(name));
  output->SetTarget(target);
  // Adopt sets graph_; until then IsValid is false and SetSourcePlayable refuses even null.
  graph->Adopt(output.get());
  return output;
}

bool AudioPlayableOutput::SetSourcePlayable(AudioClipPlayable* playable) {
  if (!IsValid()) return false;
  if (playable != nullptr && (!playable->IsValid() || playable->graph() != graph_)) return false;
  playable_ = Ref<AudioClipPlayable>(playable);
  return true;
}

void AudioPlayableOutput::Route(bool graphPlaying) {
  AudioSource* target = target_.get();
  if (target == nullptr || !target->IsAlive()) return;
  AudioClipPlayable* playable = playable_.get();
  if (playable == nullptr || !playable->IsValid()) return;
  target->Follow(playable->clip(), static_cast<float>(playable->GetTime()), graphPlaying && !playable->IsDone());
}

void AudioPlayableOutput::OnDeath() {
  target_ = nullptr;
  playable_ = nullptr;
  Object::OnDeath();
}

}  // namespace engine
