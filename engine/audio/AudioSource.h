#pragma once

#include "engine/audio/AudioClip.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {

// A sound's play state on an object. Nothing is heard: `time` runs while
// playing, by the frame's scaled delta times `pitch`, and at the clip's end
// the source stops (time back to 0) or, looping, wraps round. A playable
// output may drive the source instead (AudioPlayableOutput).
class AudioSource : public Behaviour {
  ENGINE_OBJECT(AudioSource, Behaviour)

 public:
  AudioSource() = default;
  std::uint32_t UsedHooks() const override { return FrameHooks::None; }

  AudioClip* clip() const noexcept { return clip_.get(); }
  // A new clip stops the source and rewinds it.
  void setClip(AudioClip* clip);

  float volume = 1.0f;
  bool loop = false;
  bool mute = false;
  bool playOnAwake = true;

  float pitch() const noexcept { return pitch_; }
  // Kept in [0, 3]: a source does not play backwards.
  void setPitch(float pitch);

  float time() const noexcept { return time_; }
  // Clamped to [0, clip length]; 0 without a clip.
  void setTime(float seconds);

  bool isPlaying() const noexcept { return playing_; }

  // From `time`; from 0 when already playing. Without a clip (or an empty
  // one) nothing starts.
  void Play();
  void Pause();
  // Resumes after Pause; otherwise does nothing.
  void UnPause();
  void Stop();

  // One frame of play (the audio system calls it).
  void Advance(float seconds);
  // An output routes a playable here: its clip, time and play state.
  void Follow(AudioClip* clip, float seconds, bool playing);

 protected:
  void Awake() override;
  void OnDeath() override;

 private:
  Ref<AudioClip> clip_;
  float pitch_ = 1.0f;
  float time_ = 0.0f;
  bool playing_ = false;
  bool paused_ = false;
};

}  // namespace engine
