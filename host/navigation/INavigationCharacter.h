#pragma once

#include "engine/math/Vector3.h"

namespace Velmora::Util {

// What the route follower needs of a character's movement component
// (IsometricMovement implements it). An object carrying one counts as a
// character: the jump test never jumps over it.
class INavigationCharacter {
 public:
  virtual ~INavigationCharacter() = default;

  // A destination as this character would stand on it: x and z rounded to
  // whole numbers when it snaps to the grid, else unchanged.
  virtual engine::Vector3 GetXZPositionWithSnapOption(const engine::Vector3& position) const = 0;
};

}  // namespace Velmora::Util
