/*
 * Supplies the Bullet sphere for a collider; its setters store the new value and mark the shape
 * dirty.
 */
#include "engine/physics/SphereCollider.h"

#include <algorithm>
#include <cmath>

#include <btBulletCollisionCommon.h>

namespace engine {

SphereCollider::SphereCollider() : Collider(Shape::Sphere) {}

void SphereCollider::setCenter(const Vector3& center) {
  center_ = center;
  MarkShapeDirty();
}

void SphereCollider::setRadius(float radius) {
  radius_ = radius;
  MarkShapeDirty();
}

std::unique_ptr<btCollisionShape> SphereCollider::CreateShape(const Vector3& scale) const {
  const float largest = std::max({scale.x, scale.y, scale.z});
  // Radius -2 under scale (1, 3, 2) gives |-2| * 3 = 6.
  return std::make_unique<btSphereShape>(std::fabs(radius_) * largest);
}

}  // namespace engine
