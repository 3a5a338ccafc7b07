#pragma once

#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector2.h"

namespace engine {

class Collider2D;
class Rigidbody2D;

// Where two colliders touch. `normal` points from otherCollider towards
// collider; `separation` is minus the overlap depth (0 when touching).
// `point` is the middle of the overlap of the two world boxes (shapes have
// no contact manifold here). A record.
class ContactPoint2D : public Object {
  ENGINE_OBJECT(ContactPoint2D, Object)

 public:
  ContactPoint2D() = default;

  Vector2 point;
  Vector2 normal;
  float separation = 0;
  Ref<Collider2D> collider;
  Ref<Collider2D> otherCollider;

  Collider2D* getCollider() const { return collider.get(); }
  Collider2D* getOtherCollider() const { return otherCollider.get(); }
};

}  // namespace engine
