#include "engine/physics/CharacterMotion.h"

#include <algorithm>
#include <cmath>

#include <btBulletCollisionCommon.h>

#include "engine/core/GameObject.h"
#include "engine/math/Mathf.h"
#include "engine/physics/BulletConvert.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {
namespace {

constexpr int kSlideIterations = 5;
constexpr int kRecoverIterations = 4;
constexpr float kTinyMove = 1e-5f;
// Beside a sideways contact, how far into the surface and from how high the
// ray that tells a plane from an edge looks.
constexpr float kPlaneProbeInset = 0.005f;
constexpr float kPlaneProbeHeight = 0.05f;
constexpr float kPlaneNormalAgreement = 0.999f;
constexpr float kStepTolerance = 1e-3f;

// Solid colliders in the world that the controller's layer collides with;
// controllers that opted out of collisions are passed through.
bool Blocks(const CharacterController& self, int layer, const Collider* other) {
  if (other == nullptr || other == &self || !other->inWorld() || other->isTrigger()) return false;
  if (PhysicsWorld::Instance().GetIgnoreLayerCollision(layer, other->gameObject()->layer())) return false;
  const auto* controller = other->As<CharacterController>();
  return controller == nullptr || controller->detectCollisions();
}

Vector3 Horizontal(const Vector3& v) { return {v.x, 0.0f, v.z}; }

struct ClosestSweep : btCollisionWorld::ConvexResultCallback {
  const CharacterController* self = nullptr;
  int layer = 0;
  btVector3 direction;
  float distance = 0;
  CharacterMotion::Hit best;
  bool got = false;

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return Blocks(*self, layer, ColliderOf(proxy));
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace) override {
    btVector3 normal = result.m_hitNormalLocal;
    if (!normalInWorldSpace) normal = result.m_hitCollisionObject->getWorldTransform().getBasis() * normal;
    // Contacts that the motion leaves or runs along do not stop it.
    if (normal.dot(direction) >= -1e-5f || result.m_hitFraction > m_closestHitFraction) return m_closestHitFraction;
    m_closestHitFraction = result.m_hitFraction;
    best.collider = ColliderOf(result.m_hitCollisionObject);
    best.point = ToVector(result.m_hitPointLocal);  // Bullet gives sweep points in world space
    best.normal = ToVector(normal.normalized());
    best.direction = ToVector(direction);
    best.travelled = result.m_hitFraction * distance;
    got = true;
    return m_closestHitFraction;
  }
};

struct DeepestContact : btCollisionWorld::ContactResultCallback {
  const CharacterController* self = nullptr;
  const btCollisionObject* probe = nullptr;
  int layer = 0;
  float depth = 0;
  btVector3 push{0, 0, 0};

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return proxy->m_clientObject != probe && Blocks(*self, layer, ColliderOf(proxy));
  }
  btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* a, int, int,
                           const btCollisionObjectWrapper*, int, int) override {
    const float distance = point.getDistance();
    if (distance >= -depth) return 0;
    depth = -distance;
    // The normal points from the second object towards the first.
    push = a->getCollisionObject() == probe ? point.m_normalWorldOnB : -point.m_normalWorldOnB;
    return 0;
  }
};

}  // namespace

CharacterMotion::CharacterMotion(const CharacterController& controller)
    : controller_(controller),
      shape_(controller.worldRadius(), std::max(0.0f, controller.worldHeight() - 2.0f * controller.worldRadius())),
      halfHeight_(controller.worldHeight() * 0.5f),
      skin_(controller.skinWidth()),
      stepOffset_(controller.stepOffset()),
      cosSlopeLimit_(std::cos(controller.slopeLimit() * Mathf::Deg2Rad)),
      layer_(controller.gameObject()->layer()) {}

CharacterMotion::Result CharacterMotion::Move(const Vector3& center, const Vector3& motion, bool wasGrounded) const {
  const Vector3 start = Recover(center);
  const bool walking = wasGrounded && motion.y <= 0;
  const float snap = walking ? stepOffset_ : 0.0f;
  if (walking && stepOffset_ > 0 && Horizontal(motion).sqrMagnitude() > 0) {
    Attempt lifted = Run(start, motion, stepOffset_, snap);
    // Set down on an edge more than stepOffset above the ground it started
    // on, the capsule leans on the step rather than standing on it (and
    // would ratchet up it move by move); a slope's face may lift it further.
    const float ground = start.y - halfHeight_ - skin_;
    const bool tooHigh =
        lifted.landed && !lifted.landedOnPlane && lifted.landPoint.y > ground + stepOffset_ + kStepTolerance;
    if (!lifted.steepLanding && !tooHigh) return std::move(lifted.result);
  }
  return std::move(Run(start, motion, 0.0f, snap).result);
}

