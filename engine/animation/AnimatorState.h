#pragma once

#include <string>

#include "engine/animation/AnimationClip.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"

namespace engine {

// A state of a controller: a name, the clip it plays (a base clip that an
// override controller may replace) and a speed factor. A record.
class AnimatorState : public Object {
  ENGINE_OBJECT(AnimatorState, Object)

 public:
  AnimatorState() = default;

  std::string tag;
  Ref<AnimationClip> motion;
  float speed = 1;

  const std::string& getName() const { return name_; }
  void setName(std::string value);
  const std::string& getTag() const { return tag; }
  void setTag(std::string value) { tag = std::move(value); }
  AnimationClip* getMotion() const { return motion.get(); }
  void setMotion(AnimationClip* clip) { motion = Ref<AnimationClip>(clip); }
  int nameHash() const noexcept { return nameHash_; }

 private:
  std::string name_;
  int nameHash_ = 0;
};

}  // namespace engine
