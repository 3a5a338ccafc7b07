/*
 * Tracks the colliders in the 2D world and turns their overlaps into Enter, Stay and Exit calls on
 * behaviours. Step moves queued bodies, refreshes shapes, lists touching pairs with FindPairs and
 * compares them with the remembered pairs_ in Touch; DeliverNotices later hands the queued results
 * to Send. The counter step_ links these stages: a remembered pair without the current number has
 * ended. Pairs and notices hold Refs, but the collider and body lists hold raw pointers, so
 * entries must leave through Remove and ForgetBody before their objects are freed.
 */
#include "engine/physics2d/Physics2DWorld.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics2d/Rigidbody2D.h"

namespace engine {
namespace {

// Gives the same key for either argument order by putting the smaller id in the upper 32 bits: ids
// 7 and 3 give (3 << 32) | 7 both ways. Sorting by key therefore sorts by the smaller id, then the
// larger.
std::uint64_t PairKey(const Collider2D& a, const Collider2D& b) {
  auto first = static_cast<std::uint32_t>(a.GetInstanceID());
  auto second = static_cast<std::uint32_t>(b.GetInstanceID());
  if (first > second) std::swap(first, second);
  return (std::uint64_t{first} << 32) | second;
}

}  // namespace

Physics2DWorld& Physics2DWorld::Instance() {
  // Never destroyed: colliders may outlive static destruction order.
  static Physics2DWorld* world = new Physics2DWorld();
  return *world;
}

// Registers one object for two phases; Tick tells them apart. This happens on the first call of
// Instance().
Physics2DWorld::Physics2DWorld() {
  Runtime::AddSystem(this, FramePhase::FixedPhysics);
  Runtime::AddSystem(this, FramePhase::FixedNotices);
}

// Adding a collider twice has no effect. The shape is synced at once, so it is current before the
// next Sync, and the slot is recorded so that Remove needs no search.
void Physics2DWorld::Add(Collider2D& collider) {
  if (collider.inWorld()) return;
  collider.SyncShape();
  collider.worldIndex_ = static_cast<int>(colliders_.size());
  colliders_.push_back(&collider);
}

// Fills the gap with the last entry: removing slot 1 of 5 moves slot 4 into slot 1. The cost is
// constant, but the list does not keep the order of insertion.
void Physics2DWorld::Remove(Collider2D& collider) {
  if (!collider.inWorld()) return;
  const auto index = static_cast<std::size_t>(collider.worldIndex_);
  colliders_[index] = colliders_.back();
  colliders_[index]->worldIndex_ = static_cast<int>(index);
  colliders_.pop_back();
  // Must come after the index update above, which writes to this same collider when it is the last
  // entry.
  collider.worldIndex_ = -1;
}

bool Physics2DWorld::Takes(const Collider2D& collider) {
  if (!collider.inWorld()) return false;
  const Rigidbody2D* body = collider.attachedRigidbody();
  return body == nullptr || body->simulated();
}

// Does nothing while no transform has changed since the last sync, unless MarkDirty asked for one.
// That flag covers changes that do not go through a transform, such as Rigidbody2D::setSimulated.
void Physics2DWorld::Sync() {
  const std::uint64_t latest = Transform::latestChangeStamp();
  if (latest == syncedStamp_ && !forceSync_) return;
  for (Collider2D* c : colliders_)
    if (c->needsSync()) c->SyncShape();
  syncedStamp_ = latest;
  forceSync_ = false;
}

// Holds a body at most once, since a second entry would add its velocity twice in one step.
void Physics2DWorld::QueueMove(Rigidbody2D& body) {
  if (std::find(movingBodies_.begin(), movingBodies_.end(), &body) == movingBodies_.end())
    movingBodies_.push_back(&body);
}

void Physics2DWorld::ForgetBody(Rigidbody2D& body) {
  std::erase(movingBodies_, &body);
  std::erase(stepping_, &body);
}

void Physics2DWorld::SetIgnoreLayerCollision(int layer1, int layer2, bool ignore) {
  // Layers outside 0 to 31 are dropped, because they would overrun both the array and the 32-bit
  // shift.
  if (layer1 < 0 || layer1 > 31 || layer2 < 0 || layer2 > 31) return;
  if (ignore) {
    // Both rows are written so that a lookup works in either order: ignoring layers 3 and 5 sets
    // bit 5 in row 3 and bit 3 in row 5.
    ignoredLayers_[layer1] |= 1u << layer2;
    ignoredLayers_[layer2] |= 1u << layer1;
  } else {
    ignoredLayers_[layer1] &= ~(1u << layer2);
    ignoredLayers_[layer2] &= ~(1u << layer1);
  }
}

bool Physics2DWorld::GetIgnoreLayerCollision(int layer1, int layer2) const {
  if (layer1 < 0 || layer1 > 31 || layer2 < 0 || layer2 > 31) return false;
  return (ignoredLayers_[layer1] & (1u << layer2)) != 0;
}

bool Physics2DWorld::PairCounts(const Collider2D& a, const Collider2D& b) const {
  const Rigidbody2D* bodyA = a.attachedRigidbody();
  const Rigidbody2D* bodyB = b.attachedRigidbody();
  if (bodyA == nullptr && bodyB == nullptr) return false;
  if (bodyA == bodyB) return false;  // parts of one body do not meet each other
  // Uses the layers of the colliders' own objects, not that of the body's object.
  return !GetIgnoreLayerCollision(a.gameObject()->layer(), b.gameObject()->layer());
}

void Physics2DWorld::Step() {
  ++step_;
  // Swapping leaves movingBodies_ empty, so bodies queued from here on form the list for the next
  // step while this one is walked.
  stepping_.swap(movingBodies_);
  const float dt = Time::fixedDeltaTime();
  for (Rigidbody2D* body : stepping_) body->Step(dt);
  for (Rigidbody2D* body : stepping_)
    if (body->IsAlive() && body->moving()) QueueMove(*body);  // keeps moving by its velocity
  stepping_.clear();

  // Has to follow the moves, so that pairs are found at the new positions.
  Sync();
  FindPairs();
  pending_.clear();
  // Enter and Stay wait in pending_ while the loop below writes Exit straight to notices_, which
  // puts ended pairs first.
  for (const Found& f : found_) Touch(f, pending_);
  for (auto it = pairs_.begin(); it != pairs_.end();) {
    if (it->second.seenStep == step_) {
      ++it;
      continue;
    }
    const Pair& p = it->second;
    notices_.push_back({Kind::Exit, p.trigger, p.a, p.b, p.forA, p.forB});
    it = pairs_.erase(it);
  }
  for (Notice& n : pending_) notices_.push_back(std::move(n));
  pending_.clear();
}

void Physics2DWorld::FindPairs() {
  found_.clear();
  sweep_.clear();
  for (Collider2D* c : colliders_)
    if (Takes(*c)) sweep_.push_back(c);
  std::sort(sweep_.begin(), sweep_.end(),
            [](const Collider2D* a, const Collider2D* b) { return a->worldShape().min.x < b->worldShape().min.x; });
  for (std::size_t i = 0; i < sweep_.size(); ++i) {
    Collider2D* a = sweep_[i];
    for (std::size_t j = i + 1; j < sweep_.size() && sweep_[j]->worldShape().min.x <= a->worldShape().max.x; ++j) {
      Collider2D* b = sweep_[j];
      if (!PairCounts(*a, *b)) continue;
      // Fixing the sides by id keeps the normal's direction and the delivery order independent of
      // where the colliders lie.
      Collider2D* low = a->GetInstanceID() < b->GetInstanceID() ? a : b;
      Collider2D* high = low == a ? b : a;
      Vector2 normal;
      float depth = 0;
      if (!Shape2D::Overlap(low->worldShape(), high->worldShape(), &normal, &depth)) continue;
      found_.push_back({PairKey(*low, *high), low, high, normal, depth});
    }
  }
  std::sort(found_.begin(), found_.end(), [](const Found& x, const Found& y) { return x.key < y.key; });
}

void Physics2DWorld::Touch(const Found& f, std::vector<Notice>& out) {
  const bool trigger = f.a->isTrigger() || f.b->isTrigger();
  auto [it, inserted] = pairs_.try_emplace(f.key);
  Pair& pair = it->second;
  // A changed trigger flag ends the pair with its old kind and data, then resets it so that the
  // code below treats it as new.
  if (!inserted && pair.trigger != trigger) {
    out.push_back({Kind::Exit, pair.trigger, pair.a, pair.b, pair.forA, pair.forB});
    pair = Pair{};
    inserted = true;
  }
  if (inserted) {
    pair.a = Ref<Collider2D>(f.a);
    pair.b = Ref<Collider2D>(f.b);
    pair.trigger = trigger;
    if (!trigger) {
      // Made once per contact and refilled on each later step, so a handler that keeps its
      // Collision2D sees the values change.
      pair.forA = Ref<Collision2D>(new Collision2D());
      pair.forB = Ref<Collision2D>(new Collision2D());
    }
  }
  if (!trigger) {
    const Shape2D& sa = f.a->worldShape();
    const Shape2D& sb = f.b->worldShape();
    // The contact point is the middle of the area shared by the two world boxes: x ranges 0 to 2
    // and 1 to 4 give 1.5. For round or turned shapes this is an approximation.
    const Vector2 low = Vector2::Max(sa.min, sb.min);
    const Vector2 high = Vector2::Min(sa.max, sb.max);
    const Vector2 point((low.x + high.x) * 0.5f, (low.y + high.y) * 0.5f);
    pair.forA->Set(f.a, f.b, point, f.normal, -f.depth);
    pair.forB->Set(f.b, f.a, point, Vector2(-f.normal.x, -f.normal.y), -f.depth);
  }
  if (inserted || pair.seenStep != step_)
    out.push_back({inserted ? Kind::Enter : Kind::Stay, trigger, pair.a, pair.b, pair.forA, pair.forB});
  pair.seenStep = step_;
}

void Physics2DWorld::DeliverNotices() {
  // Handlers may move things, but notices raised now wait for the next step.
  std::vector<Notice> delivering;
  // The first swap picks up the spare buffer and the second trades it for the queue, leaving
  // notices_ empty for anything raised by handlers.
  delivering.swap(delivering_);
  delivering.swap(notices_);
  for (const Notice& n : delivering) {
    Send(n, *n.a, *n.b, n.forA.get());
    Send(n, *n.b, *n.a, n.forB.get());
  }
  delivering.clear();
  delivering_.swap(delivering);  // keep the capacity
}

void Physics2DWorld::Send(const Notice& notice, Collider2D& self, Collider2D& other, Collision2D* collision) {
  GameObject* object = self.gameObject();
  if (!self.IsAlive() || object == nullptr) return;
  // Behaviours on the collider's object, and on its body's object when the
  // body sits higher up (a body hears about all of its colliders).
  receivers_.clear();
  object->GetComponents(receivers_);
  Rigidbody2D* body = self.attachedRigidbody();
  if (body != nullptr && body->gameObject() != object) body->gameObject()->GetComponents(receivers_);
  // Held while the handlers run (they may destroy each other); the buffer is
  // swapped out so a nested delivery gets its own.
  std::vector<Ref<Behaviour>> targets;
  targets.swap(targets_);
  targets.assign(receivers_.begin(), receivers_.end());
  for (const Ref<Behaviour>& target : targets) {
    // Checked right before each call, since an earlier handler may have destroyed this target.
    // Colliders are skipped as receivers.
    if (!target->IsAlive() || target->Is<Collider2D>()) continue;
    if (notice.trigger) {
      switch (notice.kind) {
        case Kind::Enter: target->OnTriggerEnter2D(&other); break;
        case Kind::Stay: target->OnTriggerStay2D(&other); break;
        case Kind::Exit: target->OnTriggerExit2D(&other); break;
      }
    } else {
      switch (notice.kind) {
        case Kind::Enter: target->OnCollisionEnter2D(collision); break;
        case Kind::Stay: target->OnCollisionStay2D(collision); break;
        case Kind::Exit: target->OnCollisionExit2D(collision); break;
      }
    }
  }
  targets.clear();
  targets_.swap(targets);
}

// Sends no Exit. Colliders and ignored layers stay, so pairs still touching at the next step raise
// Enter again.
void Physics2DWorld::ClearState() {
  pairs_.clear();
  notices_.clear();
  pending_.clear();
  movingBodies_.clear();
}

void Physics2DWorld::Tick(FramePhase phase) {
  if (phase == FramePhase::FixedPhysics) {
    Step();
  } else if (phase == FramePhase::FixedNotices) {
    DeliverNotices();
  }
}

}  // namespace engine
