/*
 * Turns a local rectangle into a world-space quad, recomputed after a size change marks the shape
 * dirty.
 */
#include "engine/physics2d/BoxCollider2D.h"

#include "engine/core/Transform.h"

namespace engine {

void BoxCollider2D::setSize(const Vector2& size) {
  size_ = size;
  MarkShapeDirty();
}

Shape2D BoxCollider2D::ComputeShape() const {
  const Transform* t = transform();
  const Vector2 h(size_.x * 0.5f, size_.y * 0.5f);
  const Vector2 o = offset();
  std::array<Vector2, 4> points;
  // Corners run in order around the rectangle: size (2, 1) at offset (1, 0) gives (0, -0.5), (2,
  // -0.5), (2, 0.5), (0, 0.5).
  const Vector2 local[4] = {{o.x - h.x, o.y - h.y}, {o.x + h.x, o.y - h.y}, {o.x + h.x, o.y + h.y}, {o.x - h.x, o.y + h.y}};
  for (std::size_t i = 0; i < 4; ++i) {
    const Vector3 p = t->TransformPoint(Vector3(local[i].x, local[i].y, 0));
    points[i] = Vector2(p.x, p.y);
  }
  return Shape2D::Quad(points);
}

}  // namespace engine
