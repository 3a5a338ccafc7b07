#pragma once

#include <string>

#include "engine/animation/AnimatorControllerParameterType.h"
#include "engine/core/Object.h"

namespace engine {

// A parameter declared by a controller, with its starting value. A record.
class AnimatorControllerParameter : public Object {
  ENGINE_OBJECT(AnimatorControllerParameter, Object)

 public:
  AnimatorControllerParameter() = default;

  std::string name;
  AnimatorControllerParameterType type = AnimatorControllerParameterType::Float;
  float defaultFloat = 0;
  int defaultInt = 0;
  bool defaultBool = false;

  const std::string& getName() const { return name; }
  void setName(std::string value) { name = std::move(value); }
  int nameHash() const;
};

}  // namespace engine
