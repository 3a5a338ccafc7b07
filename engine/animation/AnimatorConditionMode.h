#pragma once

#include <cstdint>

namespace engine {

// If / IfNot test a bool or trigger; the others compare a number with the threshold.
enum class AnimatorConditionMode : std::int32_t { If = 1, IfNot = 2, Greater = 3, Less = 4, Equals = 6, NotEqual = 7 };

}  // namespace engine
