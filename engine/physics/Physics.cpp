/*
 * Answers scene queries by preparing their arguments and handing them to one of two back ends. The
 * public casts and overlaps go through the file's helpers, which sync the world, build a filter
 * and choose between BoxQueries, for unrotated boxes while the fast path is on, and BulletQueries
 * for the rest. The variants of a query differ mainly in what they do with the collected hits:
 * return them all, keep the nearest, copy as many as fit, or tell whether there were any. Two
 * file-level switches are shared by all queries.
 */
#include "engine/physics/Physics.h"

#include <algorithm>
#include <cmath>

#include <btBulletCollisionCommon.h>

#include "engine/physics/BoxQueries.h"
#include "engine/physics/BulletConvert.h"
#include "engine/physics/BulletQueries.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {
namespace {

// Both switches are read anew during each query that depends on them, so a change applies from the
// next query on and to every caller in the process.
bool hitTriggersGlobally = true;
bool fastBoxes = true;

// The global trigger setting is handed over at this point, so a filter should be built per query
// and not kept across a change of the setting.
QueryFilter MakeFilter(int layerMask, QueryTriggerInteraction triggers) {
  return QueryFilter(layerMask, triggers, hitTriggersGlobally);
}

// Unit direction and capped distance; false when there is nothing to cast.
bool PrepareCast(const Vector3& direction, float maxDistance, Vector3& unit, float& distance) {
  // Both tests are written negated so that NaN fails them too. A direction of (0, 0, 4) has length
  // 4 and becomes (0, 0, 1), and an infinite maxDistance becomes 100000. A maxDistance of 0
  // passes, since a sweep of no length can still report what it overlaps; the ray queries turn it
  // down themselves. On failure the outputs stay as they were and no sync is done.
  const float length = direction.magnitude();
  if (!(length > 1e-12f) || !(maxDistance >= 0.0f)) return false;
  unit = direction * (1.0f / length);
  distance = std::min(maxDistance, Physics::kMaxDistance);
  // The sync comes last, so a cast that is turned down costs nothing, and callers can go straight
  // to the back end after a true answer.
  PhysicsWorld::Instance().Sync();
  return true;
}

btTransform Pose(const Vector3& position, const Quaternion& rotation) {
  // Whatever passes as identity is replaced by the exact identity, and other rotations are scaled
  // to unit length, so callers may pass a quaternion that has drifted a little.
  const Quaternion q = IsIdentityRotation(rotation) ? Quaternion::identity() : rotation.normalized();
  return btTransform(ToBullet(q), ToBullet(position));
}

btBoxShape BoxShape(const Vector3& halfExtents) {
  // Extents given with a minus sign are taken by size: (-1, 2, 3) makes the same box as (1, 2, 3).
  btBoxShape shape(btVector3(std::fabs(halfExtents.x), std::fabs(halfExtents.y), std::fabs(halfExtents.z)));
  // Bullet gives its shapes a collision margin by default; it is set to zero here so that the
  // query works with the box's own faces and corners.
  shape.setMargin(0);
  return shape;
}

bool Nearest(const std::vector<RaycastHit>& hits, RaycastHit& hit) {
  // With no hits the caller's hit is left untouched, so it is only meaningful after a true answer.
  // Of several hits at the same distance, the first in the list wins.
  if (hits.empty()) return false;
  hit = *std::min_element(hits.begin(), hits.end(),
                          [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
  return true;
}

template <class T>
int CopyInto(const std::vector<T>& found, std::span<T> results) {
  // The smaller size bounds the copy: 5 found and room for 3 stores the first 3 and returns 3,
  // which are not necessarily the nearest. An empty buffer gives 0.
  const std::size_t count = std::min(found.size(), results.size());
  std::copy_n(found.begin(), count, results.begin());
  return static_cast<int>(count);
}

void BoxCastInto(const Vector3& center, const Vector3& halfExtents, const Vector3& direction,
                 const Quaternion& orientation, float maxDistance, int layerMask, QueryTriggerInteraction triggers,
                 std::vector<RaycastHit>& out) {
  // When PrepareCast refuses, out is left as it is. Callers that reuse a buffer must therefore
  // clear it first, or they would take the previous query's hits for new ones.
  Vector3 unit;
  float distance = 0;
  if (!PrepareCast(direction, maxDistance, unit, distance)) return;
  const QueryFilter filter = MakeFilter(layerMask, triggers);
  // The fast path takes no orientation, so it can only stand in for the general sweep when the box
  // is unrotated.
  if (fastBoxes && IsIdentityRotation(orientation)) {
    BoxQueries::Sweep(center, halfExtents, unit, distance, filter, out);
    return;
  }
  const btBoxShape shape = BoxShape(halfExtents);
  BulletQueries::SweepAll(shape, Pose(center, orientation), unit, distance, filter, out);
}

void OverlapBoxInto(const Vector3& center, const Vector3& halfExtents, const Quaternion& orientation,
                    int layerMask, QueryTriggerInteraction triggers, std::vector<Collider*>& out) {
  // Overlaps have no direction to check and so do not go through PrepareCast; they have to sync on
  // their own before the colliders are read.
  PhysicsWorld::Instance().Sync();
  const QueryFilter filter = MakeFilter(layerMask, triggers);
  if (fastBoxes && IsIdentityRotation(orientation)) {
    BoxQueries::Overlap(center, halfExtents, filter, out);
    return;
  }
  const btBoxShape shape = BoxShape(halfExtents);
  BulletQueries::OverlapAll(shape, Pose(center, orientation), filter, out);
}

void OverlapSphereInto(const Vector3& position, float radius, int layerMask, QueryTriggerInteraction triggers,
                       std::vector<Collider*>& out) {
  PhysicsWorld::Instance().Sync();
  // A sphere has no fast path: it goes to Bullet whatever the fast box switch says. Its rotation
  // makes no difference, hence the identity pose.
  const btSphereShape shape(std::fabs(radius));
  BulletQueries::OverlapAll(shape, Pose(position, Quaternion::identity()), MakeFilter(layerMask, triggers), out);
}

void SphereCastInto(const Vector3& origin, float radius, const Vector3& direction, float maxDistance,
                    int layerMask, QueryTriggerInteraction triggers, std::vector<RaycastHit>& out) {
  Vector3 unit;
  float distance = 0;
  if (!PrepareCast(direction, maxDistance, unit, distance)) return;
  const btSphereShape shape(std::fabs(radius));
  BulletQueries::SweepAll(shape, Pose(origin, Quaternion::identity()), unit, distance,
                          MakeFilter(layerMask, triggers), out);
}

void CapsuleCastInto(const Vector3& point1, const Vector3& point2, float radius, const Vector3& direction,
                     float maxDistance, int layerMask, QueryTriggerInteraction triggers,
                     std::vector<RaycastHit>& out) {
  Vector3 unit;
  float distance = 0;
  if (!PrepareCast(direction, maxDistance, unit, distance)) return;
  const Vector3 axis = point2 - point1;
  const float length = axis.magnitude();
  // Bullet's capsule height is the distance between the cap centres, without the caps, so the
  // segment's length fits as it is. Points (0, 0, 0) and (4, 0, 0) with radius 1 give height 4,
  // placed at the midpoint (2, 0, 0) and 6 long from end to end. When the points coincide there is
  // no axis to turn to, so the rotation stays identity and the shape is in effect a sphere.
  const btCapsuleShape shape(std::fabs(radius), length);
  // Bullet's capsule runs along y; turn y onto the segment.
  const Quaternion turn = length > 1e-6f ? Quaternion::FromToRotation(Vector3::up(), axis) : Quaternion::identity();
  BulletQueries::SweepAll(shape, Pose((point1 + point2) * 0.5f, turn), unit, distance,
                          MakeFilter(layerMask, triggers), out);
}

}  // namespace

Vector3 Physics::gravity() { return PhysicsWorld::Instance().gravity(); }
void Physics::setGravity(const Vector3& gravity) { PhysicsWorld::Instance().setGravity(gravity); }
bool Physics::queriesHitTriggers() { return hitTriggersGlobally; }
void Physics::setQueriesHitTriggers(bool hit) { hitTriggersGlobally = hit; }
bool Physics::fastBoxQueries() { return fastBoxes; }
void Physics::setFastBoxQueries(bool fast) { fastBoxes = fast; }

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, int layerMask,
                      Triggers triggers) {
  RaycastHit hit;
  // The hit is found in full and then dropped, so this overload costs as much as the one that
  // returns it.
  return Raycast(origin, direction, hit, maxDistance, layerMask, triggers);
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                      int layerMask, Triggers triggers) {
  Vector3 unit;
  float distance = 0;
  // A ray needs some length, so distance 0 is a miss here, unlike in the sweeps. PrepareCast must
  // run first, as it sets the distance that is tested.
  if (!PrepareCast(direction, maxDistance, unit, distance) || distance <= 0) return false;
  return BulletQueries::RayClosest(origin, unit, distance, MakeFilter(layerMask, triggers), hit);
}

bool Physics::Raycast(const Ray& ray, float maxDistance, int layerMask, Triggers triggers) {
  return Raycast(ray.origin(), ray.direction(), maxDistance, layerMask, triggers);
}

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask, Triggers triggers) {
  return Raycast(ray.origin(), ray.direction(), hit, maxDistance, layerMask, triggers);
}

