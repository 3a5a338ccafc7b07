#pragma once

#include <cstdint>

namespace engine {

// Stored for scripts; every body moves only as it is told (no dynamics).
enum class RigidbodyType2D : std::int32_t { Dynamic = 0, Kinematic = 1, Static = 2 };

}  // namespace engine
