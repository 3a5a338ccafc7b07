/*
 * Stores a body's velocity and requested moves until the physics step, while position and rotation
 * live in the transform. MovePosition, MoveRotation and a non-zero velocity queue the body with
 * Physics2DWorld, which then calls Step to apply them. The queue holds raw pointers, so both
 * OnDeath and the destructor take the body out.
 */
#include "engine/physics2d/Rigidbody2D.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics2d/Physics2DWorld.h"

namespace engine {

Rigidbody2D::Rigidbody2D() = default;

Rigidbody2D::~Rigidbody2D() { Physics2DWorld::Instance().ForgetBody(*this); }

void Rigidbody2D::setSimulated(bool simulated) {
  simulated_ = simulated;
  Physics2DWorld::Instance().MarkDirty();
}

void Rigidbody2D::setVelocity(const Vector2& velocity) {
  velocity_ = velocity;
  if (moving()) Physics2DWorld::Instance().QueueMove(*this);
}

Vector2 Rigidbody2D::position() const {
  const Vector3 p = transform()->position();
  return {p.x, p.y};
}

void Rigidbody2D::setPosition(const Vector2& position) {
  Transform* t = transform();
  // Keeps the object's z, which the 2D position does not carry.
  t->setPosition(Vector3(position.x, position.y, t->position().z));
}

float Rigidbody2D::rotation() const { return transform()->eulerAngles().z; }

void Rigidbody2D::setRotation(float degrees) {
  Transform* t = transform();
  const Vector3 e = t->eulerAngles();
  t->setEulerAngles(Vector3(e.x, e.y, degrees));
}

void Rigidbody2D::MovePosition(const Vector2& position) {
  pendingPosition_ = position;
  movePending_ = true;
  Physics2DWorld::Instance().QueueMove(*this);
}

void Rigidbody2D::MoveRotation(float degrees) {
  pendingRotation_ = degrees;
  rotatePending_ = true;
  Physics2DWorld::Instance().QueueMove(*this);
}

bool Rigidbody2D::moving() const noexcept {
  return movePending_ || rotatePending_ || velocity_.x != 0 || velocity_.y != 0;
}

// A pending move lands first and velocity is added on top: a move to x = 3 with velocity 2 and a
// step of 0.5 ends at 4. Static bodies ignore velocity but still follow pending moves.
void Rigidbody2D::Step(float deltaTime) {
  if (!IsAlive() || gameObject() == nullptr) return;
  if (movePending_) setPosition(pendingPosition_);
  if (rotatePending_) setRotation(pendingRotation_);
  movePending_ = rotatePending_ = false;
  if ((velocity_.x != 0 || velocity_.y != 0) && bodyType_ != RigidbodyType2D::Static)
    setPosition(position() + Vector2(velocity_.x * deltaTime, velocity_.y * deltaTime));
}

void Rigidbody2D::OnDeath() {
  Physics2DWorld::Instance().ForgetBody(*this);
  Component::OnDeath();
}

}  // namespace engine
