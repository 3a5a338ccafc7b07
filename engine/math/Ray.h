/*
 * Pairs a start point with a unit direction, so a point along the ray is found by plain distance.
 */
#pragma once

#include "engine/math/Vector3.h"

namespace engine {

// A half-line. The direction is normalised when set.
class Ray {
 public:
  Ray() = default;
  Ray(const Vector3& origin, const Vector3& direction) : origin_(origin), direction_(direction.normalized()) {}

  const Vector3& origin() const { return origin_; }
  void setOrigin(const Vector3& origin) { origin_ = origin; }
  const Vector3& direction() const { return direction_; }
  void setDirection(const Vector3& direction) { direction_ = direction.normalized(); }

  // A direction no longer than 1e-5 was stored as zero, and then a finite distance gives back the
  // origin.
  Vector3 GetPoint(float distance) const { return origin_ + direction_ * distance; }

 private:
  Vector3 origin_;
  Vector3 direction_ = Vector3::forward();
};

}  // namespace engine
