/*
 * Describes the 2D physics classes to the type registry, tying script-visible names to C++
 * getters, setters and functions. RegisterPhysics2DTypes fills the registry it is given through
 * three helpers: shapes and bodies, then collision data, then the static queries.
 * EnsurePhysics2DTypesRegistered applies this once to the global registry, after the core types,
 * and then seals it. No physics runs here, but a member renamed or given another signature has to
 * be matched in these tables.
 */
#include "engine/physics2d/Physics2DTypes.h"

#include <string>

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics2d/BoxCollider2D.h"
#include "engine/physics2d/CircleCollider2D.h"
#include "engine/physics2d/Collision2D.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "engine/reflect/EngineTypes.h"
#include "engine/reflect/TypeRegistry.h"

namespace engine {
namespace {

constexpr const char* kModule = "Engine";

// A Property given only a getter, such as attachedRigidbody or bounds, has no setter bound to it.
// The serialized flag is put on stored settings, not on values worked out from other state.
void RegisterShapes(TypeRegistry& r) {
  r.Class<Collider2D>(kModule, "Collider2D")
      .Property<&Collider2D::isTrigger, &Collider2D::setIsTrigger>("isTrigger", {.serialized = true})
      .Property<&Collider2D::offset, &Collider2D::setOffset>("offset", {.serialized = true})
      .Property<&Collider2D::attachedRigidbody>("attachedRigidbody")
      .Property<&Collider2D::bounds>("bounds", {.doc = "World box; empty while out of the world"})
      .Method<&Collider2D::OverlapPoint>("OverlapPoint");
  r.Class<BoxCollider2D>(kModule, "BoxCollider2D")
      .Property<&BoxCollider2D::size, &BoxCollider2D::setSize>("size", {.serialized = true});
  r.Class<CircleCollider2D>(kModule, "CircleCollider2D")
      .Property<&CircleCollider2D::radius, &CircleCollider2D::setRadius>("radius", {.serialized = true});
  // The names and numbers are written out by hand, so a change to the RigidbodyType2D enumerators
  // has to be repeated here.
  r.Enum<RigidbodyType2D>(kModule, "RigidbodyType2D", {{"Dynamic", 0}, {"Kinematic", 1}, {"Static", 2}});
  using B = Rigidbody2D;
  // isKinematic is a second view of bodyType, so bodyType alone carries the serialized flag.
  // Setting isKinematic to false gives Dynamic, even on a body that was Static. position and
  // rotation are read from the transform and are not stored in the body either.
  r.Class<B>(kModule, "Rigidbody2D")
      .Property<&B::bodyType, &B::setBodyType>("bodyType", {.serialized = true})
      .Property<&B::isKinematic, &B::setIsKinematic>("isKinematic")
      .Property<&B::simulated, &B::setSimulated>("simulated", {.serialized = true})
      .Property<&B::gravityScale, &B::setGravityScale>("gravityScale", {.doc = "Stored; nothing falls", .serialized = true})
      .Property<&B::velocity, &B::setVelocity>("velocity", {.doc = "Units per second, applied each physics step"})
      .Property<&B::position, &B::setPosition>("position")
      .Property<&B::rotation, &B::setRotation>("rotation", {.doc = "Degrees about z"})
      .Method<&B::MovePosition>("MovePosition", {.doc = "Moves the body at the next physics step"})
      .Method<&B::MoveRotation>("MoveRotation", {.doc = "Turns the body at the next physics step"});
}

// Binds what collision handlers receive. No entry here has a setter, so the data is bound for
// reading.
void RegisterNotices(TypeRegistry& r) {
  using P = ContactPoint2D;
  // point, normal and separation are plain fields, so small lambdas stand in as getters and return
  // copies; the two colliders go through getter methods.
  r.Class<P>(kModule, "ContactPoint2D", {.isRecord = true})
      .Property<[](P& p) { return p.point; }>("point")
      .Property<[](P& p) { return p.normal; }>("normal", {.doc = "From otherCollider towards collider"})
      .Property<[](P& p) { return p.separation; }>("separation")
      .Property<&P::getCollider>("collider")
      .Property<&P::getOtherCollider>("otherCollider");
  using C = Collision2D;
  r.Class<C>(kModule, "Collision2D")
      .Property<&C::collider>("collider")
      .Property<&C::otherCollider>("otherCollider")
      .Property<&C::rigidbody>("rigidbody")
      .Property<&C::otherRigidbody>("otherRigidbody")
      .Property<&C::gameObject>("gameObject", {.doc = "The other side's object"})
      .Property<&C::transform>("transform")
      .Property<&C::relativeVelocity>("relativeVelocity")
      .Property<&C::contactCount>("contactCount")
      .Method<&C::GetContact>("GetContact");
}

// A function pointer does not carry C++ default arguments, so a call with an optional last
// argument is registered twice under one name. The short form lets C++ fill in the default:
// OverlapCircle(p, r) runs with mask -1, kAllLayers, and the two-argument IgnoreLayerCollision
// runs with ignore = true. A new optional parameter needs a further entry in the same way.
void RegisterQueries(TypeRegistry& r) {
  using P = Physics2D;
  r.StaticClass<P>(kModule, "Physics2D")
      .Property<&P::queriesHitTriggers, &P::setQueriesHitTriggers>("queriesHitTriggers")
      .Static<[](int a, int b) { P::IgnoreLayerCollision(a, b); }>("IgnoreLayerCollision")
      .Static<[](int a, int b, bool ignore) { P::IgnoreLayerCollision(a, b, ignore); }>("IgnoreLayerCollision")
      .Static<&P::GetIgnoreLayerCollision>("GetIgnoreLayerCollision")
      .Static<[](const Vector2& p) { return P::OverlapPoint(p); }>("OverlapPoint")
      .Static<[](const Vector2& p, int mask) { return P::OverlapPoint(p, mask); }>("OverlapPoint")
      .Static<[](const Vector2& p) { return P::OverlapPointAll(p); }>("OverlapPointAll")
      .Static<[](const Vector2& p, int mask) { return P::OverlapPointAll(p, mask); }>("OverlapPointAll")
      .Static<[](const Vector2& p, float r) { return P::OverlapCircle(p, r); }>("OverlapCircle")
      .Static<[](const Vector2& p, float r, int mask) { return P::OverlapCircle(p, r, mask); }>("OverlapCircle")
      .Static<[](const Vector2& p, float r) { return P::OverlapCircleAll(p, r); }>("OverlapCircleAll")
      .Static<[](const Vector2& p, float r, int mask) { return P::OverlapCircleAll(p, r, mask); }>("OverlapCircleAll")
      .Static<[](const Vector2& p, const Vector2& s, float a) { return P::OverlapBox(p, s, a); }>("OverlapBox")
      .Static<[](const Vector2& p, const Vector2& s, float a, int mask) { return P::OverlapBox(p, s, a, mask); }>(
          "OverlapBox")
      .Static<[](const Vector2& p, const Vector2& s, float a) { return P::OverlapBoxAll(p, s, a); }>("OverlapBoxAll")
      .Static<[](const Vector2& p, const Vector2& s, float a, int mask) { return P::OverlapBoxAll(p, s, a, mask); }>(
          "OverlapBoxAll");
}

}  // namespace

// Has no guard of its own against a second call; the once-only rule is kept by
// EnsurePhysics2DTypesRegistered.
void RegisterPhysics2DTypes(TypeRegistry& registry) {
  RegisterShapes(registry);
  RegisterNotices(registry);
  RegisterQueries(registry);
}

void EnsurePhysics2DTypesRegistered() {
  // A function-local static is initialised once, even when several threads arrive together. The
  // core types go in first, as RegisterPhysics2DTypes expects.
  static const bool once = [] {
    EnsureEngineTypesRegistered();
    RegisterPhysics2DTypes(TypeRegistry::Global());
    return true;
  }();
  (void)once;
  // Stands outside the once-only block, so it runs on each call. Problems are logged as errors and
  // do not stop the caller.
  for (const std::string& problem : TypeRegistry::Global().Seal()) Debug::LogError("type registry: " + problem);
}

}  // namespace engine
