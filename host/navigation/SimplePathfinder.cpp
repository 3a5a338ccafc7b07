/*
 * Turns navigation-mesh queries into a queue of route points and spends a movement budget along
 * it. Clicks and timed refreshes both end in SetNewPath, which resets the old state, appends the
 * points and places the marker. A followed target only supplies destinations: the character walks
 * the points last computed for it, so after Follow it stands still until TryToRefresh finds a
 * route. No frame hook is used, so the caller has to ask for refreshes and steps. The jump test
 * works on physics casts alone and does not touch the route.
 */
#include "host/navigation/SimplePathfinder.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/math/Bounds.h"
#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavMeshHit.h"
#include "engine/navigation/NavMeshPath.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/reflect/Instantiate.h"
#include "engine/render/Camera.h"
#include "host/navigation/INavigationCharacter.h"
#include "host/navigation/NavMeshUtilForCollider.h"

namespace Velmora::Util {

using engine::Vector3;

namespace {

constexpr float kLargest = std::numeric_limits<float>::max();
constexpr float kStartSampleRange = 1.0f;
// Serves both as the farthest a destination may lie from the mesh and as a length threshold in
// TakeClickedRoute.
constexpr float kDestinationSampleRange = 0.125f;
constexpr float kClickSampleRange = 0.2f;
constexpr float kClickRayLength = 1000.0f;
constexpr float kShortClickRoute = 1.0f;
constexpr float kJumpSweepLength = 0.75f;
constexpr float kGapProbeOffset = 0.1f;
constexpr float kGapProbeLength = 0.5f;
constexpr auto kNoTriggers = engine::Physics::Triggers::Ignore;

// The cast goes from a component to an interface it may also implement, so unrelated component
// classes can qualify; the first live match in component order wins.
INavigationCharacter* CharacterOn(engine::GameObject* object) {
  if (object == nullptr) return nullptr;
  for (int i = 0; i < object->componentCount(); ++i) {
    engine::Component* component = object->GetComponentAt(i);
    if (auto* character = dynamic_cast<INavigationCharacter*>(component); character != nullptr && component->IsAlive())
      return character;
  }
  return nullptr;
}

// Climbs the parents because the collider that was hit may sit on a child of the object carrying
// the character component.
bool BelongsToCharacter(engine::Transform* where) {
  for (engine::Transform* t = where; t != nullptr; t = t->parent()) {
    if (CharacterOn(t->gameObject()) != nullptr) return true;
  }
  return false;
}

bool IsOwnCollider(const engine::RaycastHit& hit, const engine::Transform* character) {
  const engine::Transform* where = hit.transform();
  return where != nullptr && character != nullptr && where->IsChildOf(character);
}

float GroundDistance(const Vector3& a, const Vector3& b) {
  Vector3 d = b - a;
  d.y = 0.0f;
  return d.magnitude();
}

}  // namespace

void SimplePathfinder::OnDestroy() { ClearAnchorInstance(); }

engine::Transform* SimplePathfinder::followed() const {
  return followTransform.IsAlive() ? followTransform.get() : nullptr;
}

Vector3 SimplePathfinder::Flat(Vector3 v) const {
  if (bIgnoreYAxis) v.y = 0.0f;
  return v;
}

bool SimplePathfinder::bKeepFollowing() const { return followed() != nullptr && !bClearFollowTransform; }

// A live target counts even with no points and while inactive; this is what lets TryToRefresh
// fetch the first route after Follow.
bool SimplePathfinder::hasPath() const { return (_isActive && !vRoutes.empty()) || followed() != nullptr; }

void SimplePathfinder::SetNewPath(const std::vector<Vector3>& vPos) {
  Reset();
  addPath(vPos);
  CreateAnchorInstance();
}

void SimplePathfinder::addPath(const std::vector<Vector3>& vPos) {
  vRoutes.insert(vRoutes.end(), vPos.begin(), vPos.end());
  fLastRefreshTime = engine::Time::time();
  _isActive = true;
}

void SimplePathfinder::Follow(engine::Transform* target) {
  Reset();
  followTransform = engine::Ref<engine::Transform>(target);
  CreateAnchorInstance();
}

// The target survives only while bClearFollowTransform is off. With it on, the first route that
// TryToRefresh finds drops the target through SetNewPath, and the character walks to where the
// target was then.
void SimplePathfinder::Reset() {
  ClearAnchorInstance();
  vRoutes.clear();
  bHoldRefresh = false;
  if (!bKeepFollowing()) {
    _isActive = false;
    followTransform = nullptr;
  }
}

Vector3 SimplePathfinder::GetTransition(const Vector3& nowPosition, float fSpeed) {
  return Flat(NextPosition(nowPosition, fSpeed) - nowPosition);
}

Vector3 SimplePathfinder::NextPosition(const Vector3& nowPosition, float fSpeed) {
  // The negated comparison also turns away a NaN speed, which a test for <= 0 would let through.
  if (!hasPath() || isInKeepRange(nowPosition) || vRoutes.empty() || !(fSpeed > 0.0f)) return nowPosition;
  float remaining = fSpeed;
  Vector3 position = nowPosition;
  while (!vRoutes.empty() && remaining > 0.0f) position = AdvanceOnce(position, remaining);
  return position;
}

// With 5 units left and the point 3 away, the first call lands on the point and leaves 2; the
// second finds a distance of 0, removes the point and still leaves 2 for the next one. With 1 unit
// left it covers a third of the way and the point stays. Under bIgnoreYAxis the height of `now` is
// kept.
Vector3 SimplePathfinder::AdvanceOnce(const Vector3& now, float& remaining) {
  const Vector3 d = Flat(vRoutes.front() - now);
  const Vector3 target = now + d;
  const float length = d.magnitude();
  if (length < remaining) {
    remaining -= length;
    // A point reached this way leaves on the next step (from a distance of 0).
    if (length <= fTolerance) vRoutes.pop_front();
    return target;
  }
  // Not finite or not reachable this frame: go as far as allowed, never past the point.
  const Vector3 reached = length > 0.0f ? now + d * (remaining / length) : target;
  remaining = 0.0f;
  return reached;
}

Vector3 SimplePathfinder::LastPosition() const {
  if (!vRoutes.empty()) return vRoutes.back();
  if (engine::Transform* target = followed()) return target->position();
  return Vector3::zero();
}

float SimplePathfinder::DistatanceToTarget(const Vector3& nowPosition) const {
  engine::Transform* target = followed();
  if (target == nullptr) return kLargest;
  return Flat(target->position() - nowPosition).magnitude();
}

// Measures in full 3D whatever bIgnoreYAxis says, unlike the ground lengths from
// CalcPathWithNavMesh, so the two can differ on slopes.
float SimplePathfinder::fRemainLength(const Vector3& nowPosition) const {
  if (vRoutes.empty()) return kLargest;
  float length = Vector3::Distance(nowPosition, vRoutes.front());
  for (std::size_t i = 1; i < vRoutes.size(); ++i) length += Vector3::Distance(vRoutes[i - 1], vRoutes[i]);
  return length;
}

void SimplePathfinder::UpdateLastPathTime() { fLastRefreshTime = engine::Time::time(); }

bool SimplePathfinder::isTimeToUpdate() const {
  return !bHoldRefresh && engine::Time::time() >= fLastRefreshTime + fRefreshInterval;
}

bool SimplePathfinder::isInKeepRange(const Vector3& nowPosition) const {
  return followed() != nullptr && DistatanceToTarget(nowPosition) <= fKeepRangeFromTarget;
}

bool SimplePathfinder::TryToRefresh(const Vector3& nowPosition, bool bDropOldPath) {
  if (!hasPath() || !isTimeToUpdate() || isInKeepRange(nowPosition)) return false;
  UpdateNavmesh();
  Vector3 start;
  // The result can be ignored: on failure `start` is nowPosition itself.
  ClosestPoisitionOnNavMesh(nowPosition, start, kStartSampleRange);
  engine::Transform* target = followed();
  // Without a target, hasPath() has already ensured that the route holds a point, so back() is
  // valid. The old end then becomes the new destination.
  const Vector3 destination = target != nullptr ? target->position() : vRoutes.back();
  std::vector<Vector3> route;
  float length = 0.0f;
  if (CalcPathWithNavMesh(transform(), start, destination, route, length)) {
    SetNewPath(route);
  } else if (bDropOldPath) {
    vRoutes.clear();  // the clock stays, so the next frame tries again
  }
  return true;
}

// The cached position starts at zero, so a first call anywhere else counts as a move. The base
// sources must be marked stale before the build request, or that request could still use the
// cached ones.
void SimplePathfinder::UpdateNavmesh() {
  if (!bSelfUpdateNavMesh) return;
  const Vector3 position = transform()->position();
  const bool moved = !(position == _cachedPosition);
  if (moved) {
    _cachedPosition = position;
    if (NavMeshUtilForCollider* util = NavMeshUtilForCollider::instance()) util->CorruptBaseSources();
  }
  NavMeshUtilForCollider::TryToBuildORUpdate(moved, transform());
}

bool SimplePathfinder::ClickToMoveWithNavMesh(const Vector3& nowPosition) {
  INavigationCharacter* character = CharacterOn(gameObject());
  UpdateNavmesh();
  Vector3 start;
  ClosestPoisitionOnNavMesh(nowPosition, start, kStartSampleRange);
  engine::Camera* camera = engine::Camera::main();
  if (camera == nullptr) return false;
  const engine::Ray ray = camera->ScreenPointToRay(engine::Input::mousePosition());
  std::vector<Vector3> candidates;
  for (const engine::RaycastHit& hit : engine::Physics::RaycastAll(ray, kClickRayLength, engine::Physics::kAllLayers,
                                                                   kNoTriggers)) {
    engine::NavMeshHit onMesh;
    if (!engine::NavMesh::SamplePosition(hit.point, onMesh, kClickSampleRange, engine::NavMesh::AllAreas)) continue;
    candidates.push_back(character != nullptr ? character->GetXZPositionWithSnapOption(onMesh.position)
                                              : onMesh.position);
  }
  return TakeClickedRoute(start, candidates);
}

// For lengths 5, 3 and 0.6 the route of 5 is taken first, 3 is passed over, and 0.6 replaces 5 and
// ends the search.
bool SimplePathfinder::TakeClickedRoute(const Vector3& start, const std::vector<Vector3>& candidates) {
  bool taken = false;
  for (const Vector3& candidate : candidates) {
    std::vector<Vector3> route;
    float length = 0.0f;
    if (!CalcPathWithNavMesh(transform(), start, candidate, route, length)) continue;
    if (length < kShortClickRoute) {
      SetNewPath(route);
      followTransform = nullptr;
      // SetNewPath may have put the marker on a target that was still followed. Now that the
      // target is cleared, the marker is made again at the route's end.
      CreateAnchorInstance();
      return true;
    }
    if (!taken && length > kDestinationSampleRange) {
      SetNewPath(route);
      followTransform = nullptr;
      taken = true;
    }
  }
  if (taken) CreateAnchorInstance();
  return taken;
}

// Removes the old marker first, so at most one exists, and a missing template leaves none.
void SimplePathfinder::CreateAnchorInstance() {
  ClearAnchorInstance();
  if (!AnchorTemplate.IsAlive()) return;
  if (engine::Transform* target = followed()) {
    engine::GameObject* marker = engine::Instantiate(AnchorTemplate.get(), target, false);
    AnchorInstance = engine::Ref<engine::GameObject>(marker);
    if (marker == nullptr) return;
    std::vector<engine::Collider*> colliders;
    target->gameObject()->GetComponentsInChildren(colliders);
    // Tells the first solid collider apart: its bounds start the box, since growing a default
    // Bounds would mix in a volume that belongs to no collider.
    bool any = false;
    engine::Bounds combined;
    for (engine::Collider* collider : colliders) {
      if (collider->isTrigger()) continue;
      if (!any) {
        combined = collider->bounds();
        any = true;
      } else {
        combined.Encapsulate(collider->bounds());
      }
    }
    // Lifts the marker by half the height of the combined box, so 1 unit for a box 2 high.
    if (any) marker->transform()->setLocalPosition(marker->transform()->localPosition() + Vector3::up() * combined.extents().y);
    return;
  }
  // The template's own position acts as an offset from the route's end.
  engine::Transform* shape = AnchorTemplate->transform();
  AnchorInstance = engine::Ref<engine::GameObject>(
      engine::Instantiate(AnchorTemplate.get(), LastPosition() + shape->position(), shape->rotation()));
}

void SimplePathfinder::ClearAnchorInstance() {
  if (AnchorInstance.IsAlive()) engine::Object::Destroy(AnchorInstance.get());
  AnchorInstance = nullptr;
}

// Always writes closestPosition: the input itself when nothing is in range or the mesh point is
// within fTolerance, which avoids tiny corrections.
bool SimplePathfinder::ClosestPoisitionOnNavMesh(const Vector3& nowPosition, Vector3& closestPosition, float fRange) {
  closestPosition = nowPosition;
  engine::NavMeshHit hit;
  if (!engine::NavMesh::SamplePosition(nowPosition, hit, fRange, engine::NavMesh::AllAreas)) return false;
  if (Vector3::Distance(hit.position, nowPosition) > fTolerance) closestPosition = hit.position;
  return true;
}

// On failure vOut is empty and the distance is the largest float. Only the destination is moved
// onto the mesh; callers sample the start themselves. A destination farther than 0.125 from the
// mesh gives no route.
bool SimplePathfinder::CalcPathWithNavMesh(engine::Transform* /*transform*/, const Vector3& nowPosition,
                                           const Vector3& destPosition, std::vector<Vector3>& vOut,
                                           float& fTotalDistance) {
  fTotalDistance = kLargest;
  vOut.clear();
  Vector3 destination;
  if (!ClosestPoisitionOnNavMesh(destPosition, destination, kDestinationSampleRange)) return false;
  engine::NavMeshPath path;
  engine::NavMesh::CalculatePath(nowPosition, destination, engine::NavMesh::AllAreas, path);
  const std::vector<Vector3>& corners = path.corners();
  if (corners.empty()) return false;
  float length = GroundDistance(nowPosition, corners.front());
  for (std::size_t i = 1; i < corners.size(); ++i) length += GroundDistance(corners[i - 1], corners[i]);
  if (!std::isfinite(length)) return false;
  vOut = corners;
  fTotalDistance = length;
  return true;
}

bool SimplePathfinder::JumpCheck(engine::Transform* characterTransform, const Vector3& vFeet,
                                 const Vector3& vHorizontal, float fSetpOffset, const Vector3& vCapsuleCenter,
                                 float vCapsuleHeight, float vCapsuleRadius) {
  const Vector3 up = Vector3::up();
  // Raising the capsule by the step offset keeps obstacles low enough to step over out of the
  // sweep.
  const Vector3 center = vCapsuleCenter + up * fSetpOffset;
  // Distance from the centre to each end sphere's centre: height 2 and radius 0.5 give 0.5.
  const float half = vCapsuleHeight * 0.5f - vCapsuleRadius;
  const float sweep = std::min(vHorizontal.magnitude(), kJumpSweepLength);
  const Vector3 direction = vHorizontal.normalized();
  std::vector<engine::RaycastHit> hits;
  if (sweep > 0.0f) {
    hits = engine::Physics::CapsuleCastAll(center - up * half, center + up * half, vCapsuleRadius, direction, sweep,
                                           engine::Physics::kAllLayers, kNoTriggers);
  }
  // Must come before the emptiness test, or the character's own colliders would pass for an
  // obstacle.
  std::erase_if(hits, [&](const engine::RaycastHit& hit) { return IsOwnCollider(hit, characterTransform); });
  if (!hits.empty()) {
    // One character among the hits is enough to forbid the jump, even beside ordinary obstacles.
    return std::none_of(hits.begin(), hits.end(),
                        [](const engine::RaycastHit& hit) { return BelongsToCharacter(hit.transform()); });
  }
  // Nothing in the way: jump when there is no ground just ahead.
  const Vector3 probe = vFeet + (direction + up) * kGapProbeOffset;
  const std::vector<engine::RaycastHit> ground =
      engine::Physics::RaycastAll(probe, engine::Physics::gravity().normalized(), kGapProbeLength,
                                  engine::Physics::kAllLayers, kNoTriggers);
  // True for an empty list too, which is the plain gap.
  return std::all_of(ground.begin(), ground.end(),
                     [&](const engine::RaycastHit& hit) { return IsOwnCollider(hit, characterTransform); });
}

}  // namespace Velmora::Util
