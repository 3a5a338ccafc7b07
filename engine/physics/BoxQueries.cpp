/*
 * Answers box overlap, check and sweep queries against the colliders of the physics world. A query
 * walks the broadphase for candidates, filters them and then runs an exact test on each.
 * Axis-aligned box colliders are tested with interval arithmetic on their world bounds; the others
 * go to BulletQueries through a QueryBox built on first need. Results are appended in walk order,
 * without clearing or sorting the caller's list.
 */
#include "engine/physics/BoxQueries.h"

#include <cmath>
#include <optional>
#include <vector>

#include <btBulletCollisionCommon.h>

#include "engine/physics/BulletConvert.h"
#include "engine/physics/BulletQueries.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {
namespace {

// Bounds are inclusive, so boxes sharing just a face touch: [0, 1] and [1, 2] pass because 0 <= 2
// and 1 >= 1. A sweep that starts flush against a collider therefore counts as a start overlap.
bool BoxesTouch(const Vector3& lowA, const Vector3& highA, const Vector3& lowB, const Vector3& highB) {
  return lowA.x <= highB.x && highA.x >= lowB.x && lowA.y <= highB.y && highA.y >= lowB.y &&
         lowA.z <= highB.z && highA.z >= lowB.z;
}

// Both conditions matter: a sphere or a tilted box leaves empty corners inside its world bounds,
// and an interval test would report those as hits.
bool UsesIntervals(const Collider& collider) {
  return collider.shapeKind() == Collider::Shape::Box && collider.axisAligned();
}

// The query box as a Bullet object, made only when a collider needs Bullet's test.
class QueryBox {
 public:
  QueryBox(const Vector3& center, const Vector3& halfExtents)
      : pose_(btQuaternion::getIdentity(), ToBullet(center)), halfExtents_(ToBullet(halfExtents)) {}

  // The first call builds the shape and the object, and later calls return the same one. The
  // object holds a raw pointer to shape_, so a QueryBox must not be copied or moved once built.
  btCollisionObject& object() {
    if (!object_) {
      shape_.emplace(halfExtents_);
      shape_->setMargin(0);
      object_.emplace();
      object_->setCollisionShape(&*shape_);
      object_->setWorldTransform(pose_);
    }
    return *object_;
  }
  const btConvexShape& shape() {
    // Called for its side effect: shape_ is empty until object() has run.
    object();
    return *shape_;
  }
  const btTransform& pose() const { return pose_; }

