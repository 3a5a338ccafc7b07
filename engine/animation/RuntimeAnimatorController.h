#pragma once

#include <vector>

#include "engine/animation/AnimationClip.h"
#include "engine/core/Ref.h"
#include "engine/reflect/DataAsset.h"

namespace engine {

class AnimatorController;

// What an Animator plays: a controller with states, or an override
// controller that swaps some of its base controller's clips.
class RuntimeAnimatorController : public DataAsset {
  ENGINE_OBJECT(RuntimeAnimatorController, DataAsset)

 public:
  // The controller holding states, transitions and parameters (nullptr when
  // an override controller has no base).
  virtual AnimatorController* stateMachine() = 0;
  // The clip to play in place of `clip` (the clip itself when not replaced).
  virtual AnimationClip* ResolveClip(AnimationClip* clip) const = 0;
  // The clips in use, after overrides, in state order, each once.
  std::vector<Ref<AnimationClip>> animationClips();

 protected:
  RuntimeAnimatorController() = default;
};

}  // namespace engine
