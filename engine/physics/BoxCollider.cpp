#include "engine/physics/BoxCollider.h"

#include <cmath>

#include <btBulletCollisionCommon.h>

namespace engine {

BoxCollider::BoxCollider() : Collider(Shape::Box) {}

void BoxCollider::setCenter(const Vector3& center) {
  center_ = center;
  MarkShapeDirty();
}

void BoxCollider::setSize(const Vector3& size) {
  size_ = size;
  MarkShapeDirty();
}

std::unique_ptr<btCollisionShape> BoxCollider::CreateShape(const Vector3& scale) const {
  const Vector3 half = Vector3::Scale(size_, scale) * 0.5f;
  auto shape = std::make_unique<btBoxShape>(btVector3(std::fabs(half.x), std::fabs(half.y), std::fabs(half.z)));
  // No rounding margin: queries see the exact box, as the fast box path does.
  shape->setMargin(0);
  return shape;
}

}  // namespace engine
