#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/animation/Animator.h"
#include "engine/animation/AnimationCurve.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/math/Bounds.h"
#include "engine/math/Vector3.h"
#include "engine/physics/Collider.h"
#include "host/movement/InGameDirection.h"
#include "host/movement/MethodBTN.h"

namespace Velmora::Isometric {

class Grid;
class IsoTileBulk;
class IsometricSortingOrder;

// Moves a character across the isometric world one grid cell at a time (or
// continuously with snapping off): direction commands become a horizontal
// movement consumed at fSpeed, a curve-driven jump and gravity are added,
// rays downwards keep the character on tiles, the animator gets facing and
// moving parameters and the sorting component a sorting addend.
//
// The virtual members are the slots the character controller (a capsule
// mover with a route follower) and the navigation-mesh agents override;
// this class moves its own transform directly and always stands on ground.
class IsometricMovement : public Velmora::Util::MethodBTN {
  ENGINE_OBJECT(IsometricMovement, Velmora::Util::MethodBTN)

 public:
  using InGameDirection = Velmora::Util::InGameDirection;

  IsometricMovement();
  ~IsometricMovement() override;

  std::uint32_t UsedHooks() const override { return engine::FrameHooks::Update; }
  // First frame: animator, "model" child, jump duration, ground layers,
  // minimum movement and the sorting component.
  void Start() override;
  // One queued command when idle, then the frame's movement; a moved
  // character hands its sorting addend to the sorting component.
  void Update() override;

  // Virtual slots, in slot order.
  virtual void Jump();
  virtual void jumpReset();
  virtual bool isOnGround() { return true; }
  virtual engine::Transform* cTransform() { return transform(); }
  // characterCollider, else the first capsule and then any collider on the
  // object or below it (cached in characterCollider).
  virtual engine::Collider* cCollider();
  // World bounds of cCollider; an empty box at the position without one.
  virtual engine::Bounds GetBounds();
  virtual engine::Vector3 vFeetPosition();
  // A ray straight down against CollisionLayerMask (triggers ignored); a
  // hit remembers the tile bulk above the hit collider (or none).
  virtual bool Grounding(const engine::Vector3& position, float fRayLength);
  // A plain mover stands where it is drawn: no addend.
  virtual int SortingOrder_Adjustment() { return 0; }
  // Dash runs at once (unless dashing); other commands wait in the queue,
  // which refuses them when full.
  virtual bool EnQueueDirection(InGameDirection dir);
  // Continuous move by vTranslate times fSpeed, unless there is no ground
  // ahead within fMaxDropHeight.
  virtual void DirectTranslate(const engine::Vector3& vTranslate);
  virtual engine::Vector3 GetHorizontalMovementVector();
  virtual engine::Vector3 GetMovementVector();
  virtual void ApplyMovement(const engine::Vector3& vMovement);
  virtual void Arrival();
  virtual bool GetTDFromPath(const engine::Vector3& startPosition, std::span<const engine::Vector3> corners,
                             engine::Vector3& vTranslate, engine::Vector3& vDestination,
                             const engine::Vector3& vStepOffset);
  virtual bool HorizontalRayCast(const engine::Vector3& startPosition, const engine::Vector3& vTranslate);
  // A ray along vTranslate, its length |vTranslate|, all layers, no triggers.
  virtual bool RayTest(const engine::Vector3& from, const engine::Vector3& vTranslate);

  // Commands.
  void ExecuteDir(InGameDirection dir);
  bool bMovingDirection(InGameDirection direction) const { return bOnMoving && LastDirection == direction; }
  // Faces the "model" child's forward turned by angle degrees about up.
  void RotateTo(float angle);

  // Jumping.
  void jumpInit();
  void jumpStart() { fJumpingTime = fJumpCurveDuration; }
  float JumpingHeight(float fNormalizedJumingTime) const;
  float fJumpingHeight() const;
  bool isOnJumping() const { return fJumpingTime > 0.0f; }
  float fTotalJumpingDuration() const { return fJumpCurveDuration * fJumpingDurationMultiplier; }

  // Movement vectors.
  void SetHorizontalMovement(const engine::Vector3& vTmp);
  engine::Vector3 GetTickMovementVector(const engine::Vector3& destination) const;
  engine::Vector3 GetVerticalMovementVector();
  engine::Vector3 GetRevertVector();
  float fTickSpeed() const;
  void SetMinMoveDistance(float _fMin);
  // x and z snapped to whole numbers while snapping; y as given.
  engine::Vector3 GetXZPositionWithSnapOption(const engine::Vector3& vPosition) const;

