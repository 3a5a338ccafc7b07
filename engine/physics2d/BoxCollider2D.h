#pragma once

#include "engine/physics2d/Collider2D.h"

namespace engine {

// A rectangle of `size` centred on `offset` in the object's local XY plane.
class BoxCollider2D : public Collider2D {
  ENGINE_OBJECT(BoxCollider2D, Collider2D)

 public:
  BoxCollider2D() = default;

  const Vector2& size() const noexcept { return size_; }
  void setSize(const Vector2& size);

 protected:
  Shape2D ComputeShape() const override;

 private:
  Vector2 size_{1, 1};
};

}  // namespace engine
