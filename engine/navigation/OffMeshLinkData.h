#pragma once

#include "engine/math/Vector3.h"

namespace engine {

// The off-mesh link an agent stands on, in world space.
struct OffMeshLinkData {
  Vector3 startPos;
  Vector3 endPos;
  bool valid = false;
  bool activated = false;
};

}  // namespace engine
