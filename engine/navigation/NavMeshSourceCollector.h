#pragma once

#include <vector>

#include "engine/math/Bounds.h"
#include "engine/navigation/NavMeshBuildMarkup.h"
#include "engine/navigation/NavMeshBuildSource.h"

namespace engine {

class Collider;

// Turns the physics colliders that touch a box into build sources. Only
// enabled colliders of active objects take part (the physics world holds no
// others); triggers and objects whose layer is outside the mask are left out.
class NavMeshSourceCollector {
 public:
  static void CollectSources(const Bounds& includedWorldBounds, int includedLayerMask, int defaultArea,
                             const std::vector<NavMeshBuildMarkup>& markups,
                             std::vector<NavMeshBuildSource>& results);
  // The source for one collider (box, sphere or capsule) with `area`.
  static NavMeshBuildSource FromCollider(Collider& collider, int area);
};

}  // namespace engine