std::vector<RaycastHit> Physics::RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance,
                                            int layerMask, Triggers triggers) {
  std::vector<RaycastHit> hits;
  Vector3 unit;
  float distance = 0;
  // A refused cast skips the query and returns an empty list.
  if (PrepareCast(direction, maxDistance, unit, distance) && distance > 0)
    BulletQueries::RayAll(origin, unit, distance, MakeFilter(layerMask, triggers), hits);
  return hits;
}

std::vector<RaycastHit> Physics::RaycastAll(const Ray& ray, float maxDistance, int layerMask, Triggers triggers) {
  return RaycastAll(ray.origin(), ray.direction(), maxDistance, layerMask, triggers);
}

int Physics::RaycastNonAlloc(const Vector3& origin, const Vector3& direction, std::span<RaycastHit> results,
                             float maxDistance, int layerMask, Triggers triggers) {
  // The buffer keeps its capacity between calls, so repeated queries on a thread stop allocating
  // once it has grown enough. It also keeps its contents, which is why it is cleared before each
  // use. All hits are collected first, even those that will not fit into results.
  static thread_local std::vector<RaycastHit> found;
  found.clear();
  Vector3 unit;
  float distance = 0;
  if (PrepareCast(direction, maxDistance, unit, distance) && distance > 0)
    BulletQueries::RayAll(origin, unit, distance, MakeFilter(layerMask, triggers), found);
  return CopyInto(found, results);
}

