/*
 * Turns a capsule's stored dimensions into a Bullet shape. The setters keep a value and mark the
 * shape dirty; CreateShape reads the values at a later sync.
 */
#include "engine/physics/CapsuleCollider.h"

#include <algorithm>
#include <cmath>

#include <btBulletCollisionCommon.h>

#include "engine/core/Debug.h"

namespace engine {

CapsuleCollider::CapsuleCollider() : Collider(Shape::Capsule) {}

void CapsuleCollider::setCenter(const Vector3& center) {
  center_ = center;
  MarkShapeDirty();
}

void CapsuleCollider::setRadius(float radius) {
  radius_ = radius;
  MarkShapeDirty();
}

void CapsuleCollider::setHeight(float height) {
  height_ = height;
  MarkShapeDirty();
}

void CapsuleCollider::setDirection(int direction) {
  // CreateShape indexes the scale by this value, so a bad one is dropped and the old axis stays.
  if (direction < 0 || direction > 2) {
    Debug::LogError("CapsuleCollider.direction must be 0, 1 or 2");
    return;
  }
  direction_ = direction;
  MarkShapeDirty();
}

std::unique_ptr<btCollisionShape> CapsuleCollider::CreateShape(const Vector3& scale) const {
  const float axisScale = scale[direction_];
  // With the defaults and scale (1, 2, 3), the axis takes 2 and the sides max(3, 1) = 3, so radius
  // is 1.5 and straight is 4 - 3 = 1.
  const float sideScale = std::max(scale[(direction_ + 1) % 3], scale[(direction_ + 2) % 3]);
  const float radius = std::fabs(radius_) * sideScale;
  // Bullet's height is the straight part between the two cap centres.
  const float straight = std::max(0.0f, std::fabs(height_) * axisScale - 2.0f * radius);
  switch (direction_) {
    case 0: return std::make_unique<btCapsuleShapeX>(radius, straight);
    case 2: return std::make_unique<btCapsuleShapeZ>(radius, straight);
    default: return std::make_unique<btCapsuleShape>(radius, straight);
  }
}

}  // namespace engine
