#pragma once

#include "engine/audio/AudioClip.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"

namespace engine {

class PlayableGraph;

// A clip's play head inside a graph. `time` moves by delta times `speed`
// (negative runs back) and stays within [0, duration]; reaching an end makes
// it done, unless looping, which wraps round. Duration starts as the clip's
// length.
class AudioClipPlayable : public Object {
  ENGINE_OBJECT(AudioClipPlayable, Object)

 public:
  AudioClipPlayable() = default;
  // Null for a missing or destroyed graph.
  static Ref<AudioClipPlayable> Create(PlayableGraph* graph, AudioClip* clip, bool looping = false);

  bool IsValid() const noexcept { return IsAlive() && graph_ != nullptr; }
  PlayableGraph* graph() const noexcept { return graph_; }
  AudioClip* clip() const noexcept { return clip_.get(); }
  void SetClip(AudioClip* clip);

  double GetSpeed() const noexcept { return speed_; }
  void SetSpeed(double speed) { speed_ = speed; }
  double GetTime() const noexcept { return time_; }
  // Clamped to [0, duration]; done is worked out anew.
  void SetTime(double seconds);
  double GetDuration() const noexcept { return duration_; }
  void SetDuration(double seconds);
  bool IsDone() const noexcept { return done_; }
  void SetDone(bool done) { done_ = done; }
  bool looping = false;

  void Advance(float seconds);

 protected:
  void OnDeath() override;

 private:
  friend class PlayableGraph;
  void UpdateDone();

  PlayableGraph* graph_ = nullptr;  // the graph owns this; it clears the pointer when it goes
  Ref<AudioClip> clip_;
  double speed_ = 1.0;
  double time_ = 0.0;
  double duration_ = 0.0;
  bool done_ = false;
};

}  // namespace engine
