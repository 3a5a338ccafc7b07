#pragma once

#include "engine/physics2d/Collider2D.h"

namespace engine {

// A circle of `radius` around `offset`; the radius scales by the larger of
// the object's x and y scale.
class CircleCollider2D : public Collider2D {
  ENGINE_OBJECT(CircleCollider2D, Collider2D)

 public:
  CircleCollider2D() = default;

  float radius() const noexcept { return radius_; }
  void setRadius(float radius);

 protected:
  Shape2D ComputeShape() const override;

 private:
  float radius_ = 0.5f;
};

}  // namespace engine