 private:
  btTransform pose_;
  btVector3 halfExtents_;
  std::optional<btBoxShape> shape_;
  std::optional<btCollisionObject> object_;
};

// Calls visit(node) for every leaf whose box touches [low, high], walking
// both trees of the broadphase directly: Bullet's own box walk allocates its
// node stack on every call, which dominated the cost of the tile kit's many
// small queries. Leaves come in the trees' fixed depth-first order.
template <class Visit>
void VisitLeavesTouching(const btVector3& low, const btVector3& high, Visit&& visit) {
  // The cast is unchecked and needs the world's broadphase to be a btDbvtBroadphase.
  auto& broadphase = static_cast<btDbvtBroadphase&>(PhysicsWorld::Instance().broadphase());
  const btDbvtVolume volume = btDbvtVolume::FromMM(low, high);
  constexpr int kInline = 128;  // deeper than any tree of a million leaves that stays balanced
  const btDbvtNode* inlineStack[kInline];
  std::vector<const btDbvtNode*> overflow;  // only for badly unbalanced trees
  for (const btDbvt& tree : broadphase.m_sets) {
    if (tree.m_root == nullptr) continue;
    int depth = 0;
    inlineStack[depth++] = tree.m_root;
    while (depth > 0 || !overflow.empty()) {
      const btDbvtNode* node;
      // Overflow is filled only while the inline stack is full, so its entries are the newest.
      // Popping them first keeps last-in, first-out order across the two.
      if (!overflow.empty()) {
        node = overflow.back();
        overflow.pop_back();
      } else {
        node = inlineStack[--depth];
      }
      // A node's volume encloses its children, so a miss here drops the whole subtree.
      if (!Intersect(node->volume, volume)) continue;
      if (node->isleaf()) {
        visit(node);
        continue;
      }
      for (const btDbvtNode* child : node->childs) {
        if (depth < kInline)
          inlineStack[depth++] = child;
        else
          overflow.push_back(child);
      }
    }
  }
}

// Calls visit(Collider*) for every collider whose broadphase box touches [low, high].
template <class Visit>
void VisitBoxesTouching(const btVector3& low, const btVector3& high, Visit&& visit) {
  VisitLeavesTouching(low, high, [&](const btDbvtNode* leaf) {
    visit(ColliderOf(static_cast<const btBroadphaseProxy*>(leaf->data)));
  });
}

// Adapts a callable to Bullet's broadphase ray walk. The constructor fills the base-class fields
// that the walk reads for its slab tests. The direction must have unit length, because
// m_lambda_max is given as a distance along it.
template <class Visit>
struct RayVisitor : btBroadphaseRayCallback {
  Visit visit;
  RayVisitor(Visit v, const btVector3& direction, btScalar length) : visit(std::move(v)) {
    for (int i = 0; i < 3; ++i) {
      // A zero component gets a huge inverse instead of a division by zero. Direction (0.6, -0.8,
      // 0) gives about 1.67, -1.25 and BT_LARGE_FLOAT, with signs 0, 1, 0.
      m_rayDirectionInverse[i] = direction[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / direction[i];
      m_signs[i] = m_rayDirectionInverse[i] < 0 ? 1 : 0;
    }
    m_lambda_max = length;
  }
  bool process(const btBroadphaseProxy* proxy) override { return visit(ColliderOf(proxy)); }
};

// True for sweeps straight along x, y or z.
bool AlongOneAxis(const Vector3& direction) {
  // Each comparison adds 0 or 1, so (0, -1, 0) gives 1 and passes, while (0.6, 0.8, 0) gives 2 and
  // the zero vector 0. The comparison is exact: a tiny stray component makes the sweep diagonal.
  return (direction.x != 0.0f) + (direction.y != 0.0f) + (direction.z != 0.0f) == 1;
}

// Slab test of a box moving from `center` along `direction` against the box
// [low, high]; `distance` receives the first touching distance.
bool SweepInterval(const Vector3& center, const Vector3& half, const Vector3& direction, float maxDistance,
                   const Vector3& low, const Vector3& high, float& distance, int& axis) {
  // Each axis narrows [enter, leave], the distances at which the boxes overlap. A box of half size
  // 0.5 moving from x = 0 along +x towards [3, 5] has min 2.5 and max 5.5, so it enters at 2.5 on
  // axis 0.
  float enter = 0.0f;
  float leave = maxDistance;
  // Stays -1 if enter never rises above 0, so there is no face that was hit first.
  axis = -1;
  for (int i = 0; i < 3; ++i) {
    const float min = low[i] - half[i];
    const float max = high[i] + half[i];
    // Without motion on this axis the gap can never close, so being outside now is a miss. This
    // also avoids dividing by zero below.
    if (direction[i] == 0.0f) {
      if (center[i] < min || center[i] > max) return false;
      continue;
    }
    float near = (min - center[i]) / direction[i];
    float far = (max - center[i]) / direction[i];
    // Motion in the negative direction reaches the high side first.
    if (near > far) std::swap(near, far);
    if (near > enter) {
      enter = near;
      axis = i;
    }
    leave = std::min(leave, far);
    if (enter > leave) return false;
  }
  distance = enter;
  return true;
}

// Needs an axis from 0 to 2, as it is used as an index. On the other axes the point is the middle
// of the shared span: a moved box over [-0.5, 0.5] and a collider over [0, 2] give 0.25.
RaycastHit IntervalHit(Collider& collider, const Vector3& center, const Vector3& half, const Vector3& direction,
                       float distance, int axis) {
  RaycastHit hit;
  hit.collider = &collider;
  hit.distance = distance;
  const Vector3 moved = center + direction * distance;
  const Vector3& low = collider.worldMin();
  const Vector3& high = collider.worldMax();
  for (int i = 0; i < 3; ++i) {
    const float from = std::max(moved[i] - half[i], low[i]);
    const float to = std::min(moved[i] + half[i], high[i]);
    hit.point[i] = (from + to) * 0.5f;
  }
  // Motion in the positive direction meets the low face, and the normal points back against the
  // motion.
  hit.point[axis] = direction[axis] > 0 ? low[axis] : high[axis];
  hit.normal = Vector3::zero();
  hit.normal[axis] = direction[axis] > 0 ? -1.0f : 1.0f;
  return hit;
}

}  // namespace

void BoxQueries::Overlap(const Vector3& center, const Vector3& halfExtents, const QueryFilter& filter,
                         std::vector<Collider*>& out) {
  const Vector3 low = center - halfExtents;
  const Vector3 high = center + halfExtents;
  QueryBox query(center, halfExtents);
  VisitBoxesTouching(ToBullet(low), ToBullet(high), [&](Collider* collider) {
    // The filter goes first because it can spare the exact test. That test is still needed:
    // touching broadphase bounds do not prove that the shapes touch.
    if (!filter.Accepts(collider)) return;
    const bool touches = UsesIntervals(*collider)
                             ? BoxesTouch(low, high, collider->worldMin(), collider->worldMax())
                             : BulletQueries::OverlapsOne(query.object(), *collider);
    if (touches) out.push_back(collider);
  });
}

bool BoxQueries::Check(const Vector3& center, const Vector3& halfExtents, const QueryFilter& filter) {
  const Vector3 low = center - halfExtents;
  const Vector3 high = center + halfExtents;
  QueryBox query(center, halfExtents);
  bool found = false;
  // The walk does not stop early, so later candidates are skipped cheaply.
  VisitBoxesTouching(ToBullet(low), ToBullet(high), [&](Collider* collider) {
    if (found || !filter.Accepts(collider)) return;
    found = UsesIntervals(*collider) ? BoxesTouch(low, high, collider->worldMin(), collider->worldMax())
                                     : BulletQueries::OverlapsOne(query.object(), *collider);
  });
  return found;
}

namespace {

// One box swept along a unit direction, and how it tests a candidate.
class SweptBox {
 public:
  SweptBox(const Vector3& center, const Vector3& halfExtents, const Vector3& direction, float distance)
      : center_(center),
        half_(halfExtents),
        direction_(direction),
        distance_(distance),
        low_(center - halfExtents),
        high_(center + halfExtents),
        query_(center, halfExtents) {}

