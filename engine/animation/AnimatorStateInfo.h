#pragma once

#include <string_view>

#include "engine/core/Object.h"

namespace engine {

// What an animator's current or next state is doing, as of the call. A record.
class AnimatorStateInfo : public Object {
  ENGINE_OBJECT(AnimatorStateInfo, Object)

 public:
  AnimatorStateInfo() = default;

  int shortNameHash = 0;
  int fullPathHash = 0;  // same as shortNameHash: one layer, no sub-machines
  int tagHash = 0;
  float normalizedTime = 0;  // loops counted in the integer part
  float length = 0;          // clip seconds at the state's speed
  float speed = 1;
  float speedMultiplier = 1;
  bool loop = false;

  bool IsName(std::string_view name) const;
  bool IsTag(std::string_view tag) const;
};

}  // namespace engine
