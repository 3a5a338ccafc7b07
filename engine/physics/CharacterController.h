#pragma once

#include <vector>

#include "engine/physics/CollisionFlags.h"
#include "engine/physics/Collider.h"

namespace engine {

class ControllerColliderHit;

// An upright capsule moved by Move instead of by its transform. Each Move
// sweeps the capsule through the world's solid colliders (triggers pass,
// layers that ignore the controller's layer are passed through, as are
// controllers with detectCollisions off) and slides along what it meets:
// lifted by stepOffset before the horizontal part and set down after it,
// so it climbs steps up to that height; surfaces steeper than slopeLimit
// act as walls. It stays skinWidth away from what it touches. Hits raise
// OnControllerColliderHit on the object's behaviours after the move.
//
// The capsule does not turn with the object. Its radius scales by the
// larger of the x and z scale, its height by the y scale. As a collider it
// is seen by queries and takes part in trigger pairs as if it carried a
// body of its own.
class CharacterController : public Collider {
  ENGINE_OBJECT(CharacterController, Collider)

 public:
  CharacterController();

  // Moves by `motion` (world units), answering what was touched. Moves
  // shorter than minMoveDistance, and moves while disabled or inactive, do
  // nothing and answer None (the flags of the last move stay).
  CollisionFlags Move(const Vector3& motion);
  // Moves at `speed` (units per second; its y is ignored) for this frame's
  // delta time, falling under Physics.gravity while not grounded. Answers
  // isGrounded.
  bool SimpleMove(const Vector3& speed);

  bool isGrounded() const noexcept { return HasFlag(collisionFlags_, CollisionFlags::Below); }
  CollisionFlags collisionFlags() const noexcept { return collisionFlags_; }
  // Distance actually moved by the last move divided by its frame's delta time.
  const Vector3& velocity() const noexcept { return velocity_; }

  const Vector3& center() const noexcept { return center_; }
  void setCenter(const Vector3& center);
  float radius() const noexcept { return radius_; }
  void setRadius(float radius);
  // Full height including both caps; below twice the radius it is a sphere.
  float height() const noexcept { return height_; }
  void setHeight(float height);
  // Degrees from flat, clamped to 0..180.
  float slopeLimit() const noexcept { return slopeLimit_; }
  void setSlopeLimit(float degrees);
  // Units; never negative.
  float stepOffset() const noexcept { return stepOffset_; }
  void setStepOffset(float offset);
  // Gap kept to touched surfaces, units; at least 0.0001.
  float skinWidth() const noexcept { return skinWidth_; }
  void setSkinWidth(float width);
  float minMoveDistance() const noexcept { return minMoveDistance_; }
  void setMinMoveDistance(float distance);
  // Whether other controllers collide with this one.
  bool detectCollisions() const noexcept { return detectCollisions_; }
  void setDetectCollisions(bool detect) noexcept { detectCollisions_ = detect; }

  // World-space radius and full height after scaling.
  float worldRadius() const;
  float worldHeight() const;

 protected:
  Vector3 localCenter() const override { return center_; }
  std::unique_ptr<btCollisionShape> CreateShape(const Vector3& scale) const override;
  Quaternion shapeRotation(const Transform& transform) const override;

 private:
  void DeliverHits(std::vector<Ref<ControllerColliderHit>>& hits);

  Vector3 center_{0, 0, 0};
  float radius_ = 0.5f;
  float height_ = 2.0f;
  float slopeLimit_ = 45.0f;
  float stepOffset_ = 0.3f;
  float skinWidth_ = 0.08f;
  float minMoveDistance_ = 0.001f;
  bool detectCollisions_ = true;
  CollisionFlags collisionFlags_ = CollisionFlags::None;
  Vector3 velocity_{0, 0, 0};
  // Speed SimpleMove builds up while falling.
  Vector3 fallVelocity_{0, 0, 0};
};

}  // namespace engine
