#include "host/movement/IsometricCharacterController.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/math/Mathf.h"
#include "engine/physics/CollisionFlags.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RaycastHit.h"
#include "host/isometric/map/Grid.h"
#include "host/isometric/map/IsoMap.h"

namespace Velmora::Isometric {

using engine::Vector3;
using Velmora::Util::SimplePathfinder;

namespace {

const Vector3 kZero{0.0f, 0.0f, 0.0f};
const Vector3 kUp{0.0f, 1.0f, 0.0f};

// The jump probe moves down by this many minimum move distances, so the
// capsule really moves (and refreshes its grounded state).
constexpr float kGroundProbeFactor = 1.25f;

bool IsExactlyZero(const Vector3& v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; }

float FlatDistance(const Vector3& a, const Vector3& b) {
  return Vector3(a.x - b.x, 0.0f, a.z - b.z).magnitude();
}

}  // namespace

IsometricCharacterController::IsometricCharacterController() = default;

IsometricCharacterController::~IsometricCharacterController() = default;

void IsometricCharacterController::OnDeath() {
  CC = nullptr;
  pathFinder = nullptr;
  IsometricMovement::OnDeath();
}

engine::CharacterController* IsometricCharacterController::controller() const {
  return CC.IsAlive() ? CC.get() : nullptr;
}

// ---- lifecycle

void IsometricCharacterController::Start() {
  if (!CC.IsAlive()) CC = GetComponent<engine::CharacterController>();
  engine::CharacterController* capsule = controller();
  if (capsule == nullptr) {
    engine::Debug::LogError("IsometricCharacterController needs a CharacterController on " + gameObject()->name());
    setEnabled(false);
    IsometricMovement::Start();
    return;
  }
  capsule->setEnabled(true);
  // The route follower normally sits beside the mover.
  if (!pathFinder.IsAlive()) pathFinder = GetComponent<SimplePathfinder>();
  IsometricMovement::Start();
  if (CCSize.x == 0.0f && CCSize.y == 0.0f && bUseCustomColliderSize) {
    const float tolerance = Grid::fGridTolerance;
    CCSize = engine::Vector2(std::max(tolerance, 2.0f * capsule->radius()),
                             std::max(tolerance, capsule->height() + capsule->center().y));
  }
  SetMinMoveDistance(std::min(capsule->minMoveDistance(), fGridTolerance));
  const Vector3 local = transform()->localPosition();
  vDestinationCoordinates = Vector3(std::round(local.x), 0.0f, std::round(local.z));
}

// ---- virtual slots

void IsometricCharacterController::Jump() {
  if (!bJumpWithMove) {
    // Queued past the override: a route asking for a jump keeps its route.
    IsometricMovement::EnQueueDirection(InGameDirection::Jump_Move);
    return;
  }
  engine::CharacterController* capsule = controller();
  if (capsule == nullptr) return;
  capsule->Move(-kUp * (kGroundProbeFactor * capsule->minMoveDistance()));
  if (capsule->isGrounded()) jumpStart();
}

bool IsometricCharacterController::isOnGround() {
  engine::CharacterController* capsule = controller();
  return capsule != nullptr ? capsule->isGrounded() : IsometricMovement::isOnGround();
}

engine::Transform* IsometricCharacterController::cTransform() {
  engine::CharacterController* capsule = controller();
  return capsule != nullptr ? capsule->transform() : transform();
}

engine::Collider* IsometricCharacterController::cCollider() {
  if (characterCollider.IsAlive()) return characterCollider.get();
  engine::Collider* found = gameObject()->GetComponentInChildren<engine::CharacterController>();
  characterCollider = found;
  return found;
}

int IsometricCharacterController::SortingOrder_Adjustment() {
  engine::CharacterController* capsule = controller();
  IsoMap* map = IsoMap::Map();
  if (capsule == nullptr || map == nullptr) return 0;
  const float h = capsule->height();
  const float s = capsule->skinWidth();
  const float w = CCSize.x;
  const Vector3 r = map->fResolutionOfIsometric;
  const float reach = h * 0.5f + s;
  float k = 0.0f;
  engine::RaycastHit hit;
  // Without a probe depth there is no band to blend over: the addend is the full height's.
  if (w > 0.0f && engine::Physics::Raycast(capsule->transform()->position() + capsule->center(), -kUp, hit, reach + w,
                                           CollisionLayerMask)) {
    k = engine::Mathf::Lerp(w, 0.0f, std::clamp((hit.distance - 0.25f * reach) / w, 0.0f, 1.0f));
  }
  return engine::Mathf::RoundToInt(k * w * std::min(r.z, r.x) + r.y * (1.0f - k) * CCSize.y);
}

bool IsometricCharacterController::EnQueueDirection(InGameDirection dir) {
  ResetActivePathFinder();
  return IsometricMovement::EnQueueDirection(dir);
}

void IsometricCharacterController::DirectTranslate(const Vector3& vTranslate) {
  ResetActivePathFinder();
  IsometricMovement::DirectTranslate(vTranslate);
}

void IsometricCharacterController::Arrival() {
  ResetActivePathFinder();
  IsometricMovement::Arrival();
}

Vector3 IsometricCharacterController::GetHorizontalMovementVector() {
  Vector3 routed;
  if (FollowPath(routed)) return routed;
  if (bSnapToGroundGrid) UpdateAnimatorParams();
  return IsometricMovement::GetHorizontalMovementVector();
}

void IsometricCharacterController::ApplyMovement(const Vector3& vMovement) {
  engine::CharacterController* capsule = controller();
  if (capsule == nullptr) {
    IsometricMovement::ApplyMovement(vMovement);
    return;
  }
  if (IsExactlyZero(vMovement)) return;
  const engine::CollisionFlags flags = capsule->Move(vMovement);
  if (engine::HasFlag(flags, engine::CollisionFlags::Below)) Grounding(cTransform()->localPosition(), 1.0f);
  if (engine::HasFlag(flags, engine::CollisionFlags::Sides) && bSnapToGroundGrid && bRevertPositionOnCollision) {
    SetHorizontalMovement(GetRevertVector());
  }
}

// ---- route following

bool IsometricCharacterController::pathFinderActive() const {
  return pathFinder.IsAlive() && pathFinder->isActive();
}

void IsometricCharacterController::ResetActivePathFinder() {
  if (pathFinderActive()) pathFinder->Reset();
}

bool IsometricCharacterController::FollowPath(Vector3& result) {
  engine::CharacterController* capsule = controller();
  if (!pathFinderActive() || capsule == nullptr) return false;
  const Vector3 now = vFeetPosition();
  Vector3 vT = kZero;
  // A route asked for in mid-air would start from where the character lands.
  pathFinder->setHoldRefresh(isOnJumping() || !capsule->isGrounded());
  pathFinder->TryToRefresh(now, true);
  if (pathFinder->hasPath()) {
    if (bSnapToGroundGrid && bOnMoving) {
      result = TickAlongRoute();
      return true;
    }
    if (bSnapToGroundGrid) {
      StepAlongCorners(now);
    } else {
      vT = pathFinder->GetTransition(now, fTickSpeed());
      IsometricMovement::DirectTranslate(vT);
    }
    JumpWhenRouteAsks(now, vT);
  } else {
    Arrival();
  }
  if (bOnMoving) return false;
  result = vT;
  return true;
}

void IsometricCharacterController::DropReachedCorners(const Vector3& now) {
  std::deque<Vector3>& route = pathFinder->vRoutes;
  // Corner stepping skips corners within the minimum movement: those count as reached too.
  const float reached = std::max(Grid::fGridTolerance, fMinMovement);
  while (route.size() >= 2 && FlatDistance(now, SnapPosition(route[1], true)) <= reached) {
    route.pop_front();
  }
}

void IsometricCharacterController::StepAlongCorners(const Vector3& now) {
  // Corner stepping never consumes the route; without this a walk that has
  // turned a corner would head back to it from the next cell.
  DropReachedCorners(now);
  const std::vector<Vector3> corners(pathFinder->vRoutes.begin(), pathFinder->vRoutes.end());
  Vector3 destination;
  bOnMoving = GetTDFromPath(now, corners, vHorizontalMovement, destination,
                            kUp * controller()->stepOffset());
  if (bOnMoving) return;
  // Measured on the ground plane: the route's corners are snapped in height
  // too, so feet on a tile top are never within tolerance of them in y.
  bOnMoving = corners.size() > 2 && FlatDistance(now, destination) > Grid::fGridTolerance;
  // A route whose end is reached is over, however many corners it had.
  if (!bOnMoving) Arrival();
}

Vector3 IsometricCharacterController::TickAlongRoute() {
  if (vHorizontalMovement.magnitude() <= fMinMovement) {
    bOnMoving = false;
    return kZero;
  }
  const Vector3 tick = GetTickMovementVector(vHorizontalMovement);
  vHorizontalMovement -= tick;
  return tick;
}

void IsometricCharacterController::JumpWhenRouteAsks(const Vector3& now, const Vector3& vT) {
  engine::CharacterController* capsule = controller();
  if (SimplePathfinder::JumpCheck(capsule->transform(), now, vT, capsule->stepOffset(), capsule->bounds().center(),
                                  capsule->height(), capsule->radius())) {
    Jump();
  }
}

}  // namespace Velmora::Isometric
