/*
 * Publishes the movement components to the engine's type registry, so that scenes can store their
 * settings and scripts can reach them by name. RegisterMovementTypes is the entry point: it opens
 * a builder for IsometricMovement, passes it through the field, property and method helpers, then
 * adds the character controller. Calls are bound through member pointers or captureless lambdas,
 * except GetTDFromPath, whose reference and out arguments go through a hand-written thunk. The
 * code moves nothing itself and keeps no mutable state.
 */
#include "host/movement/MovementTypes.h"

#include <vector>

#include "engine/reflect/ArgReader.h"
#include "engine/reflect/Converter.h"
#include "engine/reflect/ResultWriter.h"
#include "engine/reflect/TypeRegistry.h"
#include "host/isometric/sorting/IsometricSortingOrder.h"
#include "host/movement/IsometricCharacterController.h"
#include "host/movement/IsometricMovement.h"
#include "host/movement/MethodBTN.h"

namespace Velmora::Isometric {
namespace {

using engine::ArgReader;
using engine::ResultWriter;
using engine::ValueKind;
using engine::ValueType;
using engine::Vector3;
using M = IsometricMovement;
using Velmora::Util::InGameDirection;

// Shared by IsometricMovement and the controller; MethodBTN is registered under a module of its
// own.
constexpr const char* kModule = "Velmora.Isometric";

// Used in the hand-written signature of GetTDFromPath, both as a plain parameter and as the
// element type of the corners list.
const ValueType kVector3 = ValueType::Of(ValueKind::Vector3);

// ok, vTranslate, vDestination = m:GetTDFromPath(start, corners, vTranslate, vStepOffset)
// (the reference and out arguments come back as further results).
bool GetTDFromPathThunk(engine::Object* self, ArgReader& in, ResultWriter& out) {
  // The downcast is unchecked, so self must be an IsometricMovement or derived from it. A null
  // self stays null and is caught by the test below.
  auto* movement = static_cast<M*>(self);
  Vector3 start;
  std::vector<Vector3> corners;
  Vector3 translate;
  Vector3 stepOffset;
  // Indices 0 to 3 are script argument positions. vDestination, the fourth C++ parameter, is
  // output only and takes no slot, so vStepOffset sits at 3 here. The chain stops at the first
  // failed read, before the method is called.
  if (movement == nullptr || !in.ReadMath(0, ValueKind::Vector3, &start) ||
      !engine::Converter<std::vector<Vector3>>::Read(in, 1, corners) ||
      !in.ReadMath(2, ValueKind::Vector3, &translate) || !in.ReadMath(3, ValueKind::Vector3, &stepOffset)) {
    out.Error("invalid arguments to method: Velmora.Isometric.IsometricMovement.GetTDFromPath");
    return false;
  }
  Vector3 destination;
  // corners is passed as a span over the local vector, so an override may read it during the call
  // but must not keep it. translate goes in with the script's value and comes back with whatever
  // the method leaves in it.
  const bool found = movement->GetTDFromPath(start, corners, translate, destination, stepOffset);
  // Scripts receive the results in this order. All three are written even when found is false, so
  // a script should test the first before using the vectors.
  out.WriteBool(found);
  out.WriteMath(ValueKind::Vector3, &translate);
  out.WriteMath(ValueKind::Vector3, &destination);
  return true;
}

// The quoted names are independent of the C++ members: renaming a member leaves scenes and scripts
// alone as long as its string stays. Running state such as fJumpingTime, bOnMoving and
// vDestinationCoordinates is not registered here.
void RegisterMovementFields(engine::ClassBuilder<M>& c) {
  // Scenes tune these; scripts do not see them.
  const engine::MemberOptions sceneOnly{.serialized = true, .scriptVisible = false};
  // Entries that set no flags, such as DirQ and vJumpOffset, keep the defaults of MemberOptions.
  // Designated initialisers must follow declaration order, which is why doc precedes serialized
  // and serialized precedes scriptVisible.
  c.Field<&M::_currentInGameDirection>("_currentInGameDirection")
      .Field<&M::DirQ>("DirQ", {.doc = "The command queue, front first (a copy)"})
      .Field<&M::CollisionLayerMask>("CollisionLayerMask",
                                     {.doc = "Ground layers; 0 takes the \"Default\" layer", .serialized = true})
      .Field<&M::b8DirectionalMovement>("b8DirectionalMovement",
                                        {.doc = "Eight directions from vectors instead of four", .serialized = true})
      .Field<&M::bSnapToGroundGrid>("bSnapToGroundGrid",
                                    {.doc = "Cell by cell; false moves continuously", .serialized = true})
      .Field<&M::bRevertPositionOnCollision>("bRevertPositionOnCollision", {.serialized = true})
      .Field<&M::bJumpWithMove>("bJumpWithMove", {.serialized = true})
      .Field<&M::fSpeed>("fSpeed", {.doc = "Horizontal speed, units per second", .serialized = true})
      .Field<&M::fMaxDropHeight>("fMaxDropHeight",
                                 {.doc = "Grounding ray of a new step, units", .serialized = true})
      .Field<&M::vJumpOffset>("vJumpOffset", {.doc = "Jump height already applied"})
      .Field<&M::bRotateToDirection>("bRotateToDirection", {.serialized = true})
      .Field<&M::characterCollider>("characterCollider", {.serialized = true})
      .Field<&M::animator>("animator", {.serialized = true})
      .Field<&M::bUseParameterForAnimator>("bUseParameterForAnimator", {.serialized = true})
      .Field<&M::bUseXAxisFlipAnimation>("bUseXAxisFlipAnimation", {.serialized = true})
      .Field<&M::fDashSpeedMultiplier>("fDashSpeedMultiplier", sceneOnly)
      .Field<&M::iMaxQSize>("iMaxQSize", sceneOnly)
      .Field<&M::JumpCurve>("JumpCurve", sceneOnly)
      .Field<&M::fJumpingHeightMultiplier>("fJumpingHeightMultiplier", sceneOnly)
      .Field<&M::fJumpingDurationMultiplier>("fJumpingDurationMultiplier", sceneOnly)
      .Field<&M::fGridTolerance>("fGridTolerance", sceneOnly)
      .Field<&M::_so>("_so", sceneOnly);
}

// These are computed values bound to getters alone. bContinuousMovement is the inverse of
// bSnapToGroundGrid, so it changes through that field. fTotalJumpingDuration is a product: a curve
// of 1 second with a multiplier of 1.5 reads 1.5.
void RegisterMovementProperties(engine::ClassBuilder<M>& c) {
  // The lambdas call virtual members through the object, so a derived class's override answers.
  // Reading cCollider can have a side effect, as the lookup caches its result in
  // characterCollider.
  c.Property<&M::currentInGameDirection>("currentInGameDirection")
      .Property<&M::bContinuousMovement>("bContinuousMovement")
      .Property<&M::fTickSpeed>("fTickSpeed", {.doc = "This frame's step, units"})
      .Property<&M::fJumpingHeight>("fJumpingHeight")
      .Property<&M::isOnJumping>("isOnJumping")
      .Property<&M::fTotalJumpingDuration>("fTotalJumpingDuration", {.doc = "Seconds"})
      .Property<[](M& m) { return m.isOnGround(); }>("isOnGround")
      .Property<[](M& m) { return m.cTransform(); }>("cTransform")
      .Property<[](M& m) { return m.cCollider(); }>("cCollider")
      .Property<[](M& m) { return m.vFeetPosition(); }>("vFeetPosition")
      .Property<&M::sortingOrder>("sortingOrder");
}

// Lambdas serve two needs here: they select one overload where a bare member pointer would be
// ambiguous, and they call virtual members through the object so that overrides run.
void RegisterMovementMethods(engine::ClassBuilder<M>& c) {
  // UpdateAnimatorParams appears twice, with three arguments and with none. HorizontalVector is
  // static for a direction but a method for a vector, because the vector form goes through the
  // non-static Convert. AngleOfForward multiplies by 45, so direction value 3 gives 135 degrees.
  // The Raw entry declares just the Bool result; the two extra vectors are named only in its
  // description. A manual Update call comes on top of the one made by the frame hook.
  c.Method<&M::JumpingHeight>("JumpingHeight")
      .Method<[](M& m) { m.Jump(); }>("Jump")
      .Method<&M::jumpInit>("jumpInit")
      .Method<&M::jumpStart>("jumpStart")
      .Method<[](M& m) { m.jumpReset(); }>("jumpReset")
      .Method<[](M& m) { return m.GetBounds(); }>("GetBounds")
      .Method<[](M& m, bool moving, float x, float z) { m.UpdateAnimatorParams(moving, x, z); }>(
          "UpdateAnimatorParams")
      .Method<[](M& m) { m.UpdateAnimatorParams(); }>("UpdateAnimatorParams")
      .Method<&M::RotateTo>("RotateTo", {.doc = "Face the model's forward turned by angle degrees"})
      .Method<&M::bMovingDirection>("bMovingDirection")
      .Method<[](M& m, const Vector3& p, float length) { return m.Grounding(p, length); }>("Grounding")
      .Method<[](M& m) { return m.SortingOrder_Adjustment(); }>("SortingOrder_Adjustment")
      .Method<[](M& m, InGameDirection dir) { return m.EnQueueDirection(dir); }>(
          "EnQueueDirection", {.doc = "Queue a command; false when the queue is full"})
      .Method<[](M& m, const Vector3& v) { m.DirectTranslate(v); }>("DirectTranslate")
      .Method<&M::SetHorizontalMovement>("SetHorizontalMovement")
      .Method<&M::ExecuteDir>("ExecuteDir")
      .Method<&M::GetRevertVector>("GetRevertVector")
      .Method<&M::GetVerticalMovementVector>("GetVerticalMovementVector")
      .Method<&M::GetTickMovementVector>("GetTickMovementVector")
      .Method<[](M& m) { return m.GetHorizontalMovementVector(); }>("GetHorizontalMovementVector")
      .Method<[](M& m) { return m.GetMovementVector(); }>("GetMovementVector")
      .Method<[](M& m, const Vector3& v) { m.ApplyMovement(v); }>("ApplyMovement")
      .Method<[](M& m) { m.Arrival(); }>("Arrival")
      .Method<&M::SetMinMoveDistance>("SetMinMoveDistance")
      .Raw("GetTDFromPath", &GetTDFromPathThunk,
           {{kVector3, "startPosition"},
            {ValueType::ListOf(kVector3), "corners"},
            {kVector3, "vTranslate"},
            {kVector3, "vStepOffset"}},
           ValueType::Of(ValueKind::Bool), false, false,
           "Next step along a path: found, vTranslate, vDestination")
      .Method<&M::GetXZPositionWithSnapOption>("GetXZPositionWithSnapOption")
      .Static<&M::SnapPosition>("SnapPosition")
      .Method<[](M& m, const Vector3& from, const Vector3& v) { return m.HorizontalRayCast(from, v); }>(
          "HorizontalRayCast")
      .Method<[](M& m, const Vector3& from, const Vector3& v) { return m.RayTest(from, v); }>("RayTest")
      .Static<[](InGameDirection dir) { return M::HorizontalVector(dir); }>("HorizontalVector")
      .Method<[](M& m, const Vector3& v) { return m.HorizontalVector(v); }>("HorizontalVector")
      .Static<&M::AngleOfForward>("AngleOfForward")
      .Method<&M::Convert>("Convert")
      .Static<&M::convert_4Dir>("convert_4Dir")
      .Static<&M::convert_8Dir>("convert_8Dir")
      .Static<&M::IsOppositSide>("IsOppositSide")
      .Method<[](M& m) { m.Start(); }>("Start", {.doc = "The first-frame set-up"})
      .Method<[](M& m) { m.Update(); }>("Update", {.doc = "The per-frame step"});
}

// pathFinderActive is bound as a property, so unlike the four fields it carries no serialized
// flag.
void RegisterCharacterController(engine::TypeRegistry& registry) {
  using C = IsometricCharacterController;
  registry.Class<C>(kModule, "IsometricCharacterController")
      .Field<&C::CC>("CC", {.doc = "The capsule that moves the character", .serialized = true})
      .Field<&C::bUseCustomColliderSize>("bUseCustomColliderSize",
                                         {.doc = "Derive CCSize from the capsule when it is zero", .serialized = true})
      .Field<&C::CCSize>("CCSize",
                         {.doc = "x: sorting probe depth below the capsule; y: sorting height", .serialized = true})
      .Field<&C::pathFinder>("pathFinder", {.doc = "Optional route follower", .serialized = true})
      .Property<&C::pathFinderActive>("pathFinderActive");
}

}  // namespace

void RegisterMovementTypes(engine::TypeRegistry& registry) {
  // The base class is registered ahead of IsometricMovement, so its entry already exists when the
  // derived class is added.
  registry.Class<Velmora::Util::MethodBTN>("Velmora.Util", "MethodBTN");
  // The three helpers take this one builder by reference, so their entries all land on the same
  // class.
  auto movement = registry.Class<M>(kModule, "IsometricMovement");
  RegisterMovementFields(movement);
  RegisterMovementProperties(movement);
  RegisterMovementMethods(movement);
  RegisterCharacterController(registry);
}

}  // namespace Velmora::Isometric
