#pragma once

#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"

namespace engine {

class CharacterController;
class Collider;
class GameObject;
class Rigidbody;
class Transform;

// One collider that a CharacterController ran into during a Move, handed to
// OnControllerColliderHit on the controller's object. `moveDirection` is
// the unit direction of the sweep that met it and `moveLength` how far that
// sweep went before the contact.
class ControllerColliderHit : public Object {
  ENGINE_OBJECT(ControllerColliderHit, Object)

 public:
  ControllerColliderHit(CharacterController* controller, Collider* collider, const Vector3& point,
                        const Vector3& normal, const Vector3& moveDirection, float moveLength);

  CharacterController* controller() const;
  Collider* collider() const;
  GameObject* gameObject() const;
  Transform* transform() const;
  Rigidbody* rigidbody() const;
  const Vector3& point() const noexcept { return point_; }
  const Vector3& normal() const noexcept { return normal_; }
  const Vector3& moveDirection() const noexcept { return moveDirection_; }
  float moveLength() const noexcept { return moveLength_; }

 private:
  Ref<CharacterController> controller_;
  Ref<Collider> collider_;
  Vector3 point_;
  Vector3 normal_;
  Vector3 moveDirection_;
  float moveLength_;
};

}  // namespace engine
