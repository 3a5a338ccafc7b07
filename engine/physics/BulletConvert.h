#pragma once

#include <cmath>

#include <BulletCollision/BroadphaseCollision/btBroadphaseProxy.h>
#include <BulletCollision/CollisionDispatch/btCollisionObject.h>
#include <LinearMath/btQuaternion.h>
#include <LinearMath/btVector3.h>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace engine {

class Collider;

// Value conversions between the engine and Bullet, shared by the physics sources.
inline btVector3 ToBullet(const Vector3& v) { return {v.x, v.y, v.z}; }
inline btQuaternion ToBullet(const Quaternion& q) { return {q.x, q.y, q.z, q.w}; }
inline Vector3 ToVector(const btVector3& v) { return {v.x(), v.y(), v.z()}; }

// The collider behind a Bullet object (its user pointer), or nullptr.
inline Collider* ColliderOf(const btCollisionObject* object) {
  return object != nullptr ? static_cast<Collider*>(object->getUserPointer()) : nullptr;
}
inline Collider* ColliderOf(const btBroadphaseProxy* proxy) {
  return ColliderOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
}

// No turn within rounding: such boxes take the axis-aligned fast path.
inline bool IsIdentityRotation(const Quaternion& q) {
  constexpr float kTolerance = 1e-6f;
  return std::fabs(q.x) <= kTolerance && std::fabs(q.y) <= kTolerance && std::fabs(q.z) <= kTolerance;
}

}  // namespace engine
