#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/ISystem.h"
#include "engine/core/IntrusiveList.h"
#include "engine/core/Ref.h"
#include "engine/physics/Collider.h"
#include "engine/physics/TreeBalancer.h"

class btBroadphaseInterface;
class btCollisionConfiguration;
class btCollisionDispatcher;
class btCollisionWorld;
class btOverlappingPairCache;

namespace engine {

class Rigidbody;

// The one collision world behind the queries and trigger notices: Bullet's
// collision world (no dynamics) holding the colliders that are enabled and
// active. Poses are synced lazily, before a query and at the physics step:
// a collider whose transform (or an ancestor) changed, or whose shape was
// edited, waits on a dirty list, and a sync walks that list only, so its
// cost follows what moved rather than the size of the world.
//
// Trigger pairs: at each physics step (FramePhase::FixedPhysics) every
// trigger collider is tested against the world; a pair counts when at least
// one side is a trigger, at least one side has an attached Rigidbody or is a
// CharacterController, the two do not share that Rigidbody or object, and
// their layers do not ignore each other.
// Enter / Stay / Exit are queued there and delivered in FramePhase::FixedNotices.
class PhysicsWorld final : public ISystem {
 public:
  static PhysicsWorld& Instance();

  btCollisionWorld& world() noexcept { return *world_; }
  btBroadphaseInterface& broadphase() noexcept { return *broadphase_; }

  void Add(Collider& collider);
  void Remove(Collider& collider);
  const std::vector<Collider*>& colliders() const noexcept { return colliders_; }

  // Brings every collider on the dirty list up to date.
  void Sync();
  void QueueSync(Collider& collider) noexcept { dirty_.PushBack(collider.syncLink_); }
  // A collider in the world became a trigger (true) or stopped being one.
  void CountTrigger(bool added) noexcept { added ? ++triggers_ : --triggers_; }

  void QueueMove(Rigidbody& body);
  void ForgetBody(Rigidbody& body);
  // Every Rigidbody alive; the step lets the free ones fall.
  void AddBody(Rigidbody& body) { bodies_.push_back(&body); }
  void RemoveBody(Rigidbody& body);

  const Vector3& gravity() const noexcept { return gravity_; }
  void setGravity(const Vector3& gravity) noexcept { gravity_ = gravity; }

  void SetIgnoreLayerCollision(int layer1, int layer2, bool ignore);
  bool GetIgnoreLayerCollision(int layer1, int layer2) const;

  // One physics step: gravity on free bodies, pending kinematic moves, sync,
  // trigger pairs.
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

  void KeepTreeShallow(Collider& collider);
  bool PairCounts(const Collider& a, const Collider& b) const;
  void ApplyGravity(float dt);
  void FindTriggerPairs(Collider& trigger);
  void Touch(Collider& a, Collider& b);
  void Send(NoticeKind kind, Collider& self, Collider& other);

  std::unique_ptr<btCollisionConfiguration> configuration_;
  std::unique_ptr<btCollisionDispatcher> dispatcher_;
  std::unique_ptr<btOverlappingPairCache> pairCache_;
  std::unique_ptr<btBroadphaseInterface> broadphase_;
  std::unique_ptr<btCollisionWorld> world_;

  std::vector<Collider*> colliders_;
  IntrusiveList<Collider> dirty_;
  std::vector<Rigidbody*> movingBodies_;
  std::vector<Rigidbody*> bodies_;
  Vector3 gravity_{0.0f, -9.81f, 0.0f};
  std::unordered_map<std::uint64_t, Pair> pairs_;
  std::vector<Notice> notices_;
  std::vector<Notice> delivering_;
  std::vector<Behaviour*> receivers_;
  std::vector<Ref<Behaviour>> targets_;
  std::uint32_t ignoredLayers_[32] = {};
  std::uint64_t step_ = 0;
  TreeBalancer balancer_;
  // Triggers in the world: a step without any skips the walk over the colliders.
  std::size_t triggers_ = 0;
};

}  // namespace engine
