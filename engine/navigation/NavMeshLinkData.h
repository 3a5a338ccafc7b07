#pragma once

#include "engine/math/Vector3.h"

namespace engine {

// An off-mesh link: a way between two points that the mesh does not join
// (a jump, a ladder). Positions are in the space of the data it belongs to.
// `costModifier` above 0 replaces the area's cost per unit of length.
struct NavMeshLinkData {
  Vector3 startPosition;
  Vector3 endPosition;
  bool bidirectional = true;
  float costModifier = -1.0f;
  int area = 2;  // jump
  float width = 0.0f;
};

}  // namespace engine
