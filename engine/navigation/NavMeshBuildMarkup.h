#pragma once

#include "engine/core/Ref.h"
#include "engine/core/Transform.h"

namespace engine {

// Changes what source collection makes of the colliders at and under `root`:
// leave them out, or give them another area.
struct NavMeshBuildMarkup {
  Ref<Transform> root;
  bool ignoreFromBuild = false;
  bool overrideArea = false;
  int area = 0;
};

}  // namespace engine
