#pragma once

#include <vector>

#include <BulletCollision/CollisionShapes/btCapsuleShape.h>

#include "engine/math/Vector3.h"
#include "engine/physics/CollisionFlags.h"

namespace engine {

class CharacterController;
class Collider;

// Collide-and-slide for one CharacterController move, on the capsule's
// centre. A move runs in three passes: up (the motion's rise, plus
// stepOffset when walking on ground), sideways (the horizontal motion,
// sliding along what it meets), down (the motion's fall, the lift, and
// stepOffset more to stay on the ground over small drops). A lifted
// attempt that lands on a surface steeper than slopeLimit is undone and
// the move made again without the lift.
//
// Sweeps stop skinWidth short of a surface along its normal. Sideways, a
// surface within slopeLimit is climbed (the motion slides along its plane)
// only where it is a plane: the capsule meeting the edge of a box tilts the
// contact normal as a gentle slope would, so a short ray beside the contact
// checks the face there, and edges act as walls. Steeper surfaces slide as
// vertical walls.
class CharacterMotion {
 public:
  struct Hit {
    Collider* collider = nullptr;
    Vector3 point;
    Vector3 normal;
    Vector3 direction;
    float travelled = 0;
  };
  struct Result {
    Vector3 center;
    CollisionFlags flags = CollisionFlags::None;
    std::vector<Hit> hits;
  };

  explicit CharacterMotion(const CharacterController& controller);

  Result Move(const Vector3& center, const Vector3& motion, bool wasGrounded) const;

 private:
  struct Attempt {
    Result result;
    bool landed = false;
    bool landedOnPlane = false;
    Vector3 landPoint;
    bool steepLanding = false;
  };

  Attempt Run(const Vector3& center, const Vector3& motion, float lift, float snap) const;
  Vector3 Rise(Vector3 center, float distance, bool counts, Attempt& attempt, float& risen) const;
  Vector3 Slide(Vector3 center, const Vector3& motion, Attempt& attempt) const;
  // `heading`: the move's horizontal motion, telling edges ahead from edges behind.
  Vector3 Descend(Vector3 center, float distance, float snap, const Vector3& heading, Attempt& attempt) const;
  // Moves in a straight line up to the first hit, skinWidth short of it.
  bool SweepStep(Vector3& center, const Vector3& motion, Hit& hit) const;
  bool Sweep(const Vector3& from, const Vector3& direction, float distance, Hit& hit) const;
  // Pushes the capsule out of solid colliders it starts inside.
  Vector3 Recover(Vector3 center) const;
  bool Walkable(const Vector3& normal) const;
  // The normal of the hit collider's face just beside the contact, inside
  // the surface: the face itself for a plane, the face beyond for an edge.
  bool FaceNormal(const Hit& hit, Vector3& face) const;
  bool OnPlane(const Hit& hit) const;
  bool StandsOn(const Hit& hit, const Vector3& heading) const;
  Vector3 SlidePlane(const Hit& hit) const;

  const CharacterController& controller_;
  btCapsuleShape shape_;
  float halfHeight_;
  float skin_;
  float stepOffset_;
  float cosSlopeLimit_;
  int layer_;
};

}  // namespace engine
