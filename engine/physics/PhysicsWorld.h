#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/ISystem.h"
#include "engine/core/Ref.h"
#include "engine/physics/Collider.h"

class btBroadphaseInterface;
class btCollisionConfiguration;
class btCollisionDispatcher;
class btCollisionWorld;
class btOverlappingPairCache;

namespace engine {

class Rigidbody;

// The one collision world behind the queries and trigger notices: Bullet's
// collision world (no dynamics) holding the colliders that are enabled and
// active. Poses are synced lazily: before a query, only when some transform
// changed since the last sync (Transform::latestChangeStamp), and then only
// the colliders whose transform chain carries a newer stamp.
//
// Trigger pairs: at each physics step (FramePhase::FixedPhysics) every
// trigger collider is tested against the world; a pair counts when at least
// one side is a trigger, at least one side has an attached Rigidbody, the two
// do not share that Rigidbody and their layers do not ignore each other.
// Enter / Stay / Exit are queued there and delivered in FramePhase::FixedNotices.
class PhysicsWorld final : public ISystem {
 public:
  static PhysicsWorld& Instance();

  btCollisionWorld& world() noexcept { return *world_; }
  btBroadphaseInterface& broadphase() noexcept { return *broadphase_; }

  void Add(Collider& collider);
  void Remove(Collider& collider);
  const std::vector<Collider*>& colliders() const noexcept { return colliders_; }

  // Brings every collider whose transform changed up to date.
  void Sync();
  void MarkColliderDirty() noexcept { forceSync_ = true; }

  void QueueMove(Rigidbody& body);
  void ForgetBody(Rigidbody& body);

  void SetIgnoreLayerCollision(int layer1, int layer2, bool ignore);
  bool GetIgnoreLayerCollision(int layer1, int layer2) const;

  // One physics step: pending kinematic moves, sync, trigger pairs.
  void Step();
  // Delivers the notices queued by the last step.
  void DeliverNotices();
  // Forgets trigger pairs and queued notices (tests, shutdown).
  void ClearTriggerState();

  void Tick(FramePhase phase) override;

 private:
  PhysicsWorld();

  enum class NoticeKind : std::uint8_t { Enter, Stay, Exit };
  struct Pair {
    Ref<Collider> a;
    Ref<Collider> b;
    std::uint64_t seenStep = 0;
  };
  struct Notice {
    NoticeKind kind;
    Ref<Collider> self;
    Ref<Collider> other;
  };

  bool PairCounts(const Collider& a, const Collider& b) const;
  void FindTriggerPairs(Collider& trigger);
  void Touch(Collider& a, Collider& b);
  void Send(NoticeKind kind, Collider& self, Collider& other);

  std::unique_ptr<btCollisionConfiguration> configuration_;
  std::unique_ptr<btCollisionDispatcher> dispatcher_;
  std::unique_ptr<btOverlappingPairCache> pairCache_;
  std::unique_ptr<btBroadphaseInterface> broadphase_;
  std::unique_ptr<btCollisionWorld> world_;

  std::vector<Collider*> colliders_;
  std::vector<Rigidbody*> movingBodies_;
  std::unordered_map<std::uint64_t, Pair> pairs_;
  std::vector<Notice> notices_;
  std::vector<Notice> delivering_;
  std::vector<Behaviour*> receivers_;
  std::vector<Ref<Behaviour>> targets_;
  std::uint32_t ignoredLayers_[32] = {};
  std::uint64_t syncedStamp_ = 0;
  std::uint64_t step_ = 0;
  std::size_t addedSinceOptimize_ = 0;
  bool forceSync_ = false;
};

}  // namespace engine
