/*
 * Moves an upright capsule on request and reports what it met. Move hands the world-space capsule
 * centre to CharacterMotion, shifts the transform by the resulting offset, then stores flags and
 * velocity before telling the object's behaviours about the hits. The stored flags feed back into
 * the next move, because isGrounded reads them. SimpleMove builds on Move, adding a fall speed
 * that lasts between calls.
 */
#include "engine/physics/CharacterController.h"

#include <algorithm>
#include <cmath>

#include <btBulletCollisionCommon.h>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/CharacterMotion.h"
#include "engine/physics/ControllerColliderHit.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

CharacterController::CharacterController() : Collider(Shape::Capsule) {}

void CharacterController::setCenter(const Vector3& center) {
  center_ = center;
  MarkShapeDirty();
}

void CharacterController::setRadius(float radius) {
  radius_ = std::fabs(radius);
  MarkShapeDirty();
}

void CharacterController::setHeight(float height) {
  height_ = std::fabs(height);
  MarkShapeDirty();
}

void CharacterController::setSlopeLimit(float degrees) { slopeLimit_ = std::clamp(degrees, 0.0f, 180.0f); }

void CharacterController::setStepOffset(float offset) { stepOffset_ = std::max(0.0f, offset); }

void CharacterController::setSkinWidth(float width) { skinWidth_ = std::max(0.0001f, width); }

void CharacterController::setMinMoveDistance(float distance) { minMoveDistance_ = std::max(0.0f, distance); }

float CharacterController::worldRadius() const {
  const Transform* t = transform();
  if (t == nullptr) return radius_;
  const Vector3 scale = t->lossyScale();
  return radius_ * std::max(std::fabs(scale.x), std::fabs(scale.z));
}

float CharacterController::worldHeight() const {
  const Transform* t = transform();
  const float height = t != nullptr ? height_ * std::fabs(t->lossyScale().y) : height_;
  return std::max(height, 2.0f * worldRadius());
}

std::unique_ptr<btCollisionShape> CharacterController::CreateShape(const Vector3& scale) const {
  const float radius = radius_ * std::max(scale.x, scale.z);
  // Bullet takes the length between the cap centres, not the full height: height 2 with radius 0.5
  // leaves 1. Zero leaves a sphere.
  const float straight = std::max(0.0f, height_ * scale.y - 2.0f * radius);
  return std::make_unique<btCapsuleShape>(radius, straight);
}

// CharacterMotion sweeps its capsule unrotated too, so queries meet the same upright shape that
// moves.
Quaternion CharacterController::shapeRotation(const Transform&) const { return Quaternion::identity(); }

CollisionFlags CharacterController::Move(const Vector3& motion) {
  // Also refuses a motion with NaN in it.
  const float length = motion.magnitude();
  // The zero test still matters when minMoveDistance is 0, which lets a zero length through the
  // first comparison.
  if (!inWorld() || !(length >= minMoveDistance_) || length == 0) return CollisionFlags::None;
  Transform* t = transform();
  PhysicsWorld::Instance().Sync();
  const Vector3 start = t->TransformPoint(center_);
  CharacterMotion::Result moved = CharacterMotion(*this).Move(start, motion, isGrounded());
  const Vector3 offset = moved.center - start;
  t->setPosition(t->position() + offset);
  // Replaced only after the motion has run, since isGrounded above must still answer for the
  // previous move.
  collisionFlags_ = moved.flags;
  const float dt = Time::deltaTime();
  velocity_ = dt > 0 ? offset * (1.0f / dt) : Vector3::zero();

  std::vector<Ref<ControllerColliderHit>> hits;
  for (const CharacterMotion::Hit& hit : moved.hits) {
    // One notice per collider and move: the ground is met by several passes.
    const bool seen = std::any_of(hits.begin(), hits.end(),
                                  [&](const Ref<ControllerColliderHit>& h) { return h->collider() == hit.collider; });
    if (!seen) {
      hits.push_back(MakeRef<ControllerColliderHit>(this, hit.collider, hit.point, hit.normal, hit.direction,
                                                    hit.travelled));
    }
  }
  // Copied first because a handler may call Move again and overwrite the member.
  const CollisionFlags flags = collisionFlags_;
  DeliverHits(hits);
  return flags;
}

bool CharacterController::SimpleMove(const Vector3& speed) {
  const float dt = Time::deltaTime();
  // Pressed onto the ground while standing; falling builds speed.
  if (isGrounded()) fallVelocity_ = Vector3::zero();
  // Gravity is scaled by time here and the speed again below: at -10 and a 0.02 s step, the first
  // step adds -0.2 speed and moves -0.004.
  fallVelocity_ = fallVelocity_ + Physics::gravity() * dt;
  Move((Vector3(speed.x, 0, speed.z) + fallVelocity_) * dt);
  if (isGrounded()) fallVelocity_ = Vector3::zero();
  return isGrounded();
}

void CharacterController::DeliverHits(std::vector<Ref<ControllerColliderHit>>& hits) {
  if (hits.empty()) return;
  GameObject* object = gameObject();
  if (object == nullptr) return;
  std::vector<Behaviour*> found;
  object->GetComponents(found);
  // Held while the handlers run: they may destroy each other.
  std::vector<Ref<Behaviour>> receivers(found.begin(), found.end());
  for (const Ref<ControllerColliderHit>& hit : hits) {
    for (const Ref<Behaviour>& receiver : receivers) {
      // Checked anew for each delivery, as an earlier handler may have destroyed this receiver.
      // Colliders, this controller included, are not notified.
      if (receiver->IsAlive() && !receiver->Is<Collider>()) receiver->OnControllerColliderHit(hit.get());
    }
  }
}

}  // namespace engine