  // The box around the whole sweep (a box itself when the sweep runs along one axis).
  Vector3 SweptLow() const { return Vector3::Min(low_, center_ + direction_ * distance_ - half_); }
  // Min and Max make this work in both directions: half size 0.5 moving 10 along -x from 0 spans
  // -10.5 to 0.5.
  Vector3 SweptHigh() const { return Vector3::Max(high_, center_ + direction_ * distance_ + half_); }

  void Test(Collider* collider, const QueryFilter& filter, std::vector<RaycastHit>& out) {
    if (!filter.Accepts(collider)) return;
    if (!UsesIntervals(*collider)) {
      RaycastHit hit;
      if (BulletQueries::SweepOne(query_.shape(), query_.pose(), direction_, distance_, query_.object(), *collider,
                                  hit))
        out.push_back(hit);
      return;
    }
    // Start overlaps are handled before the interval sweep, which would find them at distance 0
    // without an axis.
    if (BoxesTouch(low_, high_, collider->worldMin(), collider->worldMax())) {
      out.push_back(BulletQueries::StartOverlapHit(*collider, direction_));
      return;
    }
    float at = 0.0f;
    int axis = -1;
    // The axis check protects IntervalHit, which would otherwise index with -1.
    if (SweepInterval(center_, half_, direction_, distance_, collider->worldMin(), collider->worldMax(), at, axis) &&
        axis >= 0)
      out.push_back(IntervalHit(*collider, center_, half_, direction_, at, axis));
  }

