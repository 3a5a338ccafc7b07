/*
 * Turns queued direction commands into grid steps and plays them out frame by frame. Update takes
 * one command while the character stands still, ExecuteDir converts it into a world displacement
 * held in vHorizontalMovement, and GetMovementVector takes each frame's share from it, adding jump
 * or fall, before ApplyMovement moves the transform. Arrival ends a step and so lets the next
 * command in. Grounding, besides testing for a floor, records the tile bulk underfoot, which
 * decides the grid used by later conversions. Start has to run first, as it sets the jump
 * duration, the ray mask and the minimum movement.
 */
#include "host/movement/IsometricMovement.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/animation/Keyframe.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/LayerMask.h"
#include "engine/core/Time.h"
#include "engine/math/Quaternion.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RaycastHit.h"
#include "host/isometric/map/Grid.h"
#include "host/isometric/map/GridCoordinates.h"
#include "host/isometric/map/IsoMap.h"
#include "host/isometric/sorting/IsometricSortingOrder.h"
#include "host/isometric/tiles/IsoTileBulk.h"

namespace Velmora::Isometric {

using engine::Vector3;
using Velmora::Util::InGameDirection;

namespace {

const Vector3 kZero{0.0f, 0.0f, 0.0f};
const Vector3 kUp{0.0f, 1.0f, 0.0f};

// Cells the character finishes first: it is further than this from its own
// cell's centre and heads within 30 degrees of it.
constexpr float kOwnCellOffset = 0.2f;
constexpr float kOwnCellCosine = 0.866f;

bool IsExactlyZero(const Vector3& v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; }

int ToInt(InGameDirection dir) { return static_cast<int>(dir); }

// Flat tangents at both ends: an eased rise from 0 to 1 over one second.
engine::Ref<engine::AnimationCurve> DefaultJumpCurve() {
  return engine::MakeRef<engine::AnimationCurve>(
      std::vector<engine::Keyframe>{{0.0f, 0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 0.0f, 0.0f}});
}

}  // namespace

IsometricMovement::IsometricMovement() : JumpCurve(DefaultJumpCurve()) {}

IsometricMovement::~IsometricMovement() = default;

void IsometricMovement::OnDeath() {
  characterCollider = nullptr;
  animator = nullptr;
  mModle = nullptr;
  groundBulk = nullptr;
  _so = nullptr;
  MethodBTN::OnDeath();
}

// ---- lifecycle

void IsometricMovement::Start() {
  if (!animator.IsAlive()) {
    engine::Animator* found = GetComponent<engine::Animator>();
    if (found == nullptr) found = gameObject()->GetComponentInChildren<engine::Animator>();
    animator = found;
  }
  // RotateTo needs this child; without it a rotation request does nothing.
  if (animator.IsAlive()) mModle = animator->transform()->Find("model");
  // Measures the curve once. A curve assigned later keeps the old duration until jumpInit runs
  // again.
  jumpInit();
  // Zero counts as "not set": a ray with an empty mask would hit nothing, and every step would be
  // refused for lack of ground.
  if (CollisionLayerMask == 0) CollisionLayerMask = engine::LayerMask::GetMask("Default");
  SetMinMoveDistance(fGridTolerance);
  if (!_so.IsAlive()) _so = GetComponent<IsometricSortingOrder>();
}

void IsometricMovement::Update() {
  if (engine::Application::isPlaying()) {
    if (!bOnMoving && !DirQ.empty()) {
      const InGameDirection next = DirQ.front();
      // Removed before it is executed, because ExecuteDir may put the same command back at the end
      // of the queue.
      DirQ.erase(DirQ.begin());
      ExecuteDir(next);
    }
    ApplyMovement(GetMovementVector());
  }
  // Outside the playing check, so sorting also follows an object moved while the application is
  // not playing. It comes after the move to see this frame's position.
  if (cTransform()->hasChanged() && IsoMap::isAutoISOMode() && _so.IsAlive()) {
    _so->set_iExternAdd(SortingOrder_Adjustment());
  }
}

// ---- commands

bool IsometricMovement::EnQueueDirection(InGameDirection dir) {
  // A dash skips the queue and may start in mid-step. Asking again during a dash changes nothing
  // but still reports success.
  if (dir == InGameDirection::Dash) {
    if (!bDashing) Dash();
    return true;
  }
  if (static_cast<int>(DirQ.size()) >= iMaxQSize) return false;
  DirQ.push_back(dir);
  return true;
}

void IsometricMovement::Dash() { ExecuteDir(InGameDirection::Dash); }

void IsometricMovement::ExecuteDir(InGameDirection dir) {
  // Drops the sign of a turn-only command for the direction lookup; `dir` keeps it for the test
  // further down.
  auto d = static_cast<InGameDirection>(std::abs(ToInt(dir)));
  if (d != InGameDirection::Dash && (bOnMoving || (!isOnGround() && !bJumpWithMove))) {
    // Back in line as given: a turn stays a turn.
    DirQ.push_back(dir);
    return;
  }
  if (d == InGameDirection::Jump_Move) {
    if (bJumpWithMove) {
      JumpFromQueue();
      return;
    }
    // Here a jump also carries the character one step in the last direction: `dir` is still 101,
    // so it passes the turn-only test below.
    jumpStart();
    d = LastDirection;
  }
  // Set before StepOf and the target are worked out, since both depend on it.
  bDashing = d == InGameDirection::Dash;
  if (bDashing) {
    d = LastDirection;
  } else {
    LastDirection = d;
  }
  if (bRotateToDirection) {
    const Vector3 facing = HorizontalVector(d);
    UpdateAnimatorParams(false, facing.x, facing.z);
  }
  // Turn-only commands and No_Move end here. Down_Rotate (-3) has by now set LastDirection to Down
  // (3), so a following dash goes that way without a step having been made.
  if (ToInt(dir) <= 0) return;

  const Vector3 step = StepOf(d);
  const Vector3 position = cTransform()->position();
  Vector3 target = position + groundGridPos(step, bSnapToGroundGrid);
  if (bDashing) {
    // The unfinished part of the current step is added, so a dash extends it instead of cutting it
    // short.
    target += vHorizontalMovement;
  } else if (bSnapToGroundGrid) {
    // Pulls the end point onto a cell centre so that errors do not build up. With unit cells, a
    // start at x 2.1 and a step of 1 give 3.1, and the correction of -0.1 makes it 3.0.
    target += groundGridUnSnapedPosition(target);
  }
  // The target needs ground within fMaxDropHeight below it. On refusal vHorizontalMovement is
  // untouched, so a step already under way carries on.
  if (!Grounding(target, fMaxDropHeight)) {
    // Nothing moves, so no dash is under way either.
    bDashing = false;
    return;
  }
  // GetRevertVector falls back towards this cell. A dash leaves it as the last ordinary step set
  // it.
  if (!bDashing) vLastCoordinates = vDestinationCoordinates;
  // Cells are whole while snapping: the shortened own-cell step and the
  // 1.414 diagonals must not leave fractions behind.
  vDestinationCoordinates += bSnapToGroundGrid ? SnapPosition(step, true) : step;
  SetHorizontalMovement(target - position);
}

Vector3 IsometricMovement::StepOf(InGameDirection d) {
  const Vector3 step = HorizontalVector(d);
  if (bDashing || !bSnapToGroundGrid) return step;
  const Vector3 off = groundGridUnSnapedPosition(cTransform()->position());
  // With unit cells and the character at x 2.7, `off` is +0.3. A step towards +x then returns
  // -0.3, which rounds to zero cells, and the centring in ExecuteDir moves the character to 3.0
  // instead of on to 4.0.
  if (off.magnitude() > kOwnCellOffset && Vector3::Dot(step.normalized(), off.normalized()) > kOwnCellCosine) {
    return -off;
  }
  return step;
}

// A second jump is not stacked on a running one, and the command moves
// nobody: 101 is no direction.
void IsometricMovement::JumpFromQueue() {
  // If the test fails the command is dropped, not queued again.
  if (isOnGround() && !isOnJumping()) jumpStart();
}

void IsometricMovement::RotateTo(float angle) {
  if (!mModle.IsAlive()) return;
  // The angle is in degrees, relative to the model's present facing. The model is not turned here;
  // the result only feeds the animator, with the moving flag set because the direction parameters
  // are written only then.
  const Vector3 facing = engine::Quaternion::AngleAxis(angle, kUp) * mModle->forward();
  UpdateAnimatorParams(true, facing.x, facing.z);
}

// ---- jumping

void IsometricMovement::Jump() {
  if (bJumpWithMove && isOnGround() && !isOnJumping()) {
    jumpStart();
  } else {
    EnQueueDirection(InGameDirection::Jump_Move);
  }
}

void IsometricMovement::jumpInit() {
  fJumpCurveDuration = 0.0f;
  if (JumpCurve.IsAlive() && JumpCurve->length() > 0) {
    // Relies on the keys being in time order. The default curve gives 1 - 0 = 1 second.
    fJumpCurveDuration = JumpCurve->keys().back().time - JumpCurve->keys().front().time;
  }
  jumpReset();
}

void IsometricMovement::jumpReset() {
  fJumpingTime = 0.0f;
  vJumpOffset = kZero;
}

float IsometricMovement::JumpingHeight(float fNormalizedJumingTime) const {
  if (!JumpCurve.IsAlive()) return 0.0f;
  // The argument reaches the curve unscaled, as a time on its own axis; only the height is
  // multiplied.
  return JumpCurve->Evaluate(fNormalizedJumingTime) * fJumpingHeightMultiplier;
}

float IsometricMovement::fJumpingHeight() const {
  // fJumpingTime counts down, so the elapsed time is the duration less what remains: 1 - 0.25
  // reads the curve at 0.75. At zero remaining it reads the curve's end.
  return JumpingHeight(std::clamp(fJumpCurveDuration - fJumpingTime, 0.0f, std::max(fJumpCurveDuration, 0.0f)));
}

// ---- movement vectors

void IsometricMovement::SetHorizontalMovement(const Vector3& vTmp) {
  // Taken from the real displacement, so later dashes and jumps follow where the character
  // actually heads.
  LastDirection = Convert(vTmp);
  vHorizontalMovement = Vector3(vTmp.x, 0.0f, vTmp.z);
  // fSqrtMinMovement holds the square of the minimum, hence the comparison with a squared length.
  // A shorter vector does not start a move.
  if (vHorizontalMovement.sqrMagnitude() >= fSqrtMinMovement) bOnMoving = true;
  UpdateAnimatorParams(bOnMoving, vHorizontalMovement.x, vHorizontalMovement.z);
}

float IsometricMovement::fTickSpeed() const {
  const float factor = bDashing ? fDashSpeedMultiplier : 1.0f;
  // A distance for this frame, not a rate: speed 2 at a frame time of 0.02 gives 0.04.
  return factor * fSpeed * engine::Time::deltaTime();
}

Vector3 IsometricMovement::GetTickMovementVector(const Vector3& destination) const {
  // Never longer than what is left, so the final tick cannot overshoot the target.
  return Vector3::MoveTowards(kZero, destination, fTickSpeed());
}

Vector3 IsometricMovement::GetHorizontalMovementVector() {
  if (!bOnMoving) return kZero;
  if (vHorizontalMovement.magnitude() <= fMinMovement) {
    // Called for its side effect: it refreshes groundBulk at the place reached. The result does
    // not matter here.
    Grounding(cTransform()->localPosition(), 1.0f);
    Arrival();
    return kZero;
  }
  const Vector3 tick = GetTickMovementVector(vHorizontalMovement);
  // vHorizontalMovement is the distance still to go. The tick that uses it up leaves bOnMoving
  // set; Arrival follows on the next frame.
  vHorizontalMovement -= tick;
  return tick;
}

Vector3 IsometricMovement::GetVerticalMovementVector() {
  if (isOnJumping()) {
    // A multiplier of 2 makes the jump last twice as long.
    fJumpingTime -= engine::Time::deltaTime() / fJumpingDurationMultiplier;
    if (fJumpingTime <= 0.0f) jumpReset();
    // An absolute height against gravity, unlike the fall below, which is a per-frame
    // displacement. On the last frame jumpReset has already run, so this is the curve's end value.
    return -engine::Physics::gravity().normalized() * fJumpingHeight();
  }
  return isOnGround() ? kZero : engine::Physics::gravity() * engine::Time::deltaTime();
}

// The jump comes as an absolute height; only its change since the last
// frame is applied. The last frame, too, subtracts what was applied, so a
// jump rises by exactly the curve's end value.
Vector3 IsometricMovement::GetMovementVector() {
  // Both values are read before the call below, which may end the jump and clear them. With 0.3
  // applied and a new height of 0.5, the frame moves by 0.2.
  const bool jumping = isOnJumping();
  const Vector3 applied = vJumpOffset;
  Vector3 movement = GetVerticalMovementVector();
  if (jumping) {
    const Vector3 height = movement;
    movement -= applied;
    vJumpOffset = isOnJumping() ? height : kZero;
  }
  return movement + GetHorizontalMovementVector();
}

void IsometricMovement::ApplyMovement(const Vector3& vMovement) {
  if (IsExactlyZero(vMovement)) return;
  engine::Transform* t = cTransform();
  t->setPosition(t->position() + vMovement);
}

void IsometricMovement::Arrival() {
  vHorizontalMovement = kZero;
  bOnMoving = false;
  bDashing = false;
  UpdateAnimatorParams(false, 0.0f, 0.0f);
}

void IsometricMovement::DirectTranslate(const Vector3& vTranslate) {
  const engine::Bounds b = GetBounds();
  const Vector3 v = vTranslate * fSpeed;
  // Looks ahead of the body by the mean of its horizontal half sizes: 0.3 and 0.5 give 0.4. The
  // ray starts at the collider's centre, so the drop is measured from there and not from the feet.
  const Vector3 probe =
      b.center() + v + vTranslate.normalized() * ((b.extents().x + b.extents().z) * 0.5f);
  if (Grounding(probe, fMaxDropHeight)) SetHorizontalMovement(v);
}

void IsometricMovement::SetMinMoveDistance(float _fMin) {
  fMinMovement = std::fabs(_fMin);
  // The square, despite the name; it is compared with squared lengths.
  fSqrtMinMovement = _fMin * _fMin;
}

Vector3 IsometricMovement::GetXZPositionWithSnapOption(const Vector3& vPosition) const {
  if (!bSnapToGroundGrid) return vPosition;
  const Vector3 snapped = SnapPosition(vPosition, true);
  return {snapped.x, vPosition.y, snapped.z};
}

Vector3 IsometricMovement::GetRevertVector() {
  if (!bSnapToGroundGrid || !bRevertPositionOnCollision) return kZero;
  const Vector3 position = cTransform()->position();
  Grid* grid = groundGrid();
  Vector3 c = grid != nullptr ? grid->PositionToCoordinates(position, false) : position;
  c.y = 0.0f;
  const float distance = (vLastCoordinates - c).magnitude();
  // Moves back by the fractional part of the distance, leaving a whole number of cells to the last
  // one. At 0.7 cells away it returns all the way; at 1.3 it goes back 0.3 and stops one cell
  // short.
  c = Vector3::MoveTowards(c, vLastCoordinates, distance - std::floor(distance));
  vLastCoordinates = c;
  // Both cells become the fallback cell, so the next step counts from there.
  vDestinationCoordinates = c;
  return groundGridPos(c, true) - position;
}

// ---- sensors

engine::Collider* IsometricMovement::cCollider() {
  if (characterCollider.IsAlive()) return characterCollider.get();
  engine::Collider* found = gameObject()->GetComponentInChildren<engine::CapsuleCollider>();
  if (found == nullptr) found = gameObject()->GetComponentInChildren<engine::Collider>();
  // A failed search is not remembered: the next call looks again.
  characterCollider = found;
  return found;
}

engine::Bounds IsometricMovement::GetBounds() {
  engine::Collider* collider = cCollider();
  // Without a collider the box has no size, so vFeetPosition yields the transform's own height.
  if (collider == nullptr) return engine::Bounds(cTransform()->position(), kZero);
  return collider->bounds();
}

Vector3 IsometricMovement::vFeetPosition() {
  const Vector3 position = cTransform()->position();
  return {position.x, GetBounds().min().y, position.z};
}

bool IsometricMovement::Grounding(const Vector3& position, float fRayLength) {
  engine::RaycastHit hit;
  if (!engine::Physics::Raycast(position, -kUp, hit, fRayLength, CollisionLayerMask,
                                engine::QueryTriggerInteraction::Ignore)) {
    // A miss keeps the previous groundBulk, and with it the grid in use.
    return false;
  }
  groundBulkUpdate(hit.collider->gameObject());
  return true;
}

void IsometricMovement::groundBulkUpdate(engine::GameObject* groundObject) {
  groundBulk = groundObject != nullptr ? groundObject->GetComponentInParent<IsoTileBulk>() : nullptr;
}

bool IsometricMovement::RayTest(const Vector3& from, const Vector3& vTranslate) {
  const float length = vTranslate.magnitude();
  // Guards the division below. Unlike Grounding, this ray tests all layers.
  if (length == 0.0f) return false;
  return engine::Physics::Raycast(from, vTranslate / length, length, engine::Physics::kAllLayers,
                                  engine::QueryTriggerInteraction::Ignore);
}

bool IsometricMovement::HorizontalRayCast(const Vector3& startPosition, const Vector3& vTranslate) {
  return RayTest(startPosition, Vector3(vTranslate.x, 0.0f, vTranslate.z));
}

IsometricSortingOrder* IsometricMovement::sortingOrder() const { return _so.IsAlive() ? _so.get() : nullptr; }

// ---- ground grid

Grid* IsometricMovement::groundGrid() {
  if (groundBulk.IsAlive()) {
    GridCoordinates* coordinates = groundBulk->coordinates();
    // A bulk without coordinates gives no grid at all rather than the map's; the conversions below
    // then treat one world unit as one cell.
    return coordinates != nullptr ? coordinates->grid() : nullptr;
  }
  IsoMap* map = IsoMap::Map();
  return map != nullptr ? map->gGrid() : nullptr;
}

Vector3 IsometricMovement::groundGridPos(const Vector3& coordinates, bool bSnap) {
  Grid* grid = groundGrid();
  return grid != nullptr ? grid->CoordinatesToPosition(coordinates, bSnap) : SnapPosition(coordinates, bSnap);
}

Vector3 IsometricMovement::groundGridCoordinates(const Vector3& position, bool bSnap) {
  Grid* grid = groundGrid();
  return grid != nullptr ? grid->PositionToCoordinates(position, bSnap) : SnapPosition(position, bSnap);
}

Vector3 IsometricMovement::groundGridUnSnapedPosition(const Vector3& position) {
  // The offset from the position to its cell centre: coordinate 2.7 snaps to 3, giving +0.3 cells,
  // converted to world units.
  return groundGridPos(groundGridCoordinates(position, true) - groundGridCoordinates(position, false), false);
}

// ---- animator

void IsometricMovement::UpdateAnimatorParams(bool bMovingFlag, float xDir, float zDir) {
  if (!animator.IsAlive()) return;
  if (bUseParameterForAnimator) {
    animator->SetBool("OnMoving", bMovingFlag);
    // While standing, the direction parameters keep their last values, so the character goes on
    // facing the same way.
    if (bMovingFlag) {
      animator->SetFloat("X-Dir", xDir);
      animator->SetFloat("Z-Dir", zDir);
    }
  }
  if (bUseXAxisFlipAnimation) {
    engine::Transform* t = animator->transform();
    Vector3 scale = t->localScale();
    // Negative only when the signs differ; an xDir of zero leaves the facing alone.
    if (scale.x * xDir < 0.0f) {
      scale.x = -scale.x;
      t->setLocalScale(scale);
    }
  }
}

void IsometricMovement::UpdateAnimatorParams() {
  UpdateAnimatorParams(bOnMoving, vHorizontalMovement.x, vHorizontalMovement.z);
}

// ---- directions

// Every direction is a multiple of 45 degrees, so the turned forward vector
// comes from a table: exact zeros keep a grid-axis step free of a stray
// sign (which would mirror a character facing straight up or down).
Vector3 IsometricMovement::HorizontalVector(int dir) {
  constexpr float kHalfRoot2 = 0.70710678f;
  static const Vector3 kTurnedForward[8] = {
      {0.0f, 0.0f, 1.0f},         {kHalfRoot2, 0.0f, kHalfRoot2},   {1.0f, 0.0f, 0.0f},
      {kHalfRoot2, 0.0f, -kHalfRoot2}, {0.0f, 0.0f, -1.0f},        {-kHalfRoot2, 0.0f, -kHalfRoot2},
      {-1.0f, 0.0f, 0.0f},        {-kHalfRoot2, 0.0f, kHalfRoot2},
  };
  // Wraps any number into the table: -2 gives 6, and both 0 and 8 give +z. GetTDFromPath relies on
  // this when it adds or subtracts 2.
  const Vector3& unit = kTurnedForward[((dir % 8) + 8) % 8];
  const bool screenAxis = dir == 1 || dir == 3 || dir == 5 || dir == 7;
  // 0.7071 times 1.414 is about 1, so a diagonal step covers one whole cell on both axes.
  return screenAxis ? unit * 1.414f : unit;
}

InGameDirection IsometricMovement::Convert(const Vector3& vMoveTo) {
  // Also stores the result, so even a conversion made during a path query changes the current
  // direction.
  _currentInGameDirection = b8DirectionalMovement ? convert_8Dir(vMoveTo) : convert_4Dir(vMoveTo);
  return _currentInGameDirection;
}

InGameDirection IsometricMovement::convert_8Dir(const Vector3& v) {
  using D = InGameDirection;
  if (v.x * v.z == 0.0f) {
    if (v.x > 0.0f) return D::RD;
    if (v.x < 0.0f) return D::LT;
    if (v.z > 0.0f) return D::RT;
    if (v.z < 0.0f) return D::LD;
    return D::None;
  }
  // Ratios from 0.5 to 1.5 count as diagonal: (1, 1) becomes Right, while (3, 1) has ratio 3 and
  // becomes RD.
  const float ratio = std::fabs(v.x) / std::fabs(v.z);
  if (ratio > 1.5f) return v.x > 0.0f ? D::RD : D::LT;
  if (ratio < 0.5f) return v.z > 0.0f ? D::RT : D::LD;
  if (v.x > 0.0f) return v.z > 0.0f ? D::Right : D::Down;
  return v.z > 0.0f ? D::Top : D::Left;
}

InGameDirection IsometricMovement::convert_4Dir(const Vector3& v) {
  using D = InGameDirection;
  if (std::fabs(v.x) >= std::fabs(v.z)) return v.x > 0.0f ? D::RD : D::LT;
  return v.z > 0.0f ? D::RT : D::LD;
}

bool IsometricMovement::IsOppositSide(InGameDirection dirA, InGameDirection dirB) {
  // Right (1) and Left (5) differ by 4, as do LD (4) and RT (8).
  return std::abs(ToInt(dirA) - ToInt(dirB)) == ToInt(InGameDirection::OppositeDir);
}

Vector3 IsometricMovement::SnapPosition(const Vector3& position, bool bSnap) {
  return bSnap ? Grid::RoundToIntVector(position) : position;
}

// ---- path corners

bool IsometricMovement::GetTDFromPath(const Vector3& startPosition, std::span<const Vector3> corners,
                                      Vector3& vTranslate, Vector3& vDestination, const Vector3& vStepOffset) {
  vTranslate = kZero;
  // No path: the destination is where the character stands.
  vDestination = corners.empty() ? startPosition : corners.back();
  if (corners.size() < 2) return false;

  const Vector3 first = corners[1] - startPosition;
  const Vector3 axisX = Vector3(first.x, 0.0f, 0.0f).normalized();
  const Vector3 axisZ = Vector3(0.0f, 0.0f, first.z).normalized();
  Vector3 travelled = kZero;
  Vector3 previous = startPosition;
  for (std::size_t i = 1; i < corners.size(); ++i) {
    // The sum comes to corners[i] minus startPosition, the offset before snapping; it later shows
    // to which side of the snapped step the path lies.
    travelled += corners[i] - previous;
    previous = corners[i];
    vDestination = SnapPosition(corners[i], true);
    vTranslate = vDestination - startPosition;
    vTranslate.y = 0.0f;
    // Corners already reached are passed over. If that holds for all of them the method returns
    // false, with vDestination at the last corner.
    if (vTranslate.sqrMagnitude() < fSqrtMinMovement) continue;
    // Rays start raised by the step offset, so obstacles lower than that do not block.
    const Vector3 from = startPosition + vStepOffset;
    if (vTranslate.sqrMagnitude() > 1.0f) {
      // Blocked diagonally: slide along the free grid axis.
      if (RayTest(from, vTranslate)) {
        if (RayTest(from, axisX)) {
          vTranslate = axisZ;
          return true;
        }
        if (RayTest(from, axisZ)) {
          vTranslate = axisX;
          return true;
        }
      }
      // Only one grid step is returned, however far the corner is: (3, 0, 1) becomes (1, 0, 0).
      // The caller asks again for the next one.
      vTranslate = HorizontalVector(Convert(vTranslate));
      return true;
    }
    if (!HorizontalRayCast(from, vTranslate)) return true;
    // Blocked within a cell: step along the side the path bends to.
    const int side = Vector3::Cross(vTranslate, travelled).y < 0.0f ? -2 : 2;
    const Vector3 normal = HorizontalVector(ToInt(Convert(vTranslate)) + side);
    const Vector3 along = Vector3::Project(travelled, normal);
    vTranslate = HorizontalVector(Convert(along));
    return true;
  }
  return false;
}

}  // namespace Velmora::Isometric
