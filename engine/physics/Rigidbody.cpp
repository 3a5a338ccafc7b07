/*
 * Keeps a body's velocity and its pending moves, while the pose itself lives in the Transform.
 * Each body lists itself with PhysicsWorld, whose step calls Fall for free bodies and then
 * ApplyPendingMove for queued ones.
 */
#include "engine/physics/Rigidbody.h"

#include "engine/core/Transform.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

Rigidbody::Rigidbody() { PhysicsWorld::Instance().AddBody(*this); }

Rigidbody::~Rigidbody() {
  // The world holds raw pointers, so a body that did not go through OnDeath must leave its lists
  // here.
  if (!dead_) PhysicsWorld::Instance().RemoveBody(*this);
}

Vector3 Rigidbody::position() const {
  const Transform* t = transform();
  return t != nullptr ? t->position() : Vector3::zero();
}

void Rigidbody::setPosition(const Vector3& position) {
  if (Transform* t = transform()) t->setPosition(position);
}

Quaternion Rigidbody::rotation() const {
  const Transform* t = transform();
  return t != nullptr ? t->rotation() : Quaternion::identity();
}

void Rigidbody::setRotation(const Quaternion& rotation) {
  if (Transform* t = transform()) t->setRotation(rotation);
}

void Rigidbody::MovePosition(const Vector3& position) {
  if (!IsAlive()) return;
  pendingPosition_ = position;
  movePending_ = true;
  // Both Move calls share this flag, so a body is queued once per step and the last target wins.
  if (!queued_) {
    queued_ = true;
    PhysicsWorld::Instance().QueueMove(*this);
  }
}

void Rigidbody::MoveRotation(const Quaternion& rotation) {
  if (!IsAlive()) return;
  pendingRotation_ = rotation;
  rotatePending_ = true;
  if (!queued_) {
    queued_ = true;
    PhysicsWorld::Instance().QueueMove(*this);
  }
}

void Rigidbody::ApplyPendingMove() {
  // Cleared even without a Transform, so a later call can queue again.
  queued_ = false;
  Transform* t = transform();
  if (t == nullptr) return;
  if (movePending_) t->setPosition(pendingPosition_);
  if (rotatePending_) t->setRotation(pendingRotation_);
  movePending_ = false;
  rotatePending_ = false;
}

void Rigidbody::Fall(const Vector3& gravity, float dt) {
  // Velocity changes first and the new value moves the body: from rest, -9.81 over 0.02 gives
  // -0.1962, a drop of 0.003924.
  velocity_ = velocity_ + gravity * dt;
  if (Transform* t = transform()) t->setPosition(t->position() + velocity_ * dt);
}

void Rigidbody::OnDeath() {
  if (!dead_) PhysicsWorld::Instance().RemoveBody(*this);
  dead_ = true;
  queued_ = false;
  Component::OnDeath();
}

}  // namespace engine
