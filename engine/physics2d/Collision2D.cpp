/*
 * Holds one side's view of a touching pair. Set fills in both colliders and the single contact;
 * the getters derive bodies, objects and relative velocity from those references when asked, so
 * they reflect the present state and not that of the moment of contact.
 */
#include "engine/physics2d/Collision2D.h"

#include "engine/core/GameObject.h"
#include "engine/physics2d/Collider2D.h"
#include "engine/physics2d/Rigidbody2D.h"

namespace engine {

Collision2D::Collision2D() = default;
Collision2D::~Collision2D() = default;

Rigidbody2D* Collision2D::rigidbody() const {
  // A missing or dead collider gives no body, which relativeVelocity then counts as standing
  // still.
  return collider_.IsAlive() ? collider_->attachedRigidbody() : nullptr;
}

Rigidbody2D* Collision2D::otherRigidbody() const {
  return otherCollider_.IsAlive() ? otherCollider_->attachedRigidbody() : nullptr;
}

GameObject* Collision2D::gameObject() const {
  // Tests for null only, unlike the body getters, so a dead other side is still asked for its
  // object.
  return otherCollider_ != nullptr ? otherCollider_->gameObject() : nullptr;
}

Transform* Collision2D::transform() const {
  return otherCollider_ != nullptr ? otherCollider_->transform() : nullptr;
}

Vector2 Collision2D::relativeVelocity() const {
  const Rigidbody2D* mine = rigidbody();
  const Rigidbody2D* theirs = otherRigidbody();
  const Vector2 a = mine != nullptr ? mine->velocity() : Vector2(0, 0);
  const Vector2 b = theirs != nullptr ? theirs->velocity() : Vector2(0, 0);
  // With this body at (1, 0) and the other at (-2, 0) the result is (-3, 0).
  return b - a;
}

ContactPoint2D* Collision2D::GetContact(int index) const { return index == 0 ? contact_.get() : nullptr; }

void Collision2D::Set(Collider2D* self, Collider2D* other, const Vector2& point, const Vector2& normal,
                      float separation) {
  collider_ = Ref<Collider2D>(self);
  otherCollider_ = Ref<Collider2D>(other);
  // The contact object is created once and then reused, so a pointer kept from GetContact sees its
  // values change at the next Set.
  if (contact_ == nullptr) contact_ = Ref<ContactPoint2D>(new ContactPoint2D());
  contact_->point = point;
  contact_->normal = normal;
  contact_->separation = separation;
  contact_->collider = collider_;
  contact_->otherCollider = otherCollider_;
}

void Collision2D::OnDeath() {
  collider_ = nullptr;
  otherCollider_ = nullptr;
  contact_ = nullptr;
}

}  // namespace engine