bool Physics::BoxCast(const Vector3& center, const Vector3& halfExtents, const Vector3& direction,
                      const Quaternion& orientation, float maxDistance, int layerMask, Triggers triggers) {
  RaycastHit hit;
  return BoxCast(center, halfExtents, direction, hit, orientation, maxDistance, layerMask, triggers);
}

bool Physics::BoxCast(const Vector3& center, const Vector3& halfExtents, const Vector3& direction, RaycastHit& hit,
                      const Quaternion& orientation, float maxDistance, int layerMask, Triggers triggers) {
  static thread_local std::vector<RaycastHit> found;
  found.clear();
  // The sweep collects every hit and Nearest picks from them, since the helper gives no order to
  // rely on.
  BoxCastInto(center, halfExtents, direction, orientation, maxDistance, layerMask, triggers, found);
  return Nearest(found, hit);
}

std::vector<RaycastHit> Physics::BoxCastAll(const Vector3& center, const Vector3& halfExtents,
                                            const Vector3& direction, const Quaternion& orientation,
                                            float maxDistance, int layerMask, Triggers triggers) {
  std::vector<RaycastHit> hits;
  BoxCastInto(center, halfExtents, direction, orientation, maxDistance, layerMask, triggers, hits);
  return hits;
}

int Physics::BoxCastNonAlloc(const Vector3& center, const Vector3& halfExtents, const Vector3& direction,
                             std::span<RaycastHit> results, const Quaternion& orientation, float maxDistance,
                             int layerMask, Triggers triggers) {
  static thread_local std::vector<RaycastHit> found;
  found.clear();
  BoxCastInto(center, halfExtents, direction, orientation, maxDistance, layerMask, triggers, found);
  return CopyInto(found, results);
}

void Physics::BoxCastAllInto(std::span<const Vector3> centers, const Vector3& halfExtents, const Vector3& direction,
                             std::span<std::vector<RaycastHit>> hits, float maxDistance, int layerMask,
                             Triggers triggers) {
  // The batch query exists only on the fast path. With it switched off, each centre gets its own
  // cast, which also prepares and syncs by itself. Either way hits needs an entry for each centre:
  // 3 centres fill hits[0] to hits[2].
  if (!fastBoxes) {
    for (std::size_t i = 0; i < centers.size(); ++i)
      BoxCastInto(centers[i], halfExtents, direction, Quaternion::identity(), maxDistance, layerMask, triggers, hits[i]);
    return;
  }
  Vector3 unit;
  float distance = 0;
  // One preparation serves all centres, as they share direction and distance. If it fails, none of
  // the vectors in hits is touched; as results are appended, earlier contents stay unless the
  // caller clears them.
  if (!PrepareCast(direction, maxDistance, unit, distance)) return;
  BoxQueries::SweepMany(centers, halfExtents, unit, distance, MakeFilter(layerMask, triggers), hits);
}