CharacterMotion::Attempt CharacterMotion::Run(const Vector3& center, const Vector3& motion, float lift,
                                              float snap) const {
  Attempt attempt;
  float risen = 0;
  Vector3 at = Rise(center, std::max(0.0f, motion.y), true, attempt, risen);
  float lifted = 0;
  // The capsule floats skinWidth above the ground: lifting it by the rest
  // puts its bottom at stepOffset, so steps up to that height pass under it.
  at = Rise(at, std::max(0.0f, lift - skin_), false, attempt, lifted);
  at = Slide(at, Horizontal(motion), attempt);
  at = Descend(at, lifted + std::max(0.0f, -motion.y), snap, Horizontal(motion), attempt);
  attempt.result.center = at;
  return attempt;
}

Vector3 CharacterMotion::Rise(Vector3 center, float distance, bool counts, Attempt& attempt, float& risen) const {
  risen = 0;
  if (distance <= 0) return center;
  const Vector3 before = center;
  Hit hit;
  if (SweepStep(center, Vector3::up() * distance, hit) && counts) {
    attempt.result.flags |= CollisionFlags::Above;
    attempt.result.hits.push_back(hit);
  }
  risen = center.y - before.y;
  return center;
}

Vector3 CharacterMotion::Slide(Vector3 center, const Vector3& motion, Attempt& attempt) const {
  Vector3 remaining = motion;
  Vector3 planes[2];
  int planeCount = 0;
  for (int i = 0; i < kSlideIterations && remaining.magnitude() > kTinyMove; ++i) {
    const Vector3 before = center;
    Hit hit;
    if (!SweepStep(center, remaining, hit)) break;
    attempt.result.hits.push_back(hit);
    const Vector3 plane = SlidePlane(hit);
    attempt.result.flags |= (plane == hit.normal && Walkable(hit.normal)) ? CollisionFlags::Below : CollisionFlags::Sides;
    Vector3 left = Vector3::ProjectOnPlane(remaining - (center - before), plane);
    // In a corner between two planes the motion runs along their crease.
    if (planeCount == 1 && Vector3::Dot(left, planes[0]) < 0) {
      const Vector3 crease = Vector3::Cross(planes[0], plane).normalized();
      left = crease * Vector3::Dot(left, crease);
    }
    if (planeCount < 2) planes[planeCount++] = plane;
    if (Vector3::Dot(left, motion) <= 0) break;  // never turn back
    remaining = left;
  }
  return center;
}

Vector3 CharacterMotion::Descend(Vector3 center, float distance, float snap, const Vector3& heading,
                                 Attempt& attempt) const {
  const float top = center.y;
  Vector3 remaining = Vector3::down() * (distance + snap);
  for (int i = 0; i < kSlideIterations && remaining.magnitude() > kTinyMove; ++i) {
    const Vector3 before = center;
    Hit hit;
    if (!SweepStep(center, remaining, hit)) {
      // No ground within reach: the snap is not used, only the motion's own
      // fall is made.
      const float allowed = std::max(0.0f, distance - (top - before.y));
      center = before + remaining * std::min(1.0f, allowed / std::max(-remaining.y, kTinyMove));
      break;
    }
    attempt.result.hits.push_back(hit);
    if (StandsOn(hit, heading)) {
      attempt.result.flags |= CollisionFlags::Below;
      attempt.landed = true;
      attempt.landedOnPlane = OnPlane(hit);
      attempt.landPoint = hit.point;
      break;
    }
    // Too steep to stand on: slide down along it for what is left of the fall.
    attempt.result.flags |= CollisionFlags::Sides;
    if (i == 0) attempt.steepLanding = true;
    const float left = std::max(0.0f, distance + snap - (top - center.y));
    remaining = Vector3::ProjectOnPlane(Vector3::down() * left, hit.normal);
  }
  // Slid off an edge without finding ground: the snap was not needed either.
  // Going back up is clear: what was met lies below.
  if (!attempt.landed && center.y < top - distance) center.y = top - distance;
  return center;
}