  // Animator output (only with an animator).
  void UpdateAnimatorParams(bool bMovingFlag, float xDir, float zDir);
  void UpdateAnimatorParams();

  // Directions.
  InGameDirection Convert(const engine::Vector3& vMoveTo);
  engine::Vector3 HorizontalVector(const engine::Vector3& vDir) { return HorizontalVector(Convert(vDir)); }
  static engine::Vector3 HorizontalVector(InGameDirection dir) { return HorizontalVector(static_cast<int>(dir)); }
  // Forward turned by 45 degrees per unit of dir; screen-axis values (1, 3,
  // 5, 7) are stretched by 1.414 to reach the diagonal cell.
  static engine::Vector3 HorizontalVector(int dir);
  static float AngleOfForward(InGameDirection dir) { return static_cast<float>(dir) * 45.0f; }
  static InGameDirection convert_4Dir(const engine::Vector3& vMoveTo);
  static InGameDirection convert_8Dir(const engine::Vector3& vMoveTo);
  static bool IsOppositSide(InGameDirection dirA, InGameDirection dirB);
  static engine::Vector3 SnapPosition(const engine::Vector3& position, bool bSnap);

  InGameDirection currentInGameDirection() const { return _currentInGameDirection; }
  bool bContinuousMovement() const { return !bSnapToGroundGrid; }
  IsometricSortingOrder* sortingOrder() const;

  // Serialised and script-visible fields.
  InGameDirection _currentInGameDirection = InGameDirection::BaseField;
  // The command queue (front first).
  std::vector<InGameDirection> DirQ;
  // Ground layers; 0 becomes the "Default" layer on the first frame.
  int CollisionLayerMask = 0;
  bool b8DirectionalMovement = false;
  bool bSnapToGroundGrid = true;
  bool bRevertPositionOnCollision = true;
  bool bJumpWithMove = true;
  float fSpeed = 2.0f;  // units per second
  float fDashSpeedMultiplier = 4.0f;
  float fMaxDropHeight = 100.0f;  // grounding ray of a new step, units
  int iMaxQSize = 2;
  engine::Vector3 vJumpOffset{0.0f, 0.0f, 0.0f};
  engine::Ref<engine::AnimationCurve> JumpCurve;
  float fJumpingHeightMultiplier = 1.0f;
  float fJumpingDurationMultiplier = 1.0f;
  float fJumpingTime = 0.0f;        // seconds left; a jump runs while above 0
  float fJumpCurveDuration = 1.0f;  // seconds, from the curve's keys
  bool bRotateToDirection = false;
  engine::Ref<engine::Collider> characterCollider;
  engine::Ref<engine::Animator> animator;
  bool bUseParameterForAnimator = false;
  bool bUseXAxisFlipAnimation = false;
  engine::Ref<engine::Transform> mModle;
  InGameDirection LastDirection = InGameDirection::Top;
  bool bOnMoving = false;
  bool bDashing = false;
  engine::Vector3 vHorizontalMovement{0.0f, 0.0f, 0.0f};
  engine::Vector3 vDestinationCoordinates{0.0f, 0.0f, 0.0f};
  engine::Vector3 vLastCoordinates{0.0f, 0.0f, 0.0f};
  float fMinMovement = 0.0f;
  float fSqrtMinMovement = 0.0f;
  float fGridTolerance = 0.05f;
  engine::Ref<IsoTileBulk> groundBulk;
  engine::Ref<IsometricSortingOrder> _so;

 protected:
  // The ground bulk's grid, else the map's grid, else none.
  Grid* groundGrid();
  engine::Vector3 groundGridPos(const engine::Vector3& coordinates, bool bSnap);

  void OnDeath() override;

 private:
  engine::Vector3 groundGridCoordinates(const engine::Vector3& position, bool bSnap);
  // Offset from position to the centre of its cell.
  engine::Vector3 groundGridUnSnapedPosition(const engine::Vector3& position);
  void groundBulkUpdate(engine::GameObject* groundObject);
  void Dash();
  // The one-cell step of a command, shortened to the own cell's centre when
  // the character has not fully entered its cell in that direction yet.
  engine::Vector3 StepOf(InGameDirection d);
  // What a queued Jump_Move does while bJumpWithMove is set.
  void JumpFromQueue();
};

}  // namespace Velmora::Isometric
