#pragma once

#include <string>

#include "engine/core/Behaviour.h"
#include "engine/math/Vector3.h"
#include "engine/navigation/NavMeshHit.h"
#include "engine/navigation/NavMeshPath.h"
#include "engine/navigation/OffMeshLinkData.h"

struct dtCrowdAgent;

namespace engine {

class NavMeshInstance;

// A character walking on the navigation mesh. It joins the crowd of the
// instance it stands on, which plans its path, steers it around other agents
// and moves it; NavMeshWorld advances all agents once per frame after
// Update. The transform follows `nextPosition` raised by `baseOffset`
// (unless updatePosition is off) and turns towards the velocity at
// `angularSpeed` (unless updateRotation is off).
//
// Off-mesh links: on reaching one the agent leaves the crowd; with
// autoTraverseOffMeshLink it crosses at `speed` in a straight line (not while
// stopped), else it
// waits on the link until CompleteOffMeshLink puts it at the far end.
class NavMeshAgent : public Behaviour {
  ENGINE_OBJECT(NavMeshAgent, Behaviour)

 public:
  // Within this of the destination (or stoppingDistance, if larger) it stops.
  static constexpr float kArrivalTolerance = 0.05f;

  NavMeshAgent();
  std::uint32_t UsedHooks() const override { return FrameHooks::None; }
  void OnEnable() override;
  void OnDisable() override;

  // False (warning) when the agent or the destination is off the mesh.
  bool SetDestination(const Vector3& target);
  const Vector3& destination() const noexcept { return destination_; }
  void setDestination(const Vector3& target) { SetDestination(target); }
  void ResetPath();
  // A destination is set and not reached yet (also while its path is pending).
  bool hasPath() const;
  bool pathPending() const;
  NavMeshPathStatus pathStatus() const;
  // Corners from the agent to its destination (empty without a path).
  Ref<NavMeshPath> path() const;
  // The same into a path the caller keeps (no allocation once it has room).
  void GetPath(NavMeshPath& out) const;
  bool CalculatePath(const Vector3& target, NavMeshPath& out) const;
  // Infinity while the end of the path is beyond the corners looked at.
  float remainingDistance() const;
  Vector3 steeringTarget() const;

  bool isStopped() const noexcept { return isStopped_; }
  void setIsStopped(bool stopped);
  Vector3 velocity() const noexcept { return velocity_; }
  Vector3 desiredVelocity() const noexcept { return desiredVelocity_; }
  // Where the simulation has the agent (the transform may lag when updatePosition is off).
  Vector3 nextPosition() const noexcept { return nextPosition_; }

  // Moves along the surface by `offset`, sliding at the mesh's edges.
  void Move(const Vector3& offset);
  // Puts the agent on the mesh at the point nearest `position`; clears the path.
  bool Warp(const Vector3& position);
  bool Raycast(const Vector3& target, NavMeshHit& hit) const;

  float baseOffset() const noexcept { return baseOffset_; }
  void setBaseOffset(float offset) { baseOffset_ = offset; }
  float stoppingDistance() const noexcept { return stoppingDistance_; }
  void setStoppingDistance(float distance);
  float speed() const noexcept { return speed_; }
  void setSpeed(float speed);
  float angularSpeed() const noexcept { return angularSpeed_; }  // degrees per second
  void setAngularSpeed(float degreesPerSecond);
  float acceleration() const noexcept { return acceleration_; }
  void setAcceleration(float acceleration);
  float radius() const noexcept { return radius_; }
  void setRadius(float radius);
  float height() const noexcept { return height_; }
  void setHeight(float height);

  bool updatePosition() const noexcept { return updatePosition_; }
  void setUpdatePosition(bool update) { updatePosition_ = update; }
  bool updateRotation() const noexcept { return updateRotation_; }
  void setUpdateRotation(bool update) { updateRotation_ = update; }
  bool autoTraverseOffMeshLink() const noexcept { return autoTraverseOffMeshLink_; }
  void setAutoTraverseOffMeshLink(bool automatic) { autoTraverseOffMeshLink_ = automatic; }

  bool isOnNavMesh() const noexcept { return instanceId_ != 0; }
  bool isOnOffMeshLink() const noexcept { return onLink_; }
  OffMeshLinkData currentOffMeshLinkData() const;
  // Ends the link under way: the agent stands at its end and walks on.
  void CompleteOffMeshLink();

  // Used by NavMeshWorld.
  int instanceId() const noexcept { return instanceId_; }
  void Detach();
  void BeforeCrowdStep();
  void AfterCrowdStep(float deltaTime);

 private:
  NavMeshInstance* instance() const;
  const dtCrowdAgent* crowdAgent() const;
  Vector3 FeetPosition() const;
  bool TryAttach();
  bool JoinCrowd(NavMeshInstance& instance, const Vector3& localPoint);
  void LeaveCrowd();
  void PushParameters();
  bool RequestTarget();
  void StartLink(const Vector3& start, const Vector3& end);
  void AdvanceLink(float deltaTime);
  void CheckArrival();
  void WriteTransform(float deltaTime);

  Vector3 destination_;
  Vector3 nextPosition_;
  Vector3 velocity_;
  Vector3 desiredVelocity_;
  Vector3 linkStart_;
  Vector3 linkEnd_;
  float linkProgress_ = 0.0f;
  float baseOffset_ = 0.0f;
  float stoppingDistance_ = 0.0f;
  float speed_ = 3.5f;
  float angularSpeed_ = 120.0f;
  float acceleration_ = 8.0f;
  float radius_ = 0.5f;
  float height_ = 2.0f;
  int instanceId_ = 0;
  int crowdIndex_ = -1;
  bool hasDestination_ = false;
  bool isStopped_ = false;
  bool updatePosition_ = true;
  bool updateRotation_ = true;
  bool autoTraverseOffMeshLink_ = true;
  bool onLink_ = false;
  bool parametersDirty_ = true;
  bool warnedOffMesh_ = false;
};

}  // namespace engine
