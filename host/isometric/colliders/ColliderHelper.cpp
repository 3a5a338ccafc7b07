/*
 * Measures how far objects stand above the ground and lowers them onto it, with two box helpers
 * beside that. The DropToFloor overloads for colliders and tiles work out the bounds and the
 * object to move, then hand over to the Bounds overload. That one casts five rays down through
 * fAboveGround, which gathers the largest distance in its fMaxOut argument, and moves the object
 * by the result.
 */
#include "host/isometric/colliders/ColliderHelper.h"

#include <algorithm>
#include <array>
#include <vector>

#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RaycastHit.h"
#include "host/isometric/map/GridCoordinates.h"
#include "host/isometric/tiles/IsoTile.h"

namespace Velmora::Isometric {

using engine::Bounds;
using engine::Vector3;

namespace {

// How far the box is raised before probing, so probes start inside the
// object rather than on the floor it may already rest on.
constexpr float kProbeRaise = 0.1f;

}  // namespace

// Works from the transform, centre and size instead of the collider's own bounds(). A missing or
// dead collider gives default bounds.
Bounds ColliderHelper::GetStatelessBounds(engine::BoxCollider* boxCollider) {
  if (!engine::IsAlive(boxCollider) || boxCollider->transform() == nullptr) return Bounds();
  const engine::Transform* t = boxCollider->transform();
  const Vector3 c = boxCollider->center();
  const Vector3 half = boxCollider->size() * 0.5f;
  // Starts as a point at the box's world centre; default bounds would pull the world origin into
  // the result. A unit box with centre (0, 0.5, 0) on an unscaled object at (2, 0, 0) ends as
  // (1.5, 0, -0.5) to (2.5, 1, 0.5).
  Bounds bounds(t->TransformPoint(c), Vector3::zero());
  // Two opposite corners: exact for boxes that are not rotated.
  bounds.Encapsulate(t->TransformPoint(c - half));
  bounds.Encapsulate(t->TransformPoint(c + half));
  return bounds;
}

// Returns the nearest collider below `position` that is not on passObject, or null. fMaxOut is
// only ever raised, so the caller must set it first and can pass the same variable through several
// probes.
engine::Collider* ColliderHelper::fAboveGround(engine::GameObject* passObject, const Vector3& position,
                                               float& fMaxOut, float fMaxHeight, QTI queryTriggerInteraction) {
  std::vector<engine::RaycastHit> hits = engine::Physics::RaycastAll(
      position, Vector3::down(), fMaxHeight, engine::Physics::kAllLayers, queryTriggerInteraction);
  // RaycastAll promises no order, and the loop below stops at the first foreign hit, so the hits
  // must be sorted by distance.
  std::stable_sort(hits.begin(), hits.end(),
                   [](const engine::RaycastHit& a, const engine::RaycastHit& b) { return a.distance < b.distance; });
  for (const engine::RaycastHit& hit : hits) {
    if (hit.collider == nullptr || hit.collider->gameObject() == passObject) continue;
    fMaxOut = engine::Mathf::Max(fMaxOut, hit.distance);
    return hit.collider;
  }
  return nullptr;
}

// Hits are compared by game object, so other colliders on the same object are skipped too. A null
// collider excludes nothing.
engine::Collider* ColliderHelper::fAboveGround(engine::Collider* passObject, const Vector3& position, float& fMaxOut,
                                               float fMaxHeight, QTI queryTriggerInteraction) {
  engine::GameObject* object = passObject != nullptr ? passObject->gameObject() : nullptr;
  return fAboveGround(object, position, fMaxOut, fMaxHeight, queryTriggerInteraction);
}

// Returns the drop, positive for downwards; with bDontMove it is measured and the object stays
// put. Rays start at the raised bottom, so with fMaxHeight 5 the largest drop found is 4.9.
float ColliderHelper::DropToFloor(const Bounds& bound, engine::GameObject* go, float fMaxHeight, bool bDontMove,
                                  QTI queryTriggerInteraction) {
  Bounds raised = bound;
  raised.setCenter(raised.center() + Vector3(0.0f, kProbeRaise, 0.0f));
  // Draws the corner probes inwards so they do not run along the faces of flush neighbours: a box
  // 1 wide is probed 0.05 inside each side. The height is kept, so the bottom is exactly the
  // raised one.
  raised.setExtents(Vector3::Scale(raised.extents(), Vector3(0.9f, 1.0f, 0.9f)));
  const Vector3 c = raised.center();
  const Vector3 lo = raised.min();
  const Vector3 hi = raised.max();
  const std::array<Vector3, 5> probes = {Vector3(c.x, lo.y, c.z), Vector3(lo.x, lo.y, lo.z),
                                         Vector3(lo.x, lo.y, hi.z), Vector3(hi.x, lo.y, lo.z),
                                         Vector3(hi.x, lo.y, hi.z)};
  // The largest of the five nearest distances decides. With the bottom at 2, probes start at 2.1;
  // four hits on a floor at 1 give 1.1 and one on a floor at 0 gives 2.1, so the result is 2.
  float deepest = 0.0f;
  for (const Vector3& probe : probes) fAboveGround(go, probe, deepest, fMaxHeight, queryTriggerInteraction);

  const float result = deepest - kProbeRaise;
  if (result != 0.0f && !bDontMove && engine::IsAlive(go)) {
    go->transform()->Translate(Vector3(0.0f, -result, 0.0f), engine::Space::Self);
  }
  return result;
}

float ColliderHelper::DropToFloor(engine::Collider* col, engine::GameObject* go, float fMaxHeight, bool bDontMove,
                                  QTI queryTriggerInteraction) {
  if (!engine::IsAlive(col) || col->transform() == nullptr) return 0.0f;
  // Without a given object the whole hierarchy moves, not just the part that carries the collider.
  if (go == nullptr) go = col->transform()->root()->gameObject();
  return DropToFloor(col->bounds(), go, fMaxHeight, bDontMove, queryTriggerInteraction);
}

float ColliderHelper::DropToFloor(IsoTile* tile, float fMaxHeight, bool bDontMove, QTI queryTriggerInteraction) {
  if (!engine::IsAlive(tile)) return 0.0f;
  const float result =
      DropToFloor(tile->GetBounds_SideOnly(), tile->gameObject(), fMaxHeight, bDontMove, queryTriggerInteraction);
  // The snap absorbs the probe raise and other small offsets.
  if (GridCoordinates* coordinates = tile->coordinates()) coordinates->Apply_SnapToGrid();
  // This is the drop measured before the snap, so the tile's final shift can differ from it.
  return result;
}

// True when the plane separates at least two of the eight corners, that is, when it cuts the box.
bool ColliderHelper::Intersect(const Bounds& bounds, const engine::Plane& plane) {
  const Vector3 lo = bounds.min();
  const Vector3 hi = bounds.max();
  const bool first = plane.GetSide(lo);
  for (int i = 1; i < 8; ++i) {
    // Each bit of i picks low or high on one axis: i = 5 is binary 101 and gives (hi.x, lo.y,
    // hi.z). i = 0 would be `lo`, which was tested above, so the loop starts at 1.
    const Vector3 corner((i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z);
    if (plane.GetSide(corner) != first) return true;
  }
  return false;
}

}  // namespace Velmora::Isometric
