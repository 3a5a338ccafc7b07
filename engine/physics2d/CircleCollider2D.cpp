/*
 * Turns a local circle into a world-space one, recomputed after a radius change marks the shape
 * dirty.
 */
#include "engine/physics2d/CircleCollider2D.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Transform.h"

namespace engine {

void CircleCollider2D::setRadius(float radius) {
  radius_ = radius;
  MarkShapeDirty();
}

Shape2D CircleCollider2D::ComputeShape() const {
  const Transform* t = transform();
  const Vector3 c = t->TransformPoint(Vector3(offset().x, offset().y, 0));
  const Vector3 scale = t->lossyScale();
  // Absolute values keep a mirrored axis from shrinking the result: scale (-3, 2) gives 3, so
  // radius 0.5 becomes 1.5.
  const float s = std::max(std::fabs(scale.x), std::fabs(scale.y));
  return Shape2D::Circle(Vector2(c.x, c.y), radius_ * s);
}

}  // namespace engine
