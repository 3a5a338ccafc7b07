#pragma once

#include "engine/physics/Collider.h"

namespace engine {

// A sphere around `center`; the radius scales by the largest axis of the
// object's lossy scale.
class SphereCollider : public Collider {
  ENGINE_OBJECT(SphereCollider, Collider)

 public:
  SphereCollider();

  const Vector3& center() const noexcept { return center_; }
  void setCenter(const Vector3& center);
  float radius() const noexcept { return radius_; }
  void setRadius(float radius);

 protected:
  Vector3 localCenter() const override { return center_; }
  std::unique_ptr<btCollisionShape> CreateShape(const Vector3& scale) const override;

 private:
  Vector3 center_{0, 0, 0};
  float radius_ = 0.5f;
};

}  // namespace engine
