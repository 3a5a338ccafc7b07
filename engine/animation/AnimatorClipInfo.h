#pragma once

#include "engine/animation/AnimationClip.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"

namespace engine {

// A clip an animator state plays and its blend weight. A record.
class AnimatorClipInfo : public Object {
  ENGINE_OBJECT(AnimatorClipInfo, Object)

 public:
  AnimatorClipInfo() = default;
  AnimatorClipInfo(AnimationClip* clip, float weight) : clip(clip), weight(weight) {}

  Ref<AnimationClip> clip;
  float weight = 1;

  AnimationClip* getClip() const { return clip.get(); }
};

}  // namespace engine
