#pragma once

#include "engine/core/Component.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace engine {

// A body that carries its colliders (on its object and below) in trigger
// pairs. A body that is not kinematic and uses gravity falls: each physics
// step adds Physics.gravity to its velocity and moves it by that velocity.
// Nothing collides (there is no contact response), so a falling body passes
// through floors. MovePosition and MoveRotation are applied to the
// transform at the next physics step.
class Rigidbody : public Component {
  ENGINE_OBJECT(Rigidbody, Component)

 public:
  Rigidbody();
  ~Rigidbody() override;

  bool isKinematic() const noexcept { return isKinematic_; }
  void setIsKinematic(bool kinematic) { isKinematic_ = kinematic; }
  bool useGravity() const noexcept { return useGravity_; }
  void setUseGravity(bool gravity) { useGravity_ = gravity; }
  // Units per second; kept while kinematic, used again once free.
  const Vector3& velocity() const noexcept { return velocity_; }
  void setVelocity(const Vector3& velocity) { velocity_ = velocity; }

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
  // One step of free fall (the physics step calls this).
  void Fall(const Vector3& gravity, float dt);

 protected:
  void OnDeath() override;

 private:
  Vector3 pendingPosition_;
  Vector3 velocity_{0, 0, 0};
  Quaternion pendingRotation_ = Quaternion::identity();
  bool isKinematic_ = false;
  bool useGravity_ = true;
  bool movePending_ = false;
  bool rotatePending_ = false;
  bool queued_ = false;
  bool dead_ = false;  // out of the world's body list
};

}  // namespace engine
