#pragma once

#include <span>
#include <vector>

#include "engine/physics/QueryFilter.h"
#include "engine/physics/RaycastHit.h"

namespace engine {

// The fast path for axis-aligned box overlaps and sweeps: candidates come
// from the broadphase tree (btDbvt) and axis-aligned box colliders are
// tested exactly by interval arithmetic; other colliders (rotated boxes,
// spheres, capsules) go through Bullet's pair tests, so the results equal
// the general path's. Touching counts as overlapping in both.
//
// Hit points of box-against-box sweeps are the middle of the first contact
// patch (Bullet picks some point of it).
class BoxQueries {
 public:
  static void Overlap(const Vector3& center, const Vector3& halfExtents, const QueryFilter& filter,
                      std::vector<Collider*>& out);
  // True on the first overlapping collider.
  static bool Check(const Vector3& center, const Vector3& halfExtents, const QueryFilter& filter);
  // `direction` is a unit vector.
  static void Sweep(const Vector3& center, const Vector3& halfExtents, const Vector3& direction, float distance,
                    const QueryFilter& filter, std::vector<RaycastHit>& out);
  // Sweep from each of `centers` into the matching `out`. Along one axis the
  // trees are walked once over all the swept boxes, and each leaf met is
  // tested for the sweeps whose box it touches: the leaves a sweep alone
  // would meet, in the same order.
  static void SweepMany(std::span<const Vector3> centers, const Vector3& halfExtents, const Vector3& direction,
                        float distance, const QueryFilter& filter, std::span<std::vector<RaycastHit>> out);
};

}  // namespace engine
