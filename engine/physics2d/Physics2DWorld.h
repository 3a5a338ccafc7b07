#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "engine/core/ISystem.h"
#include "engine/core/Ref.h"
#include "engine/physics2d/Collider2D.h"
#include "engine/physics2d/Collision2D.h"

namespace engine {

class Rigidbody2D;

// The 2D world behind Physics2D's queries and the 2D pair notices.
//
// Each physics step (FramePhase::FixedPhysics): pending body moves and
// velocities apply, shapes sync, and every overlapping (or touching) pair
// is found by a sweep over the world boxes. A pair counts when at least one
// side has an attached, simulated Rigidbody2D, the two do not share that
// body and their layers do not ignore each other. A pair with a trigger
// side raises trigger notices, any other pair collision notices. Enter /
// Stay / Exit are queued there and delivered in FramePhase::FixedNotices:
// first the pairs that ended, then the others, each in the order of the
// two instance ids, to the lower id's side first. A pair whose trigger flag
// changed while touching ends (Exit of the old kind) and begins again.
class Physics2DWorld final : public ISystem {
 public:
  static Physics2DWorld& Instance();

  void Add(Collider2D& collider);
  void Remove(Collider2D& collider);
  const std::vector<Collider2D*>& colliders() const noexcept { return colliders_; }
  // A collider in the world whose body (if any) is simulated.
  static bool Takes(const Collider2D& collider);

  void Sync();
  void MarkDirty() noexcept { forceSync_ = true; }
  void QueueMove(Rigidbody2D& body);
  void ForgetBody(Rigidbody2D& body);

  void SetIgnoreLayerCollision(int layer1, int layer2, bool ignore);
  bool GetIgnoreLayerCollision(int layer1, int layer2) const;

  void Step();
  void DeliverNotices();
  // Forgets pairs and queued notices (tests, shutdown).
  void ClearState();

  void Tick(FramePhase phase) override;

 private:
  Physics2DWorld();

  enum class Kind : std::uint8_t { Enter, Stay, Exit };
  struct Pair {
    Ref<Collider2D> a;
    Ref<Collider2D> b;
    Ref<Collision2D> forA;
    Ref<Collision2D> forB;
    std::uint64_t seenStep = 0;
    bool trigger = false;
  };
  struct Notice {
    Kind kind;
    bool trigger;
    Ref<Collider2D> a;
    Ref<Collider2D> b;
    Ref<Collision2D> forA;
    Ref<Collision2D> forB;
  };
  struct Found {
    std::uint64_t key;
    Collider2D* a;
    Collider2D* b;
    Vector2 normal;  // from b towards a
    float depth;
  };

  bool PairCounts(const Collider2D& a, const Collider2D& b) const;
  void FindPairs();
  void Touch(const Found& found, std::vector<Notice>& out);
  void Send(const Notice& notice, Collider2D& self, Collider2D& other, Collision2D* collision);

  std::vector<Collider2D*> colliders_;
  std::vector<Rigidbody2D*> movingBodies_;
  std::vector<Rigidbody2D*> stepping_;
  std::map<std::uint64_t, Pair> pairs_;
  std::vector<Found> found_;
  std::vector<Collider2D*> sweep_;
  std::vector<Notice> notices_;
  std::vector<Notice> pending_;
  std::vector<Notice> delivering_;
  std::vector<Ref<Behaviour>> targets_;
  std::vector<Behaviour*> receivers_;
  std::uint32_t ignoredLayers_[32] = {};
  std::uint64_t syncedStamp_ = 0;
  std::uint64_t step_ = 0;
  bool forceSync_ = false;
};

}  // namespace engine
