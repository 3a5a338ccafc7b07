/*
 * Carries the details of one controller contact to its handler. The contact's numbers are fixed at
 * construction, while the controller and collider are checked for life on each access; the object,
 * transform and body are not stored but looked up through the collider.
 */
#include "engine/physics/ControllerColliderHit.h"

#include "engine/core/GameObject.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

ControllerColliderHit::ControllerColliderHit(CharacterController* controller, Collider* collider,
                                             const Vector3& point, const Vector3& normal,
                                             const Vector3& moveDirection, float moveLength)
    : controller_(controller),
      collider_(collider),
      point_(point),
      normal_(normal),
      moveDirection_(moveDirection),
      moveLength_(moveLength) {}

// Dead parts answer nullptr: a handler may destroy what it was told about.
CharacterController* ControllerColliderHit::controller() const {
  return controller_ && controller_->IsAlive() ? controller_.get() : nullptr;
}

Collider* ControllerColliderHit::collider() const {
  return collider_ && collider_->IsAlive() ? collider_.get() : nullptr;
}

GameObject* ControllerColliderHit::gameObject() const {
  const Collider* hit = collider();
  return hit != nullptr ? hit->gameObject() : nullptr;
}

Transform* ControllerColliderHit::transform() const {
  const Collider* hit = collider();
  return hit != nullptr ? hit->transform() : nullptr;
}

// The search for a body runs at the time of the call, so moving the collider to another parent
// after the contact can change the answer.
Rigidbody* ControllerColliderHit::rigidbody() const {
  const Collider* hit = collider();
  return hit != nullptr ? hit->attachedRigidbody() : nullptr;
}

}  // namespace engine