 private:
  Vector3 center_;
  Vector3 half_;
  Vector3 direction_;
  float distance_;
  Vector3 low_;
  Vector3 high_;
  QueryBox query_;
};

}  // namespace

// Expects a unit direction. A sweep along one axis walks the trees with its exact swept box, and a
// diagonal one uses the broadphase ray walk.
void BoxQueries::Sweep(const Vector3& center, const Vector3& halfExtents, const Vector3& direction,
                       float distance, const QueryFilter& filter, std::vector<RaycastHit>& out) {
  if (distance <= 0) {
    // Nothing to sweep: only what the box starts in.
    static thread_local std::vector<Collider*> overlapping;
    // The list keeps its capacity between calls on the same thread, so the previous results must
    // be cleared.
    overlapping.clear();
    Overlap(center, halfExtents, filter, overlapping);
    for (Collider* collider : overlapping) out.push_back(BulletQueries::StartOverlapHit(*collider, direction));
    return;
  }
  SweptBox swept(center, halfExtents, direction, distance);
  auto test = [&](Collider* collider) { swept.Test(collider, filter, out); };
  if (AlongOneAxis(direction)) {
    // The swept volume is itself a box: walk the trees for it.
    VisitBoxesTouching(ToBullet(swept.SweptLow()), ToBullet(swept.SweptHigh()), test);
    return;
  }
  RayVisitor visitor(
      [&](Collider* collider) {
        test(collider);
        return true;
      },
      ToBullet(direction), distance);
  const Vector3 end = center + direction * distance;
  // The box around a diagonal sweep would include much space the box never crosses. A ray widened
  // by the half extents on both sides gives fewer false candidates.
  PhysicsWorld::Instance().broadphase().rayTest(ToBullet(center), ToBullet(end), visitor, ToBullet(-halfExtents),
                                                ToBullet(halfExtents));
}

// Gives the hits of one Sweep per center but shares a single tree walk among up to 8 boxes. `out`
// needs at least one list per center, and out[i] receives the hits of centers[i].
void BoxQueries::SweepMany(std::span<const Vector3> centers, const Vector3& halfExtents, const Vector3& direction,
                           float distance, const QueryFilter& filter, std::span<std::vector<RaycastHit>> out) {
  constexpr std::size_t kBatch = 8;
  if (distance <= 0 || !AlongOneAxis(direction) || centers.size() > kBatch) {
    for (std::size_t i = 0; i < centers.size(); ++i) Sweep(centers[i], halfExtents, direction, distance, filter, out[i]);
    return;
  }
  std::optional<SweptBox> swept[kBatch];
  btDbvtVolume volumes[kBatch];
  // Starts inverted so that the first volume sets both corners.
  btVector3 low(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT);
  btVector3 high = -low;
  for (std::size_t i = 0; i < centers.size(); ++i) {
    swept[i].emplace(centers[i], halfExtents, direction, distance);
    volumes[i] = btDbvtVolume::FromMM(ToBullet(swept[i]->SweptLow()), ToBullet(swept[i]->SweptHigh()));
    low.setMin(volumes[i].Mins());
    high.setMax(volumes[i].Maxs());
  }
  VisitLeavesTouching(low, high, [&](const btDbvtNode* leaf) {
    Collider* collider = ColliderOf(static_cast<const btBroadphaseProxy*>(leaf->data));
    for (std::size_t i = 0; i < centers.size(); ++i) {
      // The joint box also covers the gaps between sweeps, so each leaf is checked against a
      // sweep's own volume before the exact test.
      if (Intersect(leaf->volume, volumes[i])) swept[i]->Test(collider, filter, out[i]);
    }
  });
}

}  // namespace engine
