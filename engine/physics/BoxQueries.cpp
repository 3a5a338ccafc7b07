#include "engine/physics/BoxQueries.h"

#include <cmath>
#include <optional>

#include <btBulletCollisionCommon.h>

#include "engine/physics/BulletConvert.h"
#include "engine/physics/BulletQueries.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {
namespace {

bool BoxesTouch(const Vector3& lowA, const Vector3& highA, const Vector3& lowB, const Vector3& highB) {
  return lowA.x <= highB.x && highA.x >= lowB.x && lowA.y <= highB.y && highA.y >= lowB.y &&
         lowA.z <= highB.z && highA.z >= lowB.z;
}

bool UsesIntervals(const Collider& collider) {
  return collider.shapeKind() == Collider::Shape::Box && collider.axisAligned();
}

// The query box as a Bullet object, made only when a collider needs Bullet's test.
class QueryBox {
 public:
  QueryBox(const Vector3& center, const Vector3& halfExtents)
      : pose_(btQuaternion::getIdentity(), ToBullet(center)), halfExtents_(ToBullet(halfExtents)) {}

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

template <class Visit>
struct AabbVisitor : btBroadphaseAabbCallback {
  Visit visit;
  explicit AabbVisitor(Visit v) : visit(std::move(v)) {}
  bool process(const btBroadphaseProxy* proxy) override { return visit(ColliderOf(proxy)); }
};

template <class Visit>
struct RayVisitor : btBroadphaseRayCallback {
  Visit visit;
  RayVisitor(Visit v, const btVector3& direction, btScalar length) : visit(std::move(v)) {
    for (int i = 0; i < 3; ++i) {
      m_rayDirectionInverse[i] = direction[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / direction[i];
      m_signs[i] = m_rayDirectionInverse[i] < 0 ? 1 : 0;
    }
    m_lambda_max = length;
  }
  bool process(const btBroadphaseProxy* proxy) override { return visit(ColliderOf(proxy)); }
};

// Slab test of a box moving from `center` along `direction` against the box
// [low, high]; `distance` receives the first touching distance.
bool SweepInterval(const Vector3& center, const Vector3& half, const Vector3& direction, float maxDistance,
                   const Vector3& low, const Vector3& high, float& distance, int& axis) {
  float enter = 0.0f;
  float leave = maxDistance;
  axis = -1;
  for (int i = 0; i < 3; ++i) {
    const float min = low[i] - half[i];
    const float max = high[i] + half[i];
    if (direction[i] == 0.0f) {
      if (center[i] < min || center[i] > max) return false;
      continue;
    }
    float near = (min - center[i]) / direction[i];
    float far = (max - center[i]) / direction[i];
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
  AabbVisitor visitor([&](Collider* collider) {
    if (!filter.Accepts(collider)) return true;
    const bool touches = UsesIntervals(*collider)
                             ? BoxesTouch(low, high, collider->worldMin(), collider->worldMax())
                             : BulletQueries::OverlapsOne(query.object(), *collider);
    if (touches) out.push_back(collider);
    return true;
  });
  PhysicsWorld::Instance().broadphase().aabbTest(ToBullet(low), ToBullet(high), visitor);
}

bool BoxQueries::Check(const Vector3& center, const Vector3& halfExtents, const QueryFilter& filter) {
  const Vector3 low = center - halfExtents;
  const Vector3 high = center + halfExtents;
  QueryBox query(center, halfExtents);
  bool found = false;
  // The broadphase walk cannot be stopped, so later candidates are skipped cheaply.
  AabbVisitor visitor([&](Collider* collider) {
    if (found || !filter.Accepts(collider)) return true;
    found = UsesIntervals(*collider) ? BoxesTouch(low, high, collider->worldMin(), collider->worldMax())
                                     : BulletQueries::OverlapsOne(query.object(), *collider);
    return true;
  });
  PhysicsWorld::Instance().broadphase().aabbTest(ToBullet(low), ToBullet(high), visitor);
  return found;
}

void BoxQueries::Sweep(const Vector3& center, const Vector3& halfExtents, const Vector3& direction,
                       float distance, const QueryFilter& filter, std::vector<RaycastHit>& out) {
  if (distance <= 0) {
    // Nothing to sweep: only what the box starts in.
    static thread_local std::vector<Collider*> overlapping;
    overlapping.clear();
    Overlap(center, halfExtents, filter, overlapping);
    for (Collider* collider : overlapping) out.push_back(BulletQueries::StartOverlapHit(*collider, direction));
    return;
  }
  const Vector3 low = center - halfExtents;
  const Vector3 high = center + halfExtents;
  QueryBox query(center, halfExtents);
  RayVisitor visitor(
      [&](Collider* collider) {
        if (!filter.Accepts(collider)) return true;
        if (!UsesIntervals(*collider)) {
          RaycastHit hit;
          if (BulletQueries::SweepOne(query.shape(), query.pose(), direction, distance, query.object(), *collider,
                                      hit))
            out.push_back(hit);
          return true;
        }
        if (BoxesTouch(low, high, collider->worldMin(), collider->worldMax())) {
          out.push_back(BulletQueries::StartOverlapHit(*collider, direction));
          return true;
        }
        float at = 0.0f;
        int axis = -1;
        if (SweepInterval(center, halfExtents, direction, distance, collider->worldMin(), collider->worldMax(), at,
                          axis) &&
            axis >= 0)
          out.push_back(IntervalHit(*collider, center, halfExtents, direction, at, axis));
        return true;
      },
      ToBullet(direction), distance);
  const btVector3 from = ToBullet(center);
  const btVector3 to = ToBullet(center + direction * distance);
  PhysicsWorld::Instance().broadphase().rayTest(from, to, visitor, ToBullet(-halfExtents), ToBullet(halfExtents));
}

}  // namespace engine
