#pragma once

#include <vector>

#include <LinearMath/btTransform.h>

#include "engine/physics/QueryFilter.h"
#include "engine/physics/RaycastHit.h"

class btCollisionObject;
class btConvexShape;

namespace engine {

// The general query path: Bullet's own world traversal (ray test, convex
// sweep, contact test) for any shape and orientation. Hits are appended to
// `out` in Bullet's order. Sweeps take a unit `direction`.
class BulletQueries {
 public:
  static void RayAll(const Vector3& origin, const Vector3& direction, float distance, const QueryFilter& filter,
                     std::vector<RaycastHit>& out);
  static bool RayClosest(const Vector3& origin, const Vector3& direction, float distance,
                         const QueryFilter& filter, RaycastHit& hit);
  // Colliders overlapping `shape` at `pose` at the start come first-class:
  // distance 0, point zero, normal -direction.
  static void SweepAll(const btConvexShape& shape, const btTransform& pose, const Vector3& direction,
                       float distance, const QueryFilter& filter, std::vector<RaycastHit>& out);
  static void OverlapAll(const btConvexShape& shape, const btTransform& pose, const QueryFilter& filter,
                         std::vector<Collider*>& out);
  // Colliders touching `query` (in the world or not; never itself), in
  // Bullet's order, a collider's run of contact points counted once; a null
  // filter takes every collider.
  static void Touching(btCollisionObject& query, const QueryFilter* filter, std::vector<Collider*>& out);

  // One-collider tests shared with the fast box path.
  static bool OverlapsOne(btCollisionObject& query, Collider& collider);
  static bool SweepOne(const btConvexShape& shape, const btTransform& pose, const Vector3& direction,
                       float distance, btCollisionObject& query, Collider& collider, RaycastHit& hit);
  // The hit reported for a sweep that starts inside `collider`.
  static RaycastHit StartOverlapHit(Collider& collider, const Vector3& direction);
};

}  // namespace engine
