#pragma once

#include <string>

#include "engine/core/Object.h"
#include "engine/core/Ref.h"

namespace engine {

// Sound data's shape without the samples: nothing is played, so a clip
// only answers how long it is. `length` is samples / frequency seconds.
class AudioClip : public Object {
  ENGINE_OBJECT(AudioClip, Object)

 public:
  // An empty clip: no samples, one channel, 44100 Hz.
  AudioClip() = default;
  // Negative samples count as none; channels and frequency below 1 as 1.
  static Ref<AudioClip> Create(std::string name, int lengthSamples, int channels, int frequency);

  float length() const noexcept { return static_cast<float>(samples_) / static_cast<float>(frequency_); }
  int samples() const noexcept { return samples_; }
  int channels() const noexcept { return channels_; }
  int frequency() const noexcept { return frequency_; }

 private:
  int samples_ = 0;
  int channels_ = 1;
  int frequency_ = 44100;
};

}  // namespace engine
