/*
 * Implements the box operations on top of the stored centre and extents. Queries first derive the
 * min and max corners, while growing to contain something goes through SetMinMax, which turns
 * corners back into centre and extents.
 */
#include "engine/math/Bounds.h"

#include <algorithm>
#include <cmath>

namespace engine {

// Corners 2 and 6 on an axis give extents 2 and centre 4. Swapped corners are not reordered and
// would give negative extents.
void Bounds::SetMinMax(const Vector3& min, const Vector3& max) {
  extents_ = (max - min) * 0.5f;
  center_ = min + extents_;
}

void Bounds::Encapsulate(const Vector3& point) { SetMinMax(Vector3::Min(min(), point), Vector3::Max(max(), point)); }

// Two opposite corners are enough, because the box is axis-aligned.
void Bounds::Encapsulate(const Bounds& bounds) {
  Encapsulate(bounds.min());
  Encapsulate(bounds.max());
}

void Bounds::Expand(float amount) { extents_ += Vector3(amount, amount, amount) * 0.5f; }

void Bounds::Expand(const Vector3& amount) { extents_ += amount * 0.5f; }

bool Bounds::Intersects(const Bounds& other) const {
  const Vector3 lo = min(), hi = max(), otherLo = other.min(), otherHi = other.max();
  return lo.x <= otherHi.x && hi.x >= otherLo.x && lo.y <= otherHi.y && hi.y >= otherLo.y && lo.z <= otherHi.z &&
         hi.z >= otherLo.z;
}

bool Bounds::Contains(const Vector3& point) const {
  const Vector3 lo = min(), hi = max();
  return point.x >= lo.x && point.x <= hi.x && point.y >= lo.y && point.y <= hi.y && point.z >= lo.z &&
         point.z <= hi.z;
}

// Needs non-negative extents, since std::clamp requires its lower bound not to exceed the upper
// one.
Vector3 Bounds::ClosestPoint(const Vector3& point) const {
  const Vector3 lo = min(), hi = max();
  return {std::clamp(point.x, lo.x, hi.x), std::clamp(point.y, lo.y, hi.y), std::clamp(point.z, lo.z, hi.z)};
}

float Bounds::SqrDistance(const Vector3& point) const { return (ClosestPoint(point) - point).sqrMagnitude(); }

bool Bounds::IntersectRay(const Ray& ray) const {
  float distance = 0.0f;
  return IntersectRay(ray, distance);
}

bool Bounds::IntersectRay(const Ray& ray, float& distance) const {
  // Slab test: the ray is inside the box between the largest entry and the
  // smallest exit over the three axes.
  const Vector3 lo = min(), hi = max();
  float enter = -INFINITY, exit = INFINITY;
  for (int axis = 0; axis < 3; ++axis) {
    const float origin = ray.origin()[axis], direction = ray.direction()[axis];
    // A ray parallel to this pair of faces never crosses them, so it misses unless it starts
    // between them. Handling it here also avoids dividing by zero.
    if (direction == 0.0f) {
      if (origin < lo[axis] || origin > hi[axis]) {
        distance = 0.0f;
        return false;
      }
      continue;
    }
    float t0 = (lo[axis] - origin) / direction, t1 = (hi[axis] - origin) / direction;
    // A negative direction meets the max face first, so the two crossings are put in order.
    if (t0 > t1) std::swap(t0, t1);
    enter = std::max(enter, t0);
    exit = std::min(exit, t1);
  }
  // From x = -3 with direction 1, a box spanning 0 to 2 is entered at 3 and left at 5. A negative
  // exit means the whole box lies behind the origin.
  if (enter > exit || exit < 0.0f) {
    distance = 0.0f;
    return false;
  }
  // A zero direction (never entering) inside the box counts as a hit at 0.
  distance = std::isinf(enter) ? 0.0f : enter;
  return true;
}

bool operator==(const Bounds& a, const Bounds& b) { return a.center() == b.center() && a.extents() == b.extents(); }

}  // namespace engine
