#pragma once

#include <cstdint>

namespace engine {

// Blend: colours interpolate between keys. Fixed: each key's colour holds
// from the previous key's time up to its own.
enum class GradientMode : std::int32_t { Blend = 0, Fixed = 1 };

}  // namespace engine
