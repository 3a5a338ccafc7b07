#pragma once

#include "engine/physics/Collider.h"

namespace engine {

// An oriented box: `size` in the object's local space around `center`.
class BoxCollider : public Collider {
  ENGINE_OBJECT(BoxCollider, Collider)

 public:
  BoxCollider();

  const Vector3& center() const noexcept { return center_; }
  void setCenter(const Vector3& center);
  const Vector3& size() const noexcept { return size_; }
  void setSize(const Vector3& size);

 protected:
  Vector3 localCenter() const override { return center_; }
  std::unique_ptr<btCollisionShape> CreateShape(const Vector3& scale) const override;

 private:
  Vector3 center_{0, 0, 0};
  Vector3 size_{1, 1, 1};
};

}  // namespace engine
