/*
 * Builds clips with their shape values forced into range; a frequency of at least 1 keeps length()
 * from dividing by zero.
 */
#include "engine/audio/AudioClip.h"

#include <algorithm>

namespace engine {

Ref<AudioClip> AudioClip::Create(std::string name, int lengthSamples, int channels, int frequency) {
  Ref<AudioClip> clip = MakeRef<AudioClip>();
  clip->setName(std::move(name));
  clip->samples_ = std::max(lengthSamples, 0);
  clip->channels_ = std::max(channels, 1);
  clip->frequency_ = std::max(frequency, 1);
  return clip;
}

}  // namespace engine
