#pragma once

#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector2.h"
#include "engine/physics2d/ContactPoint2D.h"

namespace engine {

class Collider2D;
class GameObject;
class Rigidbody2D;
class Transform;

// A collision notice's argument, seen from the receiving side: `collider`
// is the receiver's collider, `otherCollider` (and gameObject, transform,
// rigidbody) the other side. One object per pair and side, refreshed each
// step while the pair touches; an Exit keeps the last contact. A dead
// other side arrives as its husk (check IsAlive()).
class Collision2D : public Object {
  ENGINE_OBJECT(Collision2D, Object)

 public:
  Collision2D();
  ~Collision2D() override;

  Collider2D* collider() const noexcept { return collider_.get(); }
  Collider2D* otherCollider() const noexcept { return otherCollider_.get(); }
  Rigidbody2D* rigidbody() const;
  Rigidbody2D* otherRigidbody() const;
  // The other side's object and transform.
  GameObject* gameObject() const;
  Transform* transform() const;
  // Velocity of the other body relative to this one.
  Vector2 relativeVelocity() const;
  int contactCount() const noexcept { return contact_ != nullptr ? 1 : 0; }
  // The contact (index 0); nullptr outside 0..contactCount()-1.
  ContactPoint2D* GetContact(int index) const;

  // Physics2DWorld fills it.
  void Set(Collider2D* self, Collider2D* other, const Vector2& point, const Vector2& normal, float separation);

 protected:
  void OnDeath() override;

 private:
  Ref<Collider2D> collider_;
  Ref<Collider2D> otherCollider_;
  Ref<ContactPoint2D> contact_;
};

}  // namespace engine
