/*
 * Gives each kind of parameter value a fixed number; the numbers have gaps, so they do not work as
 * array indexes.
 */
#pragma once

#include <cstdint>

namespace engine {

enum class AnimatorControllerParameterType : std::int32_t { Float = 1, Int = 3, Bool = 4, Trigger = 9 };

}  // namespace engine