bool CharacterMotion::SweepStep(Vector3& center, const Vector3& motion, Hit& hit) const {
  const float length = motion.magnitude();
  if (!(length > kTinyMove)) return false;
  const Vector3 direction = motion * (1.0f / length);
  // Looking skinWidth further keeps the gap when closing in over several moves.
  if (Sweep(center, direction, length + skin_, hit)) {
    // Stop skinWidth away from the surface, measured along its normal.
    const float approach = std::max(-Vector3::Dot(direction, hit.normal), 1e-3f);
    const float allowed = hit.travelled - skin_ / approach;
    if (allowed < length) {
      const float advance = std::max(0.0f, allowed);
      center = center + direction * advance;
      hit.travelled = advance;
      return true;
    }
  }
  center = center + motion;
  return false;
}

bool CharacterMotion::Sweep(const Vector3& from, const Vector3& direction, float distance, Hit& hit) const {
  ClosestSweep sweep;
  sweep.self = &controller_;
  sweep.layer = layer_;
  sweep.direction = ToBullet(direction);
  sweep.distance = distance;
  const btTransform start(btQuaternion::getIdentity(), ToBullet(from));
  const btTransform end(btQuaternion::getIdentity(), ToBullet(from + direction * distance));
  PhysicsWorld::Instance().world().convexSweepTest(&shape_, start, end, sweep, 0);
  if (!sweep.got) return false;
  hit = sweep.best;
  return true;
}

Vector3 CharacterMotion::Recover(Vector3 center) const {
  btCollisionObject probe;
  probe.setCollisionShape(const_cast<btCapsuleShape*>(&shape_));
  for (int i = 0; i < kRecoverIterations; ++i) {
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBullet(center)));
    DeepestContact contact;
    contact.self = &controller_;
    contact.probe = &probe;
    contact.layer = layer_;
    PhysicsWorld::Instance().world().contactTest(&probe, contact);
    if (contact.depth <= 1e-4f) break;
    center = center + ToVector(contact.push) * (contact.depth + skin_ * 0.5f);
  }
  return center;
}

bool CharacterMotion::Walkable(const Vector3& normal) const { return normal.y >= cosSlopeLimit_ - 1e-5f; }

bool CharacterMotion::FaceNormal(const Hit& hit, Vector3& face) const {
  const Vector3 across = Horizontal(hit.normal);
  if (across.magnitude() < 1e-4f) {
    face = hit.normal;  // flat: nothing to tell apart
    return true;
  }
  const Vector3 probe = hit.point - across.normalized() * kPlaneProbeInset;
  const btVector3 from = ToBullet(probe + Vector3::up() * kPlaneProbeHeight);
  const btVector3 to = ToBullet(probe - Vector3::up() * kPlaneProbeHeight);
  btCollisionObject* object = hit.collider->collisionObject();
  btCollisionWorld::ClosestRayResultCallback ray(from, to);
  btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), from),
                                  btTransform(btQuaternion::getIdentity(), to), object,
                                  object->getCollisionShape(), object->getWorldTransform(), ray);
  if (!ray.hasHit()) return false;
  face = ToVector(ray.m_hitNormalWorld.normalized());
  return true;
}

bool CharacterMotion::OnPlane(const Hit& hit) const {
  Vector3 face;
  return FaceNormal(hit, face) && Vector3::Dot(face, hit.normal) >= kPlaneNormalAgreement;
}

bool CharacterMotion::StandsOn(const Hit& hit, const Vector3& heading) const {
  if (Walkable(hit.normal)) return true;
  // The round front set down on the edge of a step ahead rests there, to go
  // on over it with the next move; an edge left behind is slid off.
  if (Vector3::Dot(Horizontal(hit.normal), heading) >= 0) return false;
  Vector3 face;
  return FaceNormal(hit, face) && Walkable(face);
}

Vector3 CharacterMotion::SlidePlane(const Hit& hit) const {
  if (Walkable(hit.normal) && OnPlane(hit)) return hit.normal;
  const Vector3 across = Horizontal(hit.normal);
  return across.magnitude() > 1e-4f ? across.normalized() : hit.normal;
}

}  // namespace engine
