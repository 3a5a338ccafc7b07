#pragma once

#include "engine/core/Component.h"
#include "engine/math/Vector2.h"
#include "engine/physics2d/RigidbodyType2D.h"

namespace engine {

// A body that carries its 2D colliders (on its object and below) in pair
// notices. There are no dynamics: the body moves by MovePosition /
// MoveRotation (applied at the next physics step), by `velocity` (added
// each step times the step length) or by its transform. A body that is not
// simulated takes its colliders out of the world.
class Rigidbody2D : public Component {
  ENGINE_OBJECT(Rigidbody2D, Component)

 public:
  Rigidbody2D();
  ~Rigidbody2D() override;

  RigidbodyType2D bodyType() const noexcept { return bodyType_; }
  void setBodyType(RigidbodyType2D type) noexcept { bodyType_ = type; }
  bool isKinematic() const noexcept { return bodyType_ == RigidbodyType2D::Kinematic; }
  void setIsKinematic(bool kinematic) noexcept {
    bodyType_ = kinematic ? RigidbodyType2D::Kinematic : RigidbodyType2D::Dynamic;
  }
  bool simulated() const noexcept { return simulated_; }
  void setSimulated(bool simulated);
  float gravityScale() const noexcept { return gravityScale_; }
  void setGravityScale(float scale) noexcept { gravityScale_ = scale; }
  const Vector2& velocity() const noexcept { return velocity_; }
  void setVelocity(const Vector2& velocity);

  // World XY of the body's object and its rotation about z (degrees); setting moves the transform now.
  Vector2 position() const;
  void setPosition(const Vector2& position);
  float rotation() const;
  void setRotation(float degrees);

  void MovePosition(const Vector2& position);
  void MoveRotation(float degrees);
  // Applies pending moves and one step of velocity (the physics step calls this).
  void Step(float deltaTime);
  bool moving() const noexcept;

 protected:
  void OnDeath() override;

 private:
  Vector2 velocity_;
  Vector2 pendingPosition_;
  float pendingRotation_ = 0;
  float gravityScale_ = 1;
  RigidbodyType2D bodyType_ = RigidbodyType2D::Dynamic;
  bool simulated_ = true;
  bool movePending_ = false;
  bool rotatePending_ = false;
};

}  // namespace engine
