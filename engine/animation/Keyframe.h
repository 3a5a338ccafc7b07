#pragma once

#include <cmath>
#include <limits>

namespace engine {

// One key of an AnimationCurve: a value at a time with its slopes on both
// sides (value per second). An infinite slope makes the segment a step.
struct Keyframe {
  float time = 0;
  float value = 0;
  float inTangent = 0;
  float outTangent = 0;

  static constexpr float kStep = std::numeric_limits<float>::infinity();
};

}  // namespace engine
