#include <cstdint>

#include <btBulletCollisionCommon.h>

#include "engine/core/DestroyQueue.h"
#include "engine/core/ObjectPool.h"
#include "tests/engine/physics/PhysicsTest.h"

namespace engine::test {
namespace {

class ColliderObjectTest : public PhysicsTest {
 protected:
  // A row of boxes and spheres built as units, as a loader builds them.
  static std::vector<Collider*> BuildRow(int count) {
    std::vector<Collider*> colliders;
    for (int i = 0; i < count; ++i) {
      ObjectPool::KeepTogether together;
      const Vector3 at(float(2 * i), 0, 0);
      colliders.push_back(i % 2 == 0 ? static_cast<Collider*>(Box("box", at)) : Sphere("sphere", at, 0.5f));
    }
    return colliders;
  }
  static void DestroyAll(const std::vector<Collider*>& colliders) {
    for (Collider* c : colliders) Object::DestroyImmediate(c->gameObject());
    DestroyQueue::instance().ReleaseBuried();
  }
};

// The Bullet object sits in the pool at Bullet's alignment, belongs to its
// collider, and its slot goes back whole: building and destroying the same
// row again and again holds the pool's size steady.
TEST_F(ColliderObjectTest, BulletObjectsAreAlignedOwnedAndGivenBack) {
  DestroyAll(BuildRow(16));
  const std::size_t steady = ObjectPool::bytesInUse();
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    const std::vector<Collider*> row = BuildRow(16);
    for (Collider* c : row) {
      const btCollisionObject* object = c->collisionObject();
      ASSERT_NE(object, nullptr);
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(object) % 16, 0u);
      EXPECT_EQ(object->getUserPointer(), c);
    }
    Collider* found[4];
    ASSERT_EQ(Physics::OverlapBoxNonAlloc({6, 0, 0}, {0.1f, 0.1f, 0.1f}, found), 1);
    EXPECT_EQ(found[0], row[3]);
    DestroyAll(row);
    EXPECT_EQ(ObjectPool::bytesInUse(), steady);
  }
}

}  // namespace
}  // namespace engine::test
