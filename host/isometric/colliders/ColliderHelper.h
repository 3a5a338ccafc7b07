#pragma once

#include "engine/core/GameObject.h"
#include "engine/math/Bounds.h"
#include "engine/math/Plane.h"
#include "engine/math/Vector3.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/QueryTriggerInteraction.h"

namespace Velmora::Isometric {

class IsoTile;

// Static collider tools: box bounds independent of the enabled state, a
// downward ground probe, dropping objects onto the floor below them, and a
// bounds-against-plane test.
class ColliderHelper {
 public:
  using QTI = engine::QueryTriggerInteraction;

  // World box of the collider's local box (exact unless rotated), whether or
  // not it is enabled; an all-zero box without a collider.
  static engine::Bounds GetStatelessBounds(engine::BoxCollider* boxCollider);

  // Casts down from position over fMaxHeight on all layers; the nearest hit
  // not on passObject wins and raises fMaxOut to its distance. nullptr (and
  // fMaxOut unchanged) without one.
  static engine::Collider* fAboveGround(engine::GameObject* passObject, const engine::Vector3& position,
                                        float& fMaxOut, float fMaxHeight, QTI queryTriggerInteraction = QTI::UseGlobal);
  static engine::Collider* fAboveGround(engine::Collider* passObject, const engine::Vector3& position,
                                        float& fMaxOut, float fMaxHeight, QTI queryTriggerInteraction = QTI::UseGlobal);

  // Probes five points under the box (raised by 0.1, extents scaled by
  // (0.9, 1, 0.9)) and moves go down by the largest ground distance found,
  // less the raise. Answers that distance (-0.1 when nothing was hit).
  static float DropToFloor(const engine::Bounds& bound, engine::GameObject* go, float fMaxHeight, bool bDontMove,
                           QTI queryTriggerInteraction = QTI::UseGlobal);
  // The collider's bounds; moves go, else the collider's root object. 0 without a collider.
  static float DropToFloor(engine::Collider* col, engine::GameObject* go, float fMaxHeight, bool bDontMove,
                           QTI queryTriggerInteraction = QTI::UseGlobal);
  // The tile's side-only bounds and object, then snaps it to its grid. 0 without a tile.
  static float DropToFloor(IsoTile* tile, float fMaxHeight, bool bDontMove,
                           QTI queryTriggerInteraction = QTI::UseGlobal);

  // The eight corners do not all lie on the same side of the plane.
  static bool Intersect(const engine::Bounds& bounds, const engine::Plane& plane);
};

}  // namespace Velmora::Isometric
