#pragma once

#include "engine/math/Vector3.h"

namespace engine {

class Collider;
class Transform;

// One hit of a ray or sweep. For sweeps that start overlapping a collider,
// distance is 0, point is zero and normal is the opposite of the direction.
struct RaycastHit {
  Collider* collider = nullptr;
  float distance = 0.0f;
  Vector3 point;
  Vector3 normal;

  // The hit collider's transform (nullptr without a hit).
  Transform* transform() const;
};

}  // namespace engine
