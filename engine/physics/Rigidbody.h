#pragma once

#include "engine/core/Component.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace engine {

// A body that carries its colliders (on its object and below) in trigger
// pairs. Only kinematic motion exists: nothing falls or collides, so
// useGravity is stored for scripts but has no effect. MovePosition and
// MoveRotation are applied to the transform at the next physics step.
class Rigidbody : public Component {
  ENGINE_OBJECT(Rigidbody, Component)

 public:
  Rigidbody();
  ~Rigidbody() override;

  bool isKinematic() const noexcept { return isKinematic_; }
  void setIsKinematic(bool kinematic) { isKinematic_ = kinematic; }
  bool useGravity() const noexcept { return useGravity_; }
  void setUseGravity(bool gravity) { useGravity_ = gravity; }

  // World pose of the body's object; setting it moves the transform now.
  Vector3 position() const;
  void setPosition(const Vector3& position);
  Quaternion rotation() const;
  void setRotation(const Quaternion& rotation);

  void MovePosition(const Vector3& position);
  void MoveRotation(const Quaternion& rotation);
  bool hasPendingMove() const noexcept { return movePending_ || rotatePending_; }
  // Applies pending moves (the physics step calls this).
  void ApplyPendingMove();

 protected:
  void OnDeath() override;

 private:
  Vector3 pendingPosition_;
  Quaternion pendingRotation_ = Quaternion::identity();
  bool isKinematic_ = false;
  bool useGravity_ = true;
  bool movePending_ = false;
  bool rotatePending_ = false;
  bool queued_ = false;
};

}  // namespace engine
