#include "engine/physics/PhysicsWorld.h"

#include <algorithm>

#include <btBulletCollisionCommon.h>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/BulletConvert.h"
#include "engine/physics/BulletQueries.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Rigidbody.h"

namespace engine {
namespace {

std::uint64_t PairKey(const Collider& a, const Collider& b) {
  auto first = static_cast<std::uint32_t>(a.GetInstanceID());
  auto second = static_cast<std::uint32_t>(b.GetInstanceID());
  if (first > second) std::swap(first, second);
  return (std::uint64_t{first} << 32) | second;
}

// Every proxy sits in the broadphase's dynamic tree: nothing here runs the
// broadphase's own pass that moves resting leaves to its second tree.
btDbvtNode* LeafOf(const Collider& collider) {
  return static_cast<btDbvtProxy*>(collider.collisionObject()->getBroadphaseHandle())->leaf;
}

// The volumes above a leaf that grew grow with it, up to the first that
// already held it.
void RefitAbove(btDbvtNode* leaf) {
  for (btDbvtNode* node = leaf->parent; node != nullptr; node = node->parent) {
    const btDbvtVolume before = node->volume;
    Merge(node->childs[0]->volume, node->childs[1]->volume, node->volume);
    if (!NotEqual(before, node->volume)) break;
  }
}

// Every leaf, new or re-inserted, gets Bullet's margin once more. With the
// margin alone a move as long as it (a bob there and back) left the box by
// rounding, and each exit is a removal and a re-insertion through a
// cache-cold tree; moving objects mostly keep moving or swing back. Queries
// decide on the exact boxes, so answers do not change.
void GiveLeafRoom(btDbvtNode* leaf) {
  leaf->volume.Expand(btVector3(gDbvtMargin, gDbvtMargin, gDbvtMargin));
  RefitAbove(leaf);
}

// Bullet inserts a new leaf with the shape's exact box, while every later
// sync pads the box by the contact threshold and, once the box leaves its
// leaf, re-inserts the leaf with a margin around it: the first small move
// of each tile cost a walk through the tree, the one cache miss after
// another on a large map. A new leaf takes that padding and margin at once,
// in the order a sync applies them, so small moves stay inside it from the
// start.
void WidenNewLeaf(btDbvtNode* leaf) {
  leaf->volume.Expand(btVector3(gContactBreakingThreshold, gContactBreakingThreshold, gContactBreakingThreshold));
  leaf->volume.Expand(btVector3(gDbvtMargin, gDbvtMargin, gDbvtMargin));
  GiveLeafRoom(leaf);
}

// Bullet's update of a box still inside its leaf only stores the box, padded
// by the contact threshold, on the proxy; it also moves the proxy to the
// front of a list that only its pair pass reads (never run here), touching
// two cache-cold neighbours for every moved collider. Done here in place.
bool StoreInsideLeaf(const Collider& collider) {
  const btVector3 pad(gContactBreakingThreshold, gContactBreakingThreshold, gContactBreakingThreshold);
  const btVector3 low = ToBullet(collider.worldMin()) - pad;
  const btVector3 high = ToBullet(collider.worldMax()) + pad;
  auto* proxy = static_cast<btDbvtProxy*>(collider.collisionObject()->getBroadphaseHandle());
  if (!proxy->leaf->volume.Contain(btDbvtVolume::FromMM(low, high))) return false;
  proxy->m_aabbMin = low;
  proxy->m_aabbMax = high;
  return true;
}

// Levels above a moved leaf's old place its re-insertion starts from.
constexpr int kReinsertLookahead = 4;

}  // namespace

PhysicsWorld& PhysicsWorld::Instance() {
  // Never destroyed: colliders may outlive static destruction order.
  static PhysicsWorld* world = new PhysicsWorld();
  return *world;
}

PhysicsWorld::PhysicsWorld()
    : configuration_(std::make_unique<btDefaultCollisionConfiguration>()),
      dispatcher_(std::make_unique<btCollisionDispatcher>(configuration_.get())),
      // No pair cache: nothing here runs the broadphase's own pair finding,
      // and 10,000 touching tiles would fill one for nothing.
      pairCache_(std::make_unique<btNullPairCache>()),
      broadphase_(std::make_unique<btDbvtBroadphase>(pairCache_.get())),
      world_(std::make_unique<btCollisionWorld>(dispatcher_.get(), broadphase_.get(), configuration_.get())) {
  // Nor its pair search on every added or moved leaf, whose pairs would go
  // to the null cache.
  static_cast<btDbvtBroadphase&>(*broadphase_).m_deferedcollide = true;
  // A leaf that moved out of its box goes back in from a few levels above its
  // old place instead of from the root: moves are mostly small, and a walk
  // down a tree of 160,000 leaves missed the cache at every level.
  static_cast<btDbvtBroadphase&>(*broadphase_).m_sets[0].m_lkhd = kReinsertLookahead;
  Runtime::AddSystem(this, FramePhase::FixedPhysics);
  Runtime::AddSystem(this, FramePhase::FixedNotices);
}

void PhysicsWorld::Add(Collider& collider) {
  if (collider.inWorld()) return;
  collider.Listen(collider.transform());
  collider.SyncToWorld();
  collider.worldIndex_ = static_cast<int>(colliders_.size());
  colliders_.push_back(&collider);
  world_->addCollisionObject(collider.collisionObject());
  WidenNewLeaf(LeafOf(collider));
  KeepTreeShallow(collider);
  if (collider.isTrigger()) CountTrigger(true);
}

void PhysicsWorld::Remove(Collider& collider) {
  if (!collider.inWorld()) return;
  if (collider.isTrigger()) CountTrigger(false);
  world_->removeCollisionObject(collider.collisionObject());
  const auto index = static_cast<std::size_t>(collider.worldIndex_);
  colliders_[index] = colliders_.back();
  colliders_[index]->worldIndex_ = static_cast<int>(index);
  colliders_.pop_back();
  collider.worldIndex_ = -1;
  collider.syncLink_.Unlink();
  collider.StopListening();
}

void PhysicsWorld::Sync() {
  while (Collider* collider = dirty_.PopFront()) {
    collider->SyncToWorld();
    if (StoreInsideLeaf(*collider)) continue;
    const btDbvtNode* leaf = LeafOf(*collider);
    const btVector3 before = leaf->volume.Mins();
    world_->updateSingleAabb(collider->collisionObject());
    // The leaf's box changes only when the leaf left it and was re-inserted
    // (small moves stay inside the margin Bullet adds).
    if (leaf->volume.Mins() == before) continue;
    GiveLeafRoom(LeafOf(*collider));
    KeepTreeShallow(*collider);
  }
}

void PhysicsWorld::KeepTreeShallow(Collider& collider) {
  balancer_.AfterInsert(static_cast<btDbvtBroadphase&>(*broadphase_).m_sets[0], LeafOf(collider));
}

void PhysicsWorld::QueueMove(Rigidbody& body) {
  if (std::find(movingBodies_.begin(), movingBodies_.end(), &body) == movingBodies_.end())
    movingBodies_.push_back(&body);
}

void PhysicsWorld::ForgetBody(Rigidbody& body) { std::erase(movingBodies_, &body); }

void PhysicsWorld::RemoveBody(Rigidbody& body) {
  ForgetBody(body);
  std::erase(bodies_, &body);
}

void PhysicsWorld::ApplyGravity(float dt) {
  for (Rigidbody* body : bodies_) {
    const GameObject* object = body->gameObject();
    if (body->isKinematic() || !body->useGravity() || object == nullptr || !object->activeInHierarchy()) continue;
    body->Fall(gravity_, dt);
  }
}

void PhysicsWorld::SetIgnoreLayerCollision(int layer1, int layer2, bool ignore) {
  if (layer1 < 0 || layer1 > 31 || layer2 < 0 || layer2 > 31) return;
  const std::uint32_t bit1 = 1u << layer1;
  const std::uint32_t bit2 = 1u << layer2;
  if (ignore) {
    ignoredLayers_[layer1] |= bit2;
    ignoredLayers_[layer2] |= bit1;
  } else {
    ignoredLayers_[layer1] &= ~bit2;
    ignoredLayers_[layer2] &= ~bit1;
  }
}

bool PhysicsWorld::GetIgnoreLayerCollision(int layer1, int layer2) const {
  if (layer1 < 0 || layer1 > 31 || layer2 < 0 || layer2 > 31) return false;
  return (ignoredLayers_[layer1] & (1u << layer2)) != 0;
}

bool PhysicsWorld::PairCounts(const Collider& a, const Collider& b) const {
  if (&a == &b || !a.inWorld() || !b.inWorld()) return false;
  if (!a.isTrigger() && !b.isTrigger()) return false;
  const Rigidbody* bodyA = a.attachedRigidbody();
  const Rigidbody* bodyB = b.attachedRigidbody();
  // A controller moves like a body of its own.
  const bool controllerA = a.Is<CharacterController>();
  const bool controllerB = b.Is<CharacterController>();
  if (bodyA == nullptr && bodyB == nullptr && !controllerA && !controllerB) return false;
  if (bodyA == bodyB && bodyA != nullptr) return false;  // parts of one body do not trigger each other
  if (a.gameObject() == b.gameObject()) return false;
  return !GetIgnoreLayerCollision(a.gameObject()->layer(), b.gameObject()->layer());
}

void PhysicsWorld::Step() {
  ++step_;
  ApplyGravity(Time::fixedDeltaTime());
  std::vector<Rigidbody*> moving;
  moving.swap(movingBodies_);
  for (Rigidbody* body : moving) body->ApplyPendingMove();
  moving.clear();
  if (movingBodies_.empty()) movingBodies_.swap(moving);  // keep the capacity

  Sync();
  for (std::size_t i = 0; triggers_ > 0 && i < colliders_.size(); ++i) {
    if (colliders_[i]->isTrigger()) FindTriggerPairs(*colliders_[i]);
  }
  for (auto it = pairs_.begin(); it != pairs_.end();) {
    if (it->second.seenStep == step_) {
      ++it;
      continue;
    }
    notices_.push_back({NoticeKind::Exit, it->second.a, it->second.b});
    it = pairs_.erase(it);
  }
}

void PhysicsWorld::FindTriggerPairs(Collider& trigger) {
  static thread_local std::vector<Collider*> found;
  found.clear();
  BulletQueries::Touching(*trigger.collisionObject(), nullptr, found);
  for (Collider* other : found) {
    // A pair of two triggers is met from both sides; Touch keeps it once.
    if (PairCounts(trigger, *other)) Touch(trigger, *other);
  }
}

void PhysicsWorld::Touch(Collider& a, Collider& b) {
  const std::uint64_t key = PairKey(a, b);
  auto [it, inserted] = pairs_.try_emplace(key);
  Pair& pair = it->second;
  if (inserted) {
    pair.a = Ref<Collider>(&a);
    pair.b = Ref<Collider>(&b);
    notices_.push_back({NoticeKind::Enter, pair.a, pair.b});
  } else if (pair.seenStep != step_) {
    notices_.push_back({NoticeKind::Stay, pair.a, pair.b});
  }
  pair.seenStep = step_;
}

void PhysicsWorld::DeliverNotices() {
  delivering_.swap(notices_);
  for (Notice& notice : delivering_) {
    Send(notice.kind, *notice.self, *notice.other);
    Send(notice.kind, *notice.other, *notice.self);
  }
  delivering_.clear();
}

void PhysicsWorld::Send(NoticeKind kind, Collider& self, Collider& other) {
  GameObject* object = self.gameObject();
  if (!self.IsAlive() || object == nullptr) return;
  // Behaviours on the collider's object, and on its body's object when the
  // body sits higher up (a body hears about all of its colliders).
  receivers_.clear();
  object->GetComponents(receivers_);
  Rigidbody* body = self.attachedRigidbody();
  if (body != nullptr && body->gameObject() != object) body->gameObject()->GetComponents(receivers_);
  // Held by reference while the handlers run (they may destroy each other);
  // the buffer is swapped out so a nested delivery gets its own.
  std::vector<Ref<Behaviour>> targets;
  targets.swap(targets_);
  targets.assign(receivers_.begin(), receivers_.end());
  for (const Ref<Behaviour>& target : targets) {
    if (!target->IsAlive() || target->Is<Collider>()) continue;
    switch (kind) {
      case NoticeKind::Enter: target->OnTriggerEnter(&other); break;
      case NoticeKind::Stay: target->OnTriggerStay(&other); break;
      case NoticeKind::Exit: target->OnTriggerExit(&other); break;
    }
  }
  targets.clear();
  targets_.swap(targets);
}

void PhysicsWorld::ClearTriggerState() {
  pairs_.clear();
  notices_.clear();
}

void PhysicsWorld::Tick(FramePhase phase) {
  if (phase == FramePhase::FixedPhysics) {
    Step();
  } else if (phase == FramePhase::FixedNotices) {
    DeliverNotices();
  }
}

}  // namespace engine
