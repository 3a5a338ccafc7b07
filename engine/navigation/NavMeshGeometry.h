#pragma once

#include <vector>

#include "engine/math/Vector3.h"

namespace engine {

// A triangle mesh handed to the navigation builder: vertices in the source's
// local space, three indices per triangle.
struct NavMeshGeometry {
  std::vector<Vector3> vertices;
  std::vector<int> indices;
};

}  // namespace engine
