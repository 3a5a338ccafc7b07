#pragma once

#include "engine/math/Ray.h"
#include "engine/math/Vector3.h"

namespace engine {

// An axis-aligned box kept as centre and extents (half the size).
class Bounds {
 public:
  Bounds() = default;
  Bounds(const Vector3& center, const Vector3& size) : center_(center), extents_(size * 0.5f) {}

  const Vector3& center() const { return center_; }
  void setCenter(const Vector3& center) { center_ = center; }
  Vector3 size() const { return extents_ * 2.0f; }
  void setSize(const Vector3& size) { extents_ = size * 0.5f; }
  const Vector3& extents() const { return extents_; }
  void setExtents(const Vector3& extents) { extents_ = extents; }
  Vector3 min() const { return center_ - extents_; }
  // Moves the min corner and keeps the max corner.
  void setMin(const Vector3& min) { SetMinMax(min, max()); }
  Vector3 max() const { return center_ + extents_; }
  // Moves the max corner and keeps the min corner.
  void setMax(const Vector3& max) { SetMinMax(min(), max); }

  void SetMinMax(const Vector3& min, const Vector3& max);
  // Grows the box to contain the point (or box).
  void Encapsulate(const Vector3& point);
  void Encapsulate(const Bounds& bounds);
  // Adds amount to the size (half of it on each side).
  void Expand(float amount);
  void Expand(const Vector3& amount);

  // Touching counts as intersecting.
  bool Intersects(const Bounds& other) const;
  // The faces belong to the box.
  bool Contains(const Vector3& point) const;
  // The point itself when inside, else the nearest point on the box.
  Vector3 ClosestPoint(const Vector3& point) const;
  // Squared distance from the point to the box; 0 inside.
  float SqrDistance(const Vector3& point) const;
  bool IntersectRay(const Ray& ray) const;
  // distance is where the ray enters the box; negative when the origin is
  // inside (the entry point lies behind it). False (distance 0) on a miss.
  bool IntersectRay(const Ray& ray, float& distance) const;

 private:
  Vector3 center_;
  Vector3 extents_;
};

bool operator==(const Bounds& a, const Bounds& b);
inline bool operator!=(const Bounds& a, const Bounds& b) { return !(a == b); }

}  // namespace engine
