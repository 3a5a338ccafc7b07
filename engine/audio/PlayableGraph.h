#pragma once

#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Ref.h"

namespace engine {

class AudioClipPlayable;
class AudioPlayableOutput;

// Owns clip playables and the outputs that route them to sources. While the
// graph plays, each frame advances every playable by delta times its speed,
// then each output hands its playable's state to its source. Destroy
// releases the playables and outputs (they answer IsValid() == false).
class PlayableGraph : public Object {
  ENGINE_OBJECT(PlayableGraph, Object)

 public:
  PlayableGraph() = default;
  ~PlayableGraph() override;
  static Ref<PlayableGraph> Create(std::string name = {});

  void Play();
  // Stops advancing; the sources it drives stop playing, times kept.
  void Stop();
  void Destroy();
  bool IsPlaying() const noexcept { return playing_; }
  bool IsValid() const noexcept { return IsAlive(); }
  int GetPlayableCount() const noexcept { return static_cast<int>(playables_.size()); }
  int GetOutputCount() const noexcept { return static_cast<int>(outputs_.size()); }

  // One frame of the graph: playables advance (when playing), outputs route.
  void Evaluate(float seconds);

 protected:
  void OnDeath() override;

 private:
  friend class AudioClipPlayable;
  friend class AudioPlayableOutput;
  void Adopt(AudioClipPlayable* playable);
  void Adopt(AudioPlayableOutput* output);
  void Route();

  std::vector<Ref<AudioClipPlayable>> playables_;
  std::vector<Ref<AudioPlayableOutput>> outputs_;
  bool playing_ = false;
};

}  // namespace engine
