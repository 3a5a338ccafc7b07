#pragma once

#include <deque>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/math/Vector3.h"

namespace Velmora::Util {

// Keeps a character's route over the navigation mesh: points still to visit,
// or a transform to follow. It asks the mesh for routes (at most once per
// fRefreshInterval), consumes them as the character moves, and shows a
// marker at the route's end. The character's movement drives it each frame.
class SimplePathfinder : public engine::Behaviour {
  ENGINE_OBJECT(SimplePathfinder, engine::Behaviour)

 public:
  // Distance below which a route point counts as reached and a sampled mesh
  // point as already reached.
  static inline float fTolerance = 0.01f;

  SimplePathfinder() = default;
  std::uint32_t UsedHooks() const override { return engine::FrameHooks::None; }
  void OnDestroy() override;

  bool isActive() const noexcept { return _isActive; }
  void setIsActive(bool active) noexcept { _isActive = active; }
  void setHoldRefresh(bool hold) noexcept { bHoldRefresh = hold; }
  bool bKeepFollowing() const;
  bool hasPath() const;

  void SetNewPath(const std::vector<engine::Vector3>& vPos);
  // Appends the points, restarts the refresh clock and activates the route.
  void addPath(const std::vector<engine::Vector3>& vPos);
  // Does not change isActive.
  void Follow(engine::Transform* target);
  void Reset();

  // NextPosition minus nowPosition, flat when bIgnoreYAxis.
  engine::Vector3 GetTransition(const engine::Vector3& nowPosition, float fSpeed);
  // Where the character gets this frame with fSpeed units of way; reached points leave the route.
  engine::Vector3 NextPosition(const engine::Vector3& nowPosition, float fSpeed);
  // The last route point, else the followed target's position, else zero.
  engine::Vector3 LastPosition() const;
  // Largest finite float without a followed target.
  float DistatanceToTarget(const engine::Vector3& nowPosition) const;
  // Way left along the route; largest finite float when it is empty.
  float fRemainLength(const engine::Vector3& nowPosition) const;
  void UpdateLastPathTime();
  bool isTimeToUpdate() const;
  bool isInKeepRange(const engine::Vector3& nowPosition) const;

  // Asks for a new route when one is due; true when it tried.
  bool TryToRefresh(const engine::Vector3& nowPosition, bool bDropOldPath);
  void UpdateNavmesh();
  // Takes a route to where the main camera's ray through the mouse meets the mesh.
  bool ClickToMoveWithNavMesh(const engine::Vector3& nowPosition);
  // The route choice of a click, over destinations in hit order: the first
  // route shorter than 1 at once, else the first one longer than 0.125.
  bool TakeClickedRoute(const engine::Vector3& start, const std::vector<engine::Vector3>& candidates);
  void CreateAnchorInstance();
  void ClearAnchorInstance();

  static bool ClosestPoisitionOnNavMesh(const engine::Vector3& nowPosition, engine::Vector3& closestPosition,
                                        float fRange);
  // `transform` is not used.
  static bool CalcPathWithNavMesh(engine::Transform* transform, const engine::Vector3& nowPosition,
                                  const engine::Vector3& destPosition, std::vector<engine::Vector3>& vOut,
                                  float& fTotalDistance);
  // Whether a character moving vHorizontal this frame jumps: over obstacles
  // that are not characters, and over a gap just ahead.
  static bool JumpCheck(engine::Transform* characterTransform, const engine::Vector3& vFeet,
                        const engine::Vector3& vHorizontal, float fSetpOffset, const engine::Vector3& vCapsuleCenter,
                        float vCapsuleHeight, float vCapsuleRadius);

  bool _isActive = false;
  bool bIgnoreYAxis = true;
  engine::Ref<engine::Transform> followTransform;
  float fKeepRangeFromTarget = 1.0f;
  bool bClearFollowTransform = false;
  engine::Ref<engine::GameObject> AnchorInstance;
  engine::Ref<engine::GameObject> AnchorTemplate;
  std::deque<engine::Vector3> vRoutes;
  bool bSelfUpdateNavMesh = false;
  bool bHoldRefresh = false;
  engine::Vector3 _cachedPosition{0, 0, 0};
  float fRefreshInterval = 1.0f;  // seconds
  float fLastRefreshTime = 0.0f;

 private:
  engine::Transform* followed() const;
  engine::Vector3 Flat(engine::Vector3 v) const;
  // One step towards the first route point; spends from `remaining`.
  engine::Vector3 AdvanceOnce(const engine::Vector3& now, float& remaining);
};

}  // namespace Velmora::Util
