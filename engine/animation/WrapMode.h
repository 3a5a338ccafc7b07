#pragma once

#include <cstdint>

namespace engine {

// How a curve or clip continues outside its keyed range. Once and Clamp are
// the same value: hold the end.
enum class WrapMode : std::int32_t {
  Default = 0,
  Once = 1,
  Clamp = 1,
  Loop = 2,
  PingPong = 4,
  ClampForever = 8,
};

// Maps `t` into [start, end] the way `mode` continues a range (Default,
// Once, Clamp and ClampForever hold the ends).
double WrapTime(double t, double start, double end, WrapMode mode) noexcept;

}  // namespace engine
