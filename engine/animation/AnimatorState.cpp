/*
 * Changes a state's name and its cached id together, so nameHash() needs no hashing.
 */
#include "engine/animation/AnimatorState.h"

#include "engine/animation/AnimatorHash.h"

namespace engine {

void AnimatorState::setName(std::string value) {
  name_ = std::move(value);
  // Hashes name_, as value has already been moved from.
  nameHash_ = AnimatorStringToHash(name_);
}

}  // namespace engine
