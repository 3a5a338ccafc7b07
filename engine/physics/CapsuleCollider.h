#pragma once

#include "engine/physics/Collider.h"

namespace engine {

// A capsule around `center` along local axis `direction` (0 x, 1 y, 2 z).
// `height` is the full length including both caps; a height below twice the
// radius makes it a sphere. The radius scales by the larger of the two other
// axes' scale, the height by the direction axis' scale.
class CapsuleCollider : public Collider {
  ENGINE_OBJECT(CapsuleCollider, Collider)

 public:
  CapsuleCollider();

  const Vector3& center() const noexcept { return center_; }
  void setCenter(const Vector3& center);
  float radius() const noexcept { return radius_; }
  void setRadius(float radius);
  float height() const noexcept { return height_; }
  void setHeight(float height);
  int direction() const noexcept { return direction_; }
  // Values outside 0..2 are refused with an error.
  void setDirection(int direction);

 protected:
  Vector3 localCenter() const override { return center_; }
  std::unique_ptr<btCollisionShape> CreateShape(const Vector3& scale) const override;

 private:
  Vector3 center_{0, 0, 0};
  float radius_ = 0.5f;
  float height_ = 2.0f;
  int direction_ = 1;
};

}  // namespace engine
