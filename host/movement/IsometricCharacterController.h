#pragma once

#include "engine/core/Ref.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/physics/CharacterController.h"
#include "host/movement/IsometricMovement.h"
#include "host/navigation/SimplePathfinder.h"

namespace Velmora::Isometric {

// An IsometricMovement that moves through the capsule of a
// CharacterController on its object (collide-and-slide, grounded state,
// step offset) instead of setting its position, and that can walk the
// route of a SimplePathfinder: cell by cell along the route's corners
// while snapping, or continuously along it otherwise.
//
// Without a capsule on the object the component logs an error on its first
// frame and turns itself off; the overrides then fall back to the plain
// mover's behaviour.
class IsometricCharacterController : public IsometricMovement {
  ENGINE_OBJECT(IsometricCharacterController, IsometricMovement)

 public:
  IsometricCharacterController();
  ~IsometricCharacterController() override;

  // Finds and enables the capsule, then the plain set-up; takes the
  // minimum movement from the capsule and the destination cell from the
  // local position.
  void Start() override;

  // Probes the ground with a tiny move down first, so a jump starts from
  // the capsule's fresh grounded state.
  void Jump() override;
  bool isOnGround() override;
  engine::Transform* cTransform() override;
  // characterCollider, else the first capsule on the object or below it.
  engine::Collider* cCollider() override;
  // Raises the sorting addend as the ground falls away below the capsule.
  int SortingOrder_Adjustment() override;
  // A direct command ends an active route first.
  bool EnQueueDirection(InGameDirection dir) override;
  void DirectTranslate(const engine::Vector3& vTranslate) override;
  // The route's step this frame, else the plain consumption.
  engine::Vector3 GetHorizontalMovementVector() override;
  // Moves the capsule; a hit below grounds the character, a hit at the side
  // falls back towards the last cell (with snapping and reverting on).
  void ApplyMovement(const engine::Vector3& vMovement) override;
  void Arrival() override;

  bool pathFinderActive() const;

  engine::Ref<engine::CharacterController> CC;
  bool bUseCustomColliderSize = false;
  // x: depth of the sorting probe below the capsule; y: height used by the
  // sorting addend (units).
  engine::Vector2 CCSize{0.0f, 0.0f};
  engine::Ref<Velmora::Util::SimplePathfinder> pathFinder;

 protected:
  void OnDeath() override;

 private:
  engine::CharacterController* controller() const;
  void ResetActivePathFinder();
  // One frame of route following; true with `result` when it decides the
  // frame's horizontal movement.
  bool FollowPath(engine::Vector3& result);
  void StepAlongCorners(const engine::Vector3& now);
  // A reached corner becomes the route's start (corner stepping skips it).
  void DropReachedCorners(const engine::Vector3& now);
  // The tick of a route step under way; reaching the minimum movement only
  // ends the step (the route decides what comes next).
  engine::Vector3 TickAlongRoute();
  void JumpWhenRouteAsks(const engine::Vector3& now, const engine::Vector3& vT);
};

}  // namespace Velmora::Isometric
