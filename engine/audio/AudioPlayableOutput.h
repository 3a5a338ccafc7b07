#pragma once

#include <string>

#include "engine/audio/AudioClipPlayable.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"

namespace engine {

class PlayableGraph;

// Routes one playable of its graph to an AudioSource: each frame of the
// graph the source takes the playable's clip and time, and plays while the
// graph plays and the playable is not done.
class AudioPlayableOutput : public Object {
  ENGINE_OBJECT(AudioPlayableOutput, Object)

 public:
  AudioPlayableOutput() = default;
  // Null for a missing or destroyed graph; the target may be null.
  static Ref<AudioPlayableOutput> Create(PlayableGraph* graph, std::string name, AudioSource* target);

  bool IsValid() const noexcept { return IsAlive() && graph_ != nullptr; }
  AudioSource* GetTarget() const noexcept { return target_.get(); }
  void SetTarget(AudioSource* target) { target_ = Ref<AudioSource>(target); }
  AudioClipPlayable* GetSourcePlayable() const noexcept { return playable_.get(); }
  // False (nothing changes) for a playable of another graph or a dead one;
  // null clears the routing.
  bool SetSourcePlayable(AudioClipPlayable* playable);

  void Route(bool graphPlaying);

 protected:
  void OnDeath() override;

 private:
  friend class PlayableGraph;
  PlayableGraph* graph_ = nullptr;  // as for AudioClipPlayable
  Ref<AudioSource> target_;
  Ref<AudioClipPlayable> playable_;
};

}  // namespace engine
