#pragma once

#include "engine/animation/AnimationClip.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"

namespace engine {

// A base clip and the clip that replaces it (none: not overridden). A record.
class AnimationClipPair : public Object {
  ENGINE_OBJECT(AnimationClipPair, Object)

 public:
  AnimationClipPair() = default;
  AnimationClipPair(AnimationClip* original, AnimationClip* replacement)
      : originalClip(original), overrideClip(replacement) {}

  Ref<AnimationClip> originalClip;
  Ref<AnimationClip> overrideClip;

  AnimationClip* getOriginalClip() const { return originalClip.get(); }
  void setOriginalClip(AnimationClip* clip) { originalClip = Ref<AnimationClip>(clip); }
  AnimationClip* getOverrideClip() const { return overrideClip.get(); }
  void setOverrideClip(AnimationClip* clip) { overrideClip = Ref<AnimationClip>(clip); }
};

}  // namespace engine
