#pragma once

#include "engine/math/Vector3.h"

namespace engine {

// Answer of sampling and raycasts on the mesh.
struct NavMeshHit {
  Vector3 position;
  Vector3 normal;
  float distance = 0.0f;
  int mask = 0;  // area bit of the polygon found
  bool hit = false;
};

}  // namespace engine
