/*
 * Moves a character by keeping a slot in the Detour crowd of the mesh instance it stands on. Each
 * frame BeforeCrowdStep attaches the agent if needed and pushes changed parameters, the crowd is
 * stepped, and AfterCrowdStep copies position and velocity back and writes the transform.
 * instanceId_ and crowdIndex_ hold the state: 0 and -1 when detached, both set in the crowd, and
 * only instanceId_ set while crossing an off-mesh link. A destination is kept apart from the
 * crowd, so it outlasts time off the mesh or on a link and is requested again on joining.
 */
#include "engine/navigation/NavMeshAgent.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMeshQuery.h>

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavMeshQueryFilter.h"
#include "engine/navigation/NavMeshWorld.h"

namespace engine {
namespace {

void ToArray(const Vector3& v, float* out) { out[0] = v.x, out[1] = v.y, out[2] = v.z; }
Vector3 FromArray(const float* a) { return {a[0], a[1], a[2]}; }
// Keeps the fallback for zero, negative, infinite and NaN values; the setters pass the current
// value as fallback, so bad input changes nothing.
float Positive(float value, float fallback) { return std::isfinite(value) && value > 0.0f ? value : fallback; }

}  // namespace

NavMeshAgent::NavMeshAgent() = default;

// Attaching may fail when no mesh is near yet; BeforeCrowdStep tries again each frame.
// nextPosition_ is set first so that it holds the feet position even then.
void NavMeshAgent::OnEnable() {
  nextPosition_ = FeetPosition();
  NavMeshWorld::Instance().AddAgent(*this);
  TryAttach();
}

void NavMeshAgent::OnDisable() { NavMeshWorld::Instance().RemoveAgent(*this); }

// Looked up by id on each use instead of keeping a pointer, which would dangle once the instance
// is removed. Callers must handle null.
NavMeshInstance* NavMeshAgent::instance() const {
  return instanceId_ != 0 ? NavMeshWorld::Instance().Find(instanceId_) : nullptr;
}

// Null while detached and also on a link, when crowdIndex_ is -1, so the getters built on it need
// their own answer for onLink_.
const dtCrowdAgent* NavMeshAgent::crowdAgent() const {
  NavMeshInstance* on = instance();
  if (on == nullptr || crowdIndex_ < 0 || !on->hasCrowd()) return nullptr;
  return on->crowd()->getAgent(crowdIndex_);
}

// Undoes the offset added when the transform is written: with baseOffset 1 and the transform at y
// = 1, the feet are at y = 0.
Vector3 NavMeshAgent::FeetPosition() const {
  return transform()->position() - Vector3::up() * baseOffset_;
}

// Joins the crowd of the nearest instance within reach of the feet. It also returns true on a
// link, because instanceId_ stays set there and the agent must not join midway.
bool NavMeshAgent::TryAttach() {
  if (instanceId_ != 0) return true;
  unsigned int ref = 0;
  Vector3 local;
  // Half extents: radius 0.5 searches 1.0 to each side, while radius 0.1 is raised to 0.5 so that
  // thin agents still find the mesh. Height 2 searches 2 up and 2 down.
  const Vector3 extents{std::max(radius_ * 2.0f, 0.5f), height_, std::max(radius_ * 2.0f, 0.5f)};
  NavMeshInstance* found = NavMesh::FindNearest(FeetPosition(), extents, NavMesh::AllAreas, ref, local);
  if (found == nullptr || !JoinCrowd(*found, local)) return false;
  warnedOffMesh_ = false;
  // A destination given while off the mesh has waited until now for a crowd to plan it.
  if (hasDestination_) RequestTarget();
  return true;
}

// The agent must hold no crowd slot on entry, since crowdIndex_ is overwritten and the old slot
// could no longer be released. On failure the index is negative and instanceId_ is unchanged.
bool NavMeshAgent::JoinCrowd(NavMeshInstance& on, const Vector3& localPoint) {
  dtCrowd* crowd = on.crowd();
  if (crowd == nullptr) return false;
  dtCrowdAgentParams params;
  // The zeroed values serve only to get a slot; PushParameters below fills in the real ones.
  std::memset(&params, 0, sizeof params);
  float p[3];
  ToArray(localPoint, p);
  crowdIndex_ = crowd->addAgent(p, &params);
  if (crowdIndex_ < 0) {
    Debug::LogWarningFormat("NavMeshAgent \"%s\": the navmesh has no room for more agents (%d)",
                            gameObject()->name().c_str(), NavMeshInstance::kMaxAgents);
    return false;
  }
  // Must be set before PushParameters, which finds the crowd through this id.
  instanceId_ = on.id();
  nextPosition_ = on.ToWorld(localPoint);
  parametersDirty_ = true;
  PushParameters();
  return true;
}

// Gives up the slot but keeps instanceId_, which StartLink relies on. The index is dropped because
// the crowd may hand the slot to another agent.
void NavMeshAgent::LeaveCrowd() {
  NavMeshInstance* on = instance();
  if (on != nullptr && crowdIndex_ >= 0 && on->hasCrowd()) on->crowd()->removeAgent(crowdIndex_);
  crowdIndex_ = -1;
}

// LeaveCrowd has to come before the id is cleared, as it looks the crowd up by it. hasDestination_
// is kept, so a later TryAttach sets out for the same place.
void NavMeshAgent::Detach() {
  LeaveCrowd();
  instanceId_ = 0;
  onLink_ = false;
  velocity_ = desiredVelocity_ = Vector3::zero();
}

void NavMeshAgent::PushParameters() {
  NavMeshInstance* on = instance();
  if (on == nullptr || crowdIndex_ < 0) return;
  dtCrowdAgentParams params;
  std::memset(&params, 0, sizeof params);
  params.radius = radius_;
  params.height = height_;
  params.maxAcceleration = acceleration_;
  // Stopping caps the speed at zero and leaves the target alone, so the agent goes on along its
  // path when released.
  params.maxSpeed = isStopped_ ? 0.0f : speed_;
  // Both ranges grow with the agent: radius 0.5 looks for neighbours within 6 and shortens its
  // path within 15.
  params.collisionQueryRange = radius_ * 12.0f;
  params.pathOptimizationRange = radius_ * 30.0f;
  // No separation force: it reaches over the whole query range and holds
  // agents short of destinations near other agents. Avoidance keeps them apart.
  params.updateFlags =
      DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
  params.obstacleAvoidanceType = 0;
  params.queryFilterType = 0;
  on->crowd()->updateAgentParameters(crowdIndex_, &params);
  parametersDirty_ = false;
}

// Only files the request; the crowd plans the path during its later updates, and pathPending tells
// when that is over.
bool NavMeshAgent::RequestTarget() {
  NavMeshInstance* on = instance();
  if (on == nullptr || crowdIndex_ < 0) return false;
  const NavMeshQueryFilter filter(NavMesh::AllAreas);
  float target[3], extents[3], nearest[3];
  ToArray(on->ToLocal(destination_), target);
  ToArray(NavMesh::kQueryExtents, extents);
  dtPolyRef ref = 0;
  on->query()->findNearestPoly(target, extents, &filter.detour(), &ref, nearest);
  if (ref == 0) {
    Debug::LogWarningFormat("NavMeshAgent \"%s\": destination (%g, %g, %g) is not on the navmesh",
                            gameObject()->name().c_str(), destination_.x, destination_.y, destination_.z);
    // Both the flag and the crowd's target are cleared, or the agent would keep walking to its
    // previous destination.
    hasDestination_ = false;
    on->crowd()->resetMoveTarget(crowdIndex_);
    return false;
  }
  return on->crowd()->requestMoveTarget(crowdIndex_, ref, nearest);
}

bool NavMeshAgent::SetDestination(const Vector3& target) {
  destination_ = target;
  hasDestination_ = true;
  if (onLink_) return true;  // taken up once the link is done
  if (!TryAttach()) {
    // Warns once per spell off the mesh, however often the destination is set; TryAttach clears
    // the flag on joining.
    if (!warnedOffMesh_)
      Debug::LogWarningFormat("NavMeshAgent \"%s\": not on a navmesh; the destination waits until it is",
                              gameObject()->name().c_str());
    warnedOffMesh_ = true;
    return false;
  }
  return RequestTarget();
}

// On a link there is no slot to reset. The crossing goes on, and with the flag cleared
// CompleteOffMeshLink requests no new target.
void NavMeshAgent::ResetPath() {
  hasDestination_ = false;
  NavMeshInstance* on = instance();
  if (on != nullptr && crowdIndex_ >= 0) on->crowd()->resetMoveTarget(crowdIndex_);
}

bool NavMeshAgent::hasPath() const {
  const dtCrowdAgent* agent = crowdAgent();
  if (onLink_) return true;
  return agent != nullptr && hasDestination_ && agent->targetState != DT_CROWDAGENT_TARGET_NONE &&
         agent->targetState != DT_CROWDAGENT_TARGET_FAILED;
}

bool NavMeshAgent::pathPending() const {
  const dtCrowdAgent* agent = crowdAgent();
  if (agent == nullptr || !hasDestination_) return false;
  return agent->targetState == DT_CROWDAGENT_TARGET_REQUESTING ||
         agent->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
         agent->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

// On a link there is no crowd agent to ask, so the path counts as complete instead of invalid.
NavMeshPathStatus NavMeshAgent::pathStatus() const {
  const dtCrowdAgent* agent = crowdAgent();
  if (onLink_) return NavMeshPathStatus::PathComplete;
  if (agent == nullptr || agent->targetState == DT_CROWDAGENT_TARGET_FAILED) return NavMeshPathStatus::PathInvalid;
  return agent->partial ? NavMeshPathStatus::PathPartial : NavMeshPathStatus::PathComplete;
}

Ref<NavMeshPath> NavMeshAgent::path() const {
  Ref<NavMeshPath> result(new NavMeshPath());
  GetPath(*result);
  return result;
}

// Works the corners out afresh from the corridor, because the crowd agent itself stores just the
// next few. On a link the result is empty, although hasPath is true.
void NavMeshAgent::GetPath(NavMeshPath& out) const {
  out.ClearCorners();
  const dtCrowdAgent* agent = crowdAgent();
  NavMeshInstance* on = instance();
  if (agent == nullptr || !hasPath()) return;
  constexpr int kMax = 256;
  float corners[kMax * 3];
  int count = 0;
  on->query()->findStraightPath(agent->npos, agent->corridor.getTarget(), agent->corridor.getPath(),
                                agent->corridor.getPathCount(), corners, nullptr, nullptr, &count, kMax);
  std::vector<Vector3>& points = out.mutableCorners();
  points.resize(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) points[i] = on->ToWorld(FromArray(corners + i * 3));
  out.setStatus(pathStatus());
}

bool NavMeshAgent::CalculatePath(const Vector3& target, NavMeshPath& out) const {
  return NavMesh::CalculatePath(nextPosition_, target, NavMesh::AllAreas, out);
}

float NavMeshAgent::remainingDistance() const {
  const dtCrowdAgent* agent = crowdAgent();
  if (agent == nullptr || !hasDestination_) return 0.0f;
  // No corners with a valid target means the agent is at the end; in other states the length is
  // not known yet.
  if (agent->ncorners == 0) return agent->targetState == DT_CROWDAGENT_TARGET_VALID ? 0.0f
                                                                                  : std::numeric_limits<float>::infinity();
  // Without the end flag the last stored corner is only a turn on the way. Otherwise the legs are
  // summed: 3 to the first corner and 4 to the next give 7.
  if ((agent->cornerFlags[agent->ncorners - 1] & DT_STRAIGHTPATH_END) == 0) return std::numeric_limits<float>::infinity();
  float length = dtVdist(agent->npos, agent->cornerVerts);
  for (int i = 1; i < agent->ncorners; ++i) length += dtVdist(agent->cornerVerts + (i - 1) * 3, agent->cornerVerts + i * 3);
  return length;
}

Vector3 NavMeshAgent::steeringTarget() const {
  const dtCrowdAgent* agent = crowdAgent();
  if (agent == nullptr || agent->ncorners == 0) return nextPosition_;
  return instance()->ToWorld(FromArray(agent->cornerVerts));
}

void NavMeshAgent::setIsStopped(bool stopped) {
  if (stopped == isStopped_) return;
  isStopped_ = stopped;
  // Reaches the crowd at the next BeforeCrowdStep, as with the other setters that raise this flag.
  parametersDirty_ = true;
}

void NavMeshAgent::setStoppingDistance(float distance) { stoppingDistance_ = std::max(0.0f, distance); }
// With 0.0f as the first argument std::max also turns NaN into 0.
void NavMeshAgent::setSpeed(float speed) { speed_ = std::max(0.0f, speed), parametersDirty_ = true; }
void NavMeshAgent::setAngularSpeed(float degrees) { angularSpeed_ = std::max(0.0f, degrees); }
void NavMeshAgent::setAcceleration(float acceleration) {
  acceleration_ = std::max(0.0f, acceleration), parametersDirty_ = true;
}
void NavMeshAgent::setRadius(float radius) { radius_ = Positive(radius, radius_), parametersDirty_ = true; }
void NavMeshAgent::setHeight(float height) { height_ = Positive(height, height_), parametersDirty_ = true; }

// Needs a crowd slot, so a call made on a link ends in the warning as well.
void NavMeshAgent::Move(const Vector3& offset) {
  NavMeshInstance* on = instance();
  if (on == nullptr || crowdIndex_ < 0) {
    Debug::LogWarningFormat("NavMeshAgent \"%s\": Move needs the agent on a navmesh", gameObject()->name().c_str());
    return;
  }
  dtCrowdAgent* agent = on->crowd()->getEditableAgent(crowdIndex_);
  float target[3];
  ToArray(on->ToLocal(nextPosition_ + offset), target);
  const NavMeshQueryFilter filter(NavMesh::AllAreas);
  agent->corridor.movePosition(target, on->query(), &filter.detour());
  // The crowd steps on from npos, so it must match the corridor or the next step would start from
  // the old place.
  dtVcopy(agent->npos, agent->corridor.getPos());
  nextPosition_ = on->ToWorld(FromArray(agent->npos));
  if (updatePosition_) transform()->setPosition(nextPosition_ + Vector3::up() * baseOffset_);
}

// Searches before detaching, so when no mesh is found the agent keeps its place and destination.
// If the join fails after that, it stays detached with its destination dropped.
bool NavMeshAgent::Warp(const Vector3& position) {
  unsigned int ref = 0;
  Vector3 local;
  const Vector3 extents{std::max(radius_ * 2.0f, 0.5f), height_, std::max(radius_ * 2.0f, 0.5f)};
  NavMeshInstance* found = NavMesh::FindNearest(position, extents, NavMesh::AllAreas, ref, local);
  if (found == nullptr) {
    Debug::LogWarningFormat("NavMeshAgent \"%s\": Warp to (%g, %g, %g) failed: no navmesh there",
                            gameObject()->name().c_str(), position.x, position.y, position.z);
    return false;
  }
  Detach();
  hasDestination_ = false;
  if (!JoinCrowd(*found, local)) return false;
  // Written even when updatePosition_ is off, unlike in Move.
  transform()->setPosition(nextPosition_ + Vector3::up() * baseOffset_);
  return true;
}

bool NavMeshAgent::Raycast(const Vector3& target, NavMeshHit& hit) const {
  return NavMesh::Raycast(nextPosition_, target, hit, NavMesh::AllAreas);
}

OffMeshLinkData NavMeshAgent::currentOffMeshLinkData() const {
  OffMeshLinkData data;
  if (!onLink_) return data;
  data.startPos = linkStart_;
  data.endPos = linkEnd_;
  data.valid = true;
  data.activated = true;
  return data;
}

// Leaves the crowd so that it does not steer the agent while it crosses. The start and end are
// world points.
void NavMeshAgent::StartLink(const Vector3& start, const Vector3& end) {
  LeaveCrowd();
  onLink_ = true;
  linkStart_ = start;
  linkEnd_ = end;
  linkProgress_ = 0.0f;
  velocity_ = desiredVelocity_ = Vector3::zero();
}

void NavMeshAgent::CompleteOffMeshLink() {
  if (!onLink_) return;
  onLink_ = false;
  NavMeshInstance* on = instance();
  unsigned int ref = 0;
  Vector3 local;
  const Vector3 extents{std::max(radius_ * 2.0f, 0.5f), height_, std::max(radius_ * 2.0f, 0.5f)};
  // Cleared after instance() has read it. If joining fails the agent then counts as detached, and
  // BeforeCrowdStep keeps trying from the feet position with the destination still set.
  instanceId_ = 0;
  NavMeshInstance* found = on != nullptr ? NavMesh::FindNearest(linkEnd_, extents, NavMesh::AllAreas, ref, local)
                                         : nullptr;
  if (found == nullptr || !JoinCrowd(*found, local)) {
    Debug::LogWarningFormat("NavMeshAgent \"%s\": the link's end is off the navmesh", gameObject()->name().c_str());
    return;
  }
  if (updatePosition_) transform()->setPosition(nextPosition_ + Vector3::up() * baseOffset_);
  if (hasDestination_) RequestTarget();
}

void NavMeshAgent::AdvanceLink(float deltaTime) {
  if (!autoTraverseOffMeshLink_ || isStopped_) return;
  const float length = Vector3::Distance(linkStart_, linkEnd_);
  // Progress is a fraction of the link: at speed 3.5 over length 7, a step of 0.5 s adds 0.25, so
  // four steps cross it. A link of no length is done at once, which avoids dividing by zero.
  linkProgress_ = length > 0.0f ? std::min(1.0f, linkProgress_ + speed_ * deltaTime / length) : 1.0f;
  nextPosition_ = Vector3::Lerp(linkStart_, linkEnd_, linkProgress_);
  if (updatePosition_) transform()->setPosition(nextPosition_ + Vector3::up() * baseOffset_);
  if (linkProgress_ >= 1.0f) CompleteOffMeshLink();
}

void NavMeshAgent::BeforeCrowdStep() {
  if (!isActiveAndEnabled()) return;
  if (instanceId_ == 0 && !TryAttach()) return;
  // On a link the flag stays raised; JoinCrowd pushes the values at the far end.
  if (!onLink_ && parametersDirty_) PushParameters();
}

void NavMeshAgent::CheckArrival() {
  // While a new path is pending, the stored corners may still belong to the old one and could look
  // like an arrival.
  if (!hasDestination_ || pathPending()) return;
  const dtCrowdAgent* agent = crowdAgent();
  if (agent == nullptr || agent->targetState != DT_CROWDAGENT_TARGET_VALID) return;
  // A stoppingDistance of 0 stops within 0.05, one of 2 within 2. An unknown remaining distance is
  // infinite and so does not pass.
  if (remainingDistance() > std::max(stoppingDistance_, kArrivalTolerance)) return;
  NavMeshInstance* on = instance();
  dtCrowdAgent* editable = on->crowd()->getEditableAgent(crowdIndex_);
  // Clears the crowd's own velocities too, or the agent would glide on past the point where it
  // stopped.
  dtVset(editable->vel, 0, 0, 0);
  dtVset(editable->dvel, 0, 0, 0);
  dtVset(editable->nvel, 0, 0, 0);
  on->crowd()->resetMoveTarget(crowdIndex_);
  hasDestination_ = false;
  velocity_ = desiredVelocity_ = Vector3::zero();
}

void NavMeshAgent::WriteTransform(float deltaTime) {
  Transform& t = *transform();
  if (updatePosition_) t.setPosition(nextPosition_ + Vector3::up() * baseOffset_);
  const Vector3 flat{velocity_.x, 0.0f, velocity_.z};
  // The limit is on the squared speed, so below 0.01 units per second the heading is kept, as a
  // direction taken from so small a vector would jitter.
  if (updateRotation_ && flat.sqrMagnitude() > 1e-4f) {
    const Quaternion target = Quaternion::LookRotation(flat);
    // At 120 degrees per second, a frame of 0.02 s turns the agent by at most 2.4 degrees.
    t.setRotation(Quaternion::RotateTowards(t.rotation(), target, angularSpeed_ * deltaTime));
  }
}

void NavMeshAgent::AfterCrowdStep(float deltaTime) {
  if (!isActiveAndEnabled() || instanceId_ == 0) return;
  if (onLink_) {
    AdvanceLink(deltaTime);
    return;
  }
  const dtCrowdAgent* agent = crowdAgent();
  if (agent == nullptr) return;
  NavMeshInstance* on = instance();
  // Updated before the link check, since StartLink takes this position as the start of the
  // crossing.
  nextPosition_ = on->ToWorld(FromArray(agent->npos));
  if (agent->state == DT_CROWDAGENT_STATE_OFFMESH) {
    // The crowd moved the corridor over the link; its far end is the corridor's position now.
    StartLink(nextPosition_, on->ToWorld(FromArray(agent->corridor.getPos())));
    return;
  }
  velocity_ = on->DirectionToWorld(FromArray(agent->vel));
  desiredVelocity_ = on->DirectionToWorld(FromArray(agent->dvel));
  // Runs before WriteTransform so that on arrival the velocity is already zero and the agent does
  // not turn any further.
  CheckArrival();
  WriteTransform(deltaTime);
}

}  // namespace engine
