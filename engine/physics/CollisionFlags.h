#pragma once

#include <cstdint>

namespace engine {

// Which sides of a CharacterController touched something during a move;
// the values combine as bits.
enum class CollisionFlags : std::int32_t {
  None = 0,
  Sides = 1,
  Above = 2,
  Below = 4,
};

constexpr CollisionFlags operator|(CollisionFlags a, CollisionFlags b) {
  return static_cast<CollisionFlags>(static_cast<std::int32_t>(a) | static_cast<std::int32_t>(b));
}
constexpr CollisionFlags& operator|=(CollisionFlags& a, CollisionFlags b) { return a = a | b; }
constexpr bool HasFlag(CollisionFlags flags, CollisionFlags flag) {
  return (static_cast<std::int32_t>(flags) & static_cast<std::int32_t>(flag)) != 0;
}

}  // namespace engine