bool Physics::SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit,
                         float maxDistance, int layerMask, Triggers triggers) {
  static thread_local std::vector<RaycastHit> found;
  found.clear();
  SphereCastInto(origin, radius, direction, maxDistance, layerMask, triggers, found);
  return Nearest(found, hit);
}

std::vector<RaycastHit> Physics::SphereCastAll(const Vector3& origin, float radius, const Vector3& direction,
                                               float maxDistance, int layerMask, Triggers triggers) {
  std::vector<RaycastHit> hits;
  SphereCastInto(origin, radius, direction, maxDistance, layerMask, triggers, hits);
  return hits;
}

bool Physics::CapsuleCast(const Vector3& point1, const Vector3& point2, float radius, const Vector3& direction,
                          RaycastHit& hit, float maxDistance, int layerMask, Triggers triggers) {
  static thread_local std::vector<RaycastHit> found;
  found.clear();
  // Swapping point1 and point2 describes the same capsule: the midpoint and length do not change,
  // and only the axis is reversed.
  CapsuleCastInto(point1, point2, radius, direction, maxDistance, layerMask, triggers, found);
  return Nearest(found, hit);
}

std::vector<RaycastHit> Physics::CapsuleCastAll(const Vector3& point1, const Vector3& point2, float radius,
                                                const Vector3& direction, float maxDistance, int layerMask,
                                                Triggers triggers) {
  std::vector<RaycastHit> hits;
  CapsuleCastInto(point1, point2, radius, direction, maxDistance, layerMask, triggers, hits);
  return hits;
}

std::vector<Collider*> Physics::OverlapBox(const Vector3& center, const Vector3& halfExtents,
                                           const Quaternion& orientation, int layerMask, Triggers triggers) {
  std::vector<Collider*> found;
  OverlapBoxInto(center, halfExtents, orientation, layerMask, triggers, found);
  return found;
}

int Physics::OverlapBoxNonAlloc(const Vector3& center, const Vector3& halfExtents, std::span<Collider*> results,
                                const Quaternion& orientation, int layerMask, Triggers triggers) {
  static thread_local std::vector<Collider*> found;
  found.clear();
  OverlapBoxInto(center, halfExtents, orientation, layerMask, triggers, found);
  // The return value is the number stored, so an answer equal to the buffer's size may mean that
  // more colliders overlapped. Entries past the count keep their old values.
  return CopyInto(found, results);
}

std::vector<Collider*> Physics::OverlapSphere(const Vector3& position, float radius, int layerMask,
                                              Triggers triggers) {
  std::vector<Collider*> found;
  OverlapSphereInto(position, radius, layerMask, triggers, found);
  return found;
}

int Physics::OverlapSphereNonAlloc(const Vector3& position, float radius, std::span<Collider*> results,
                                   int layerMask, Triggers triggers) {
  static thread_local std::vector<Collider*> found;
  found.clear();
  OverlapSphereInto(position, radius, layerMask, triggers, found);
  return CopyInto(found, results);
}

bool Physics::CheckBox(const Vector3& center, const Vector3& halfExtents, const Quaternion& orientation,
                       int layerMask, Triggers triggers) {
  if (fastBoxes && IsIdentityRotation(orientation)) {
    // This branch goes round OverlapBoxInto, which would otherwise do the sync, so it has to be
    // done here. Check answers yes or no directly, with no list of colliders to fill; the path
    // below gathers all overlaps just to see whether there is one.
    PhysicsWorld::Instance().Sync();
    return BoxQueries::Check(center, halfExtents, MakeFilter(layerMask, triggers));
  }
  static thread_local std::vector<Collider*> found;
  found.clear();
  OverlapBoxInto(center, halfExtents, orientation, layerMask, triggers, found);
  return !found.empty();
}

bool Physics::CheckSphere(const Vector3& position, float radius, int layerMask, Triggers triggers) {
  static thread_local std::vector<Collider*> found;
  found.clear();
  // The list serves only for the test on emptiness, and the thread's buffer saves allocating one
  // for each check.
  OverlapSphereInto(position, radius, layerMask, triggers, found);
  return !found.empty();
}

void Physics::IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
  PhysicsWorld::Instance().SetIgnoreLayerCollision(layer1, layer2, ignore);
}

bool Physics::GetIgnoreLayerCollision(int layer1, int layer2) {
  return PhysicsWorld::Instance().GetIgnoreLayerCollision(layer1, layer2);
}

// Useful for code that reads synced collider state directly, without a query that would sync
// first.
void Physics::SyncTransforms() { PhysicsWorld::Instance().Sync(); }

}  // namespace engine
