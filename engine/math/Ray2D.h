/*
 * Pairs a 2D start point with a unit direction, which is right until one is given.
 */
#pragma once

#include "engine/math/Vector2.h"

namespace engine {

// A 2D half-line. The direction is normalised when set.
class Ray2D {
 public:
  Ray2D() = default;
  Ray2D(const Vector2& origin, const Vector2& direction) : origin_(origin), direction_(direction.normalized()) {}

  const Vector2& origin() const { return origin_; }
  void setOrigin(const Vector2& origin) { origin_ = origin; }
  const Vector2& direction() const { return direction_; }
  void setDirection(const Vector2& direction) { direction_ = direction.normalized(); }

  // From origin (1, 0) with direction (0, 5), stored as (0, 1), distance 2 gives (1, 2). A
  // negative distance lies behind the origin.
  Vector2 GetPoint(float distance) const { return origin_ + direction_ * distance; }

 private:
  Vector2 origin_;
  Vector2 direction_ = Vector2::right();
};

}  // namespace engine
