#pragma once

#include <string>

#include "engine/animation/AnimatorConditionMode.h"
#include "engine/core/Object.h"

namespace engine {

// One condition of a transition: `parameter` tested by `mode` against `threshold`. A record.
class AnimatorCondition : public Object {
  ENGINE_OBJECT(AnimatorCondition, Object)

 public:
  AnimatorCondition() = default;

  AnimatorConditionMode mode = AnimatorConditionMode::If;
  std::string parameter;
  float threshold = 0;

  const std::string& getParameter() const { return parameter; }
  void setParameter(std::string value) { parameter = std::move(value); }
};

}  // namespace engine
