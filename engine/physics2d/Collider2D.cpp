/*
 * Ties a 2D collider to the world while it is enabled and caches its world shape. Setters mark the
 * cache dirty, SyncShape refills it through the subclass's ComputeShape, and the point and bounds
 * queries sync the world before they read it.
 */
#include "engine/physics2d/Collider2D.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics2d/Physics2DWorld.h"
#include "engine/physics2d/Rigidbody2D.h"

namespace engine {

Collider2D::~Collider2D() {
  if (inWorld()) Physics2DWorld::Instance().Remove(*this);
}

void Collider2D::OnEnable() { Physics2DWorld::Instance().Add(*this); }

void Collider2D::OnDisable() { Physics2DWorld::Instance().Remove(*this); }

void Collider2D::setOffset(const Vector2& offset) {
  offset_ = offset;
  MarkShapeDirty();
}

// Looked up on each call rather than cached, so a change of parent shows at once.
Rigidbody2D* Collider2D::attachedRigidbody() const { return GetComponentInParent<Rigidbody2D>(true); }

bool Collider2D::needsSync() const {
  const Transform* t = transform();
  // A stamp equal to the synced one means the cached shape still matches the transform.
  return shapeDirty_ || (t != nullptr && t->changeStamp() > syncedStamp_);
}

void Collider2D::SyncShape() {
  const Transform* t = transform();
  // ComputeShape in the box and circle uses the transform without a null check, so this test has
  // to come first.
  if (t == nullptr) return;
  shape_ = ComputeShape();
  syncedStamp_ = t->changeStamp();
  shapeDirty_ = false;
}

Bounds Collider2D::bounds() const {
  if (!inWorld()) return Bounds();
  Physics2DWorld::Instance().Sync();
  Bounds box;
  const float z = transform()->position().z;
  box.SetMinMax(Vector3(shape_.min.x, shape_.min.y, z), Vector3(shape_.max.x, shape_.max.y, z));
  return box;
}

bool Collider2D::OverlapPoint(const Vector2& point) const {
  if (!inWorld()) return false;
  Physics2DWorld::Instance().Sync();
  return shape_.Contains(point);
}

}  // namespace engine
