#pragma once

#include <string>
#include <vector>

#include "engine/animation/AnimatorCondition.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"

namespace engine {

// A transition between two states. `from` names the source state, or is
// empty (or "Any") for a transition from any state. It is taken when every
// condition holds and, with hasExitTime, once the source state's normalized
// time passes exitTime (each loop, for looping clips). `duration` is the
// cross-fade in seconds; 0 switches at once. A record.
class AnimatorStateTransition : public Object {
  ENGINE_OBJECT(AnimatorStateTransition, Object)

 public:
  AnimatorStateTransition() = default;

  std::string from;
  std::string to;
  bool hasExitTime = false;
  float exitTime = 1;
  float duration = 0;
  std::vector<Ref<AnimatorCondition>> conditions;

  bool isAnyState() const noexcept { return from.empty() || from == "Any"; }
  const std::string& getFrom() const { return from; }
  void setFrom(std::string value) { from = std::move(value); }
  const std::string& getTo() const { return to; }
  void setTo(std::string value) { to = std::move(value); }
  const std::vector<Ref<AnimatorCondition>>& getConditions() const { return conditions; }
  void setConditions(std::vector<Ref<AnimatorCondition>> value) { conditions = std::move(value); }
};

}  // namespace engine
