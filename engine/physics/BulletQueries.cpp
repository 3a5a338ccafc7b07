/*
 * Runs ray, sweep and overlap queries through Bullet's collision world and turns its callback
 * results into engine hits. Each query fills a collector with the filter and the output, hands it
 * to Bullet, and the collector converts every reported contact, scaling hit fractions to
 * distances. Sweeps combine two passes, an overlap test at the start pose and the cast itself, so
 * that a collider touched at the start yields a single hit at distance 0. Apart from the scratch
 * list of SweepAll(), which is kept per thread, the state of a query lives in its local collector.
 */
#include "engine/physics/BulletQueries.h"

#include <algorithm>

#include <btBulletCollisionCommon.h>

#include "engine/physics/BulletConvert.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {
namespace {

// Serves both ray queries: with closestOnly the result lands in `best` and `out` may stay null,
// otherwise `out` must be set. The filter is required in both.
struct RayCollector : btCollisionWorld::RayResultCallback {
  const QueryFilter* filter = nullptr;
  std::vector<RaycastHit>* out = nullptr;
  RaycastHit best;
  Vector3 origin;
  Vector3 direction;
  float distance = 0;
  bool closestOnly = false;

  // Replaces Bullet's group and mask test, so the filter alone decides.
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return filter->Accepts(ColliderOf(proxy));
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override {
    const btCollisionObject* object = result.m_collisionObject;
    btVector3 normal = result.m_hitNormalLocal;
    // Bullet says whether the normal is still in the object's local space; if so, the object's
    // rotation brings it to world space.
    if (!normalInWorldSpace) normal = object->getWorldTransform().getBasis() * normal;
    RaycastHit hit;
    hit.collider = ColliderOf(object);
    // The fraction runs from 0 to 1 along the ray: 0.25 of a 20 long ray is distance 5. The point
    // below relies on a unit direction.
    hit.distance = result.m_hitFraction * distance;
    hit.point = origin + direction * hit.distance;
    hit.normal = ToVector(normal.normalized());
    m_collisionObject = object;
    if (closestOnly) {
      // Lowering the limit makes Bullet pass over anything farther, so a later report is a nearer
      // one and may overwrite `best`. When collecting all hits the limit stays at full length.
      m_closestHitFraction = result.m_hitFraction;
      best = hit;
    } else {
      out->push_back(hit);
    }
    return m_closestHitFraction;
  }
};

// Has two modes: with `out` set it collects the hits of a world sweep, without it `single` and
// `got` carry the result for one collider. A null filter accepts everything.
struct SweepCollector : btCollisionWorld::ConvexResultCallback {
  const QueryFilter* filter = nullptr;
  std::vector<RaycastHit>* out = nullptr;
  RaycastHit single;  // one-collider sweeps (out == nullptr)
  bool got = false;
  float distance = 0;

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return filter == nullptr || filter->Accepts(ColliderOf(proxy));
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace) override {
    btVector3 normal = result.m_hitNormalLocal;
    if (!normalInWorldSpace) normal = result.m_hitCollisionObject->getWorldTransform().getBasis() * normal;
    RaycastHit hit;
    hit.collider = ColliderOf(result.m_hitCollisionObject);
    hit.distance = result.m_hitFraction * distance;
    // Despite its name, m_hitPointLocal holds a world position for convex casts, so it needs no
    // transform.
    hit.point = ToVector(result.m_hitPointLocal);
    hit.normal = ToVector(normal.normalized());
    got = true;
    if (out != nullptr) {
      out->push_back(hit);
    } else {
      single = hit;
    }
    // Keep the limit at the full length so that every collider reports.
    return m_closestHitFraction;
  }
};

struct OverlapCollector : btCollisionWorld::ContactResultCallback {
  const QueryFilter* filter = nullptr;
  const btCollisionObject* query = nullptr;
  std::vector<Collider*>* out = nullptr;
  bool any = false;

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    // The query object may itself be part of the world and must not be reported as its own
    // neighbour.
    if (proxy->m_clientObject == query) return false;
    return filter == nullptr || filter->Accepts(ColliderOf(proxy));
  }
  btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* a, int, int,
                           const btCollisionObjectWrapper* b, int, int) override {
    // Touching counts; Bullet also reports points slightly apart.
    if (point.getDistance() > 0) return 0;
    any = true;
    if (out == nullptr) return 0;
    // The query can arrive on either side of the pair, so the other side has to be picked out.
    const btCollisionObject* other =
        a->getCollisionObject() == query ? b->getCollisionObject() : a->getCollisionObject();
    Collider* collider = ColliderOf(other);
    // Drops only consecutive repeats, which is enough for the several contact points of one pair.
    // A caller that needs strict uniqueness must remove duplicates itself, as SweepAll() does.
    if (collider != nullptr && (out->empty() || out->back() != collider)) out->push_back(collider);
    return 0;
  }
};

// The rotation is kept, so the shape slides without turning.
btTransform Advanced(const btTransform& pose, const Vector3& direction, float distance) {
  btTransform end = pose;
  end.setOrigin(pose.getOrigin() + ToBullet(direction) * distance);
  return end;
}

}  // namespace

