/*
 * Runs a play head over a clip's duration on behalf of a graph. SetClip and SetDuration store the
 * duration first and then call SetTime, which clamps the head to it and works out done_ again.
 * Advance does nothing once done_ is set.
 */
#include "engine/audio/AudioClipPlayable.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/PlayableGraph.h"

namespace engine {

Ref<AudioClipPlayable> AudioClipPlayable::Create(PlayableGraph* graph, AudioClip* clip, bool looping) {
  if (graph == nullptr || !graph->IsValid()) return {};
  Ref<AudioClipPlayable> playable = MakeRef<AudioClipPlayable>();
  playable->looping = looping;
  playable->SetClip(clip);
  graph->Adopt(playable.get());
  return playable;
}

void AudioClipPlayable::SetClip(AudioClip* clip) {
  clip_ = Ref<AudioClip>(clip);
  duration_ = clip == nullptr ? 0.0 : static_cast<double>(clip->length());
  SetTime(0.0);
}

void AudioClipPlayable::SetTime(double seconds) {
  time_ = std::clamp(seconds, 0.0, duration_);
  UpdateDone();
}

void AudioClipPlayable::SetDuration(double seconds) {
  duration_ = std::max(seconds, 0.0);
  SetTime(time_);
}

void AudioClipPlayable::UpdateDone() {
  // The end that counts depends on direction: running back, the head is done at 0, not at
  // duration_.
  done_ = !looping && (speed_ >= 0.0 ? time_ >= duration_ : time_ <= 0.0);
}

void AudioClipPlayable::Advance(float seconds) {
  if (!IsValid() || done_) return;
  const double next = time_ + static_cast<double>(seconds) * speed_;
  if (looping && duration_ > 0.0) {
    time_ = std::fmod(next, duration_);
    // fmod keeps the sign of next, so running back past 0 needs one duration added: with duration
    // 4, next = -1 becomes 3.
    if (time_ < 0.0) time_ += duration_;
    return;
  }
  time_ = std::clamp(next, 0.0, duration_);
  UpdateDone();
}

void AudioClipPlayable::OnDeath() {
  clip_ = nullptr;
  Object::OnDeath();
}

}  // namespace engine
