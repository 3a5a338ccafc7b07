/*
 * Describes the physics classes, enums and query functions to the type registry, so that they can
 * be found by name under one module. Three helpers each fill in one group, and
 * RegisterPhysicsTypes runs them on whichever registry it is given. EnsurePhysicsTypesRegistered
 * is the entry point for the global registry: it registers the engine types, then the physics
 * types, and finally seals. An entry with a getter and a setter can be read and written, while one
 * with a getter alone offers no way to write.
 */
#include "engine/physics/PhysicsTypes.h"

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/ControllerColliderHit.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/reflect/EngineTypes.h"
#include "engine/reflect/TypeRegistry.h"

namespace engine {
namespace {

// Shared by every registration below, so changing it moves all the physics types to another module
// at once.
constexpr const char* kModule = "Engine";
using QTI = QueryTriggerInteraction;

// The trigger flag, bounds and attached body are registered on Collider alone; the box, sphere and
// capsule entries add just their own shape values. Bounds and attachedRigidbody are results rather
// than settings, hence no setter and no serialized mark.
void RegisterColliders(TypeRegistry& r) {
  r.Class<Collider>(kModule, "Collider")
      .Property<&Collider::isTrigger, &Collider::setIsTrigger>("isTrigger", {.serialized = true})
      .Property<&Collider::bounds>("bounds", {.doc = "World box; empty while disabled or inactive"})
      .Property<&Collider::attachedRigidbody>("attachedRigidbody");
  r.Class<BoxCollider>(kModule, "BoxCollider")
      .Property<&BoxCollider::center, &BoxCollider::setCenter>("center", {.serialized = true})
      .Property<&BoxCollider::size, &BoxCollider::setSize>("size", {.serialized = true});
  r.Class<SphereCollider>(kModule, "SphereCollider")
      .Property<&SphereCollider::center, &SphereCollider::setCenter>("center", {.serialized = true})
      .Property<&SphereCollider::radius, &SphereCollider::setRadius>("radius", {.serialized = true});
  r.Class<CapsuleCollider>(kModule, "CapsuleCollider")
      .Property<&CapsuleCollider::center, &CapsuleCollider::setCenter>("center", {.serialized = true})
      .Property<&CapsuleCollider::radius, &CapsuleCollider::setRadius>("radius", {.serialized = true})
      .Property<&CapsuleCollider::height, &CapsuleCollider::setHeight>("height", {.serialized = true})
      .Property<&CapsuleCollider::direction, &CapsuleCollider::setDirection>(
          "direction", {.doc = "Axis: 0 x, 1 y, 2 z", .serialized = true});
  // Setting position or rotation writes to the Transform at once, whereas MovePosition and
  // MoveRotation store a target that the next PhysicsWorld::Step applies. Velocity, position and
  // rotation carry no serialized mark, unlike the two switches; the pose itself is held by the
  // Transform.
  r.Class<Rigidbody>(kModule, "Rigidbody")
      .Property<&Rigidbody::isKinematic, &Rigidbody::setIsKinematic>("isKinematic", {.serialized = true})
      .Property<&Rigidbody::useGravity, &Rigidbody::setUseGravity>("useGravity", {.serialized = true})
      .Property<&Rigidbody::velocity, &Rigidbody::setVelocity>("velocity", {.doc = "Units per second"})
      .Property<&Rigidbody::position, &Rigidbody::setPosition>("position")
      .Property<&Rigidbody::rotation, &Rigidbody::setRotation>("rotation")
      .Method<&Rigidbody::MovePosition>("MovePosition", {.doc = "Moves the body at the next physics step"})
      .Method<&Rigidbody::MoveRotation>("MoveRotation", {.doc = "Turns the body at the next physics step"});
}

// The shape and movement settings have setters and are marked serialized. isGrounded,
// collisionFlags and velocity are getter-only, so callers can read them but not set them.
void RegisterController(TypeRegistry& r) {
  using CC = CharacterController;
  // Each value other than None is a separate bit, so one int can hold several contacts: Sides and
  // Below together give 1 | 4 = 5. Test a flag with a mask, not with equality.
  r.Enum<CollisionFlags>(kModule, "CollisionFlags", {{"None", 0}, {"Sides", 1}, {"Above", 2}, {"Below", 4}});
  r.Class<CC>(kModule, "CharacterController")
      .Property<&CC::center, &CC::setCenter>("center", {.serialized = true})
      .Property<&CC::radius, &CC::setRadius>("radius", {.serialized = true})
      .Property<&CC::height, &CC::setHeight>("height", {.doc = "Full height including the caps", .serialized = true})
      .Property<&CC::slopeLimit, &CC::setSlopeLimit>("slopeLimit",
                                                      {.doc = "Degrees; steeper surfaces are walls", .serialized = true})
      .Property<&CC::stepOffset, &CC::setStepOffset>("stepOffset",
                                                      {.doc = "Highest step climbed, units", .serialized = true})
      .Property<&CC::skinWidth, &CC::setSkinWidth>("skinWidth",
                                                    {.doc = "Gap kept to surfaces, units", .serialized = true})
      .Property<&CC::minMoveDistance, &CC::setMinMoveDistance>(
          "minMoveDistance", {.doc = "Shorter moves are skipped", .serialized = true})
      .Property<&CC::detectCollisions, &CC::setDetectCollisions>(
          "detectCollisions", {.doc = "Whether other controllers collide with this one", .serialized = true})
      .Property<&CC::isGrounded>("isGrounded", {.doc = "Touched below in the last move"})
      .Property<&CC::collisionFlags>("collisionFlags")
      .Property<&CC::velocity>("velocity")
      .Method<&CC::Move>("Move", {.doc = "Moves by a world offset with collide-and-slide; answers CollisionFlags"})
      .Method<&CC::SimpleMove>("SimpleMove", {.doc = "Moves at a speed (y ignored) under gravity; answers isGrounded"});
  using Hit = ControllerColliderHit;
  // Every field is getter-only: code that receives a hit through the registry can inspect it but
  // not alter it.
  r.Class<Hit>(kModule, "ControllerColliderHit")
      .Property<&Hit::controller>("controller")
      .Property<&Hit::collider>("collider")
      .Property<&Hit::gameObject>("gameObject")
      .Property<&Hit::transform>("transform")
      .Property<&Hit::rigidbody>("rigidbody")
      .Property<&Hit::point>("point")
      .Property<&Hit::normal>("normal")
      .Property<&Hit::moveDirection>("moveDirection")
      .Property<&Hit::moveLength>("moveLength");
}

// Default arguments are not part of a function's type, so a pointer to Raycast could not be called
// with fewer arguments. Each captureless lambda therefore fixes one argument count and forwards to
// Physics, which fills in the rest from its own defaults. Lambdas sharing a name form the
// overloads of that name, and a new argument count needs another lambda here.
void RegisterQueries(TypeRegistry& r) {
  // The numbers repeat those of the C++ enum by hand, so a value added or renumbered there has to
  // be changed here too.
  r.Enum<QTI>(kModule, "QueryTriggerInteraction", {{"UseGlobal", 0}, {"Ignore", 1}, {"Collide", 2}});
  r.StaticClass<Physics>(kModule, "Physics")
      .Property<&Physics::gravity, &Physics::setGravity>("gravity", {.doc = "Units per second squared"})
      .Property<&Physics::queriesHitTriggers, &Physics::setQueriesHitTriggers>("queriesHitTriggers")
      .Static<[](const Vector3& o, const Vector3& d) { return Physics::Raycast(o, d); }>("Raycast")
      .Static<[](const Vector3& o, const Vector3& d, float max) { return Physics::Raycast(o, d, max); }>("Raycast")
      .Static<[](const Vector3& o, const Vector3& d, float max, int mask) {
        // The trigger rule is left to the default declared by Physics. QueryFilter reads a layer
        // mask as one bit per layer, so a mask of 9 (1 | 8) takes layers 0 and 3.
        return Physics::Raycast(o, d, max, mask);
      }>("Raycast")
      .Static<[](const Vector3& o, const Vector3& d, float max, int mask, QTI q) {
        // Here q is the trigger rule; in the BoxCast and OverlapBox lambdas below q is the
        // rotation and t the trigger rule.
        return Physics::Raycast(o, d, max, mask, q);
      }>("Raycast")
      .Static<[](const Vector3& c, const Vector3& e, const Vector3& d, const Quaternion& q, float max, int mask,
                 QTI t) { return Physics::BoxCast(c, e, d, q, max, mask, t); }>("BoxCast")
      .Static<[](const Vector3& c, const Vector3& e) { return Physics::OverlapBox(c, e); }>("OverlapBox")
      .Static<[](const Vector3& c, const Vector3& e, const Quaternion& q) { return Physics::OverlapBox(c, e, q); }>(
          "OverlapBox")
      .Static<[](const Vector3& c, const Vector3& e, const Quaternion& q, int mask) {
        return Physics::OverlapBox(c, e, q, mask);
      }>("OverlapBox")
      .Static<[](const Vector3& c, const Vector3& e, const Quaternion& q, int mask, QTI t) {
        // The full form, with nothing left to a default.
        return Physics::OverlapBox(c, e, q, mask, t);
      }>("OverlapBox")
      .Static<[](const Vector3& p, float r) { return Physics::OverlapSphere(p, r); }>("OverlapSphere")
      .Static<[](const Vector3& p, float r, int mask) { return Physics::OverlapSphere(p, r, mask); }>(
          "OverlapSphere")
      .Static<[](const Vector3& p, float r, int mask, QTI t) { return Physics::OverlapSphere(p, r, mask, t); }>(
          "OverlapSphere")
      .Static<[](const Vector3& c, const Vector3& e) { return Physics::CheckBox(c, e); }>("CheckBox")
      .Static<[](const Vector3& p, float r) { return Physics::CheckSphere(p, r); }>("CheckSphere")
      .Static<[](int a, int b) { Physics::IgnoreLayerCollision(a, b); }>("IgnoreLayerCollision")
      .Static<[](int a, int b, bool ignore) { Physics::IgnoreLayerCollision(a, b, ignore); }>(
          "IgnoreLayerCollision")
      .Static<&Physics::GetIgnoreLayerCollision>("GetIgnoreLayerCollision")
      .Static<&Physics::SyncTransforms>("SyncTransforms");
}

}  // namespace

// Does not seal, and does not check whether the types are already present; both are up to the
// caller.
void RegisterPhysicsTypes(TypeRegistry& registry) {
  RegisterColliders(registry);
  RegisterController(registry);
  RegisterQueries(registry);
}

void EnsurePhysicsTypesRegistered() {
  // A function-local static is initialised once, even when several threads arrive together, so
  // later calls skip the registration. Should the lambda throw, the static stays uninitialised and
  // the next call runs it again.
  static const bool once = [] {
    EnsureEngineTypesRegistered();
    RegisterPhysicsTypes(TypeRegistry::Global());
    // The value is unused; the static merely needs something to be initialised with.
    return true;
  }();
  (void)once;
  // Stands outside the static, so it runs on every call. Problems are logged one by one and do not
  // stop the caller.
  for (const std::string& problem : TypeRegistry::Global().Seal()) Debug::LogError("type registry: " + problem);
}

}  // namespace engine