void BulletQueries::RayAll(const Vector3& origin, const Vector3& direction, float distance,
                           const QueryFilter& filter, std::vector<RaycastHit>& out) {
  RayCollector collector;
  collector.filter = &filter;
  collector.out = &out;
  collector.origin = origin;
  collector.direction = direction;
  collector.distance = distance;
  PhysicsWorld::Instance().world().rayTest(ToBullet(origin), ToBullet(origin + direction * distance), collector);
}

bool BulletQueries::RayClosest(const Vector3& origin, const Vector3& direction, float distance,
                               const QueryFilter& filter, RaycastHit& hit) {
  RayCollector collector;
  collector.filter = &filter;
  collector.origin = origin;
  collector.direction = direction;
  collector.distance = distance;
  collector.closestOnly = true;
  PhysicsWorld::Instance().world().rayTest(ToBullet(origin), ToBullet(origin + direction * distance), collector);
  // An unset collider means that nothing was hit; the caller's `hit` is then left as it was.
  if (collector.best.collider == nullptr) return false;
  hit = collector.best;
  return true;
}

RaycastHit BulletQueries::StartOverlapHit(Collider& collider, const Vector3& direction) {
  RaycastHit hit;
  hit.collider = &collider;
  hit.distance = 0;
  hit.point = Vector3::zero();
  // A start overlap has no struck face, so the normal simply opposes the movement.
  hit.normal = -direction;
  return hit;
}

void BulletQueries::SweepAll(const btConvexShape& shape, const btTransform& pose, const Vector3& direction,
                             float distance, const QueryFilter& filter, std::vector<RaycastHit>& out) {
  btCollisionWorld& world = PhysicsWorld::Instance().world();
  // Bullet's casts miss what they start inside, so find those first.
  static thread_local std::vector<Collider*> overlapping;
  // OverlapAll() appends, so results of an earlier sweep on this thread must be cleared.
  overlapping.clear();
  OverlapAll(shape, pose, filter, overlapping);
  // The caller's vector may already hold hits; only those added from this index on are examined
  // below.
  const std::size_t first = out.size();
  if (distance > 0) {
    SweepCollector collector;
    collector.filter = &filter;
    collector.out = &out;
    collector.distance = distance;
    world.convexSweepTest(&shape, pose, Advanced(pose, direction, distance), collector, 0);
  }
  if (overlapping.empty()) return;
  // Sorting by address serves both unique() and the binary search. It also means that start hits
  // are appended in address order.
  std::sort(overlapping.begin(), overlapping.end());
  overlapping.erase(std::unique(overlapping.begin(), overlapping.end()), overlapping.end());
  // A collider touched at the start may be reported by the cast too. If A overlaps and the cast
  // reports A and B, the swept A is removed and `out` gains B, then A at distance 0.
  const auto swept = std::remove_if(out.begin() + static_cast<std::ptrdiff_t>(first), out.end(),
                                    [&](const RaycastHit& hit) {
                                      return std::binary_search(overlapping.begin(), overlapping.end(),
                                                                hit.collider);
                                    });
  out.erase(swept, out.end());
  for (Collider* collider : overlapping) out.push_back(StartOverlapHit(*collider, direction));
}

void BulletQueries::OverlapAll(const btConvexShape& shape, const btTransform& pose, const QueryFilter& filter,
                               std::vector<Collider*>& out) {
  btCollisionObject query;
  // Bullet takes a non-const shape pointer. The query object is local, so the pointer is not kept
  // beyond this call.
  query.setCollisionShape(const_cast<btConvexShape*>(&shape));
  query.setWorldTransform(pose);
  Touching(query, &filter, out);
}

void BulletQueries::Touching(btCollisionObject& query, const QueryFilter* filter, std::vector<Collider*>& out) {
  OverlapCollector collector;
  collector.filter = filter;
  collector.query = &query;
  collector.out = &out;
  PhysicsWorld::Instance().world().contactTest(&query, collector);
}

// Leaves the filter and `out` null, so only the touch flag is set. No filter applies here;
// BoxQueries checks its own before calling.
bool BulletQueries::OverlapsOne(btCollisionObject& query, Collider& collider) {
  OverlapCollector collector;
  collector.query = &query;
  PhysicsWorld::Instance().world().contactPairTest(&query, collider.collisionObject(), collector);
  return collector.any;
}

// `query` must describe the same volume as `shape` at `pose`: the first is used for the start
// overlap, the other two for the cast.
bool BulletQueries::SweepOne(const btConvexShape& shape, const btTransform& pose, const Vector3& direction,
                             float distance, btCollisionObject& query, Collider& collider, RaycastHit& hit) {
  if (OverlapsOne(query, collider)) {
    hit = StartOverlapHit(collider, direction);
    return true;
  }
  if (distance <= 0) return false;
  SweepCollector collector;
  collector.distance = distance;
  btCollisionObject* target = collider.collisionObject();
  // Casts against this one object directly, without walking the broadphase; the final 0 allows no
  // penetration.
  btCollisionWorld::objectQuerySingle(&shape, pose, Advanced(pose, direction, distance), target,
                                      target->getCollisionShape(), target->getWorldTransform(), collector, 0);
  if (!collector.got) return false;
  hit = collector.single;
  return true;
}

}  // namespace engine
