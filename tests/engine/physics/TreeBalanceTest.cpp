#include <bit>

#include <btBulletCollisionCommon.h>

#include "engine/physics/TreeBalancer.h"
#include "tests/engine/physics/PhysicsTest.h"

namespace engine::test {
namespace {

class TreeBalanceTest : public PhysicsTest {
 protected:
  static int DeepestLeaf() {
    int deepest = 0;
    for (const Collider* collider : PhysicsWorld::Instance().colliders()) {
      auto* proxy = static_cast<btDbvtProxy*>(collider->collisionObject()->getBroadphaseHandle());
      deepest = std::max(deepest, TreeBalancer::DepthOf(proxy->leaf));
    }
    return deepest;
  }
  static int BalancedDepth() {
    return std::bit_width(static_cast<unsigned>(PhysicsWorld::Instance().colliders().size()));
  }
};

// Bullet hangs leaves arriving in grid order off each other in a chain as
// deep as the grid is long; the rebuilt regions keep every leaf within a few
// times the balanced depth, and the rebuilt tree still finds every box.
TEST_F(TreeBalanceTest, AGridAddedBoxByBoxStaysShallowAndFindable) {
  constexpr int kSide = 48;
  for (int x = 0; x < kSide; ++x) {
    for (int z = 0; z < kSide; ++z) Box("tile", {float(x), 0, float(z)});
  }
  EXPECT_LE(DeepestLeaf(), 2 * BalancedDepth() + 4);

  // Moving a row one by one re-inserts leaves in order too.
  for (int z = 0; z < kSide; ++z) {
    Collider* found[4];
    ASSERT_EQ(Physics::OverlapBoxNonAlloc({5, 0, float(z)}, {0.1f, 0.1f, 0.1f}, found), 1);
    found[0]->transform()->setPosition({5, 3, float(z)});
    ASSERT_EQ(Physics::OverlapBoxNonAlloc({5, 3, float(z)}, {0.1f, 0.1f, 0.1f}, found), 1) << z;
  }
  EXPECT_LE(DeepestLeaf(), 2 * BalancedDepth() + 4);
  int missing = 0;
  for (int x = 0; x < kSide; ++x) {
    for (int z = 0; z < kSide; ++z) {
      const float y = x == 5 ? 3.0f : 0.0f;
      missing += Physics::OverlapBox({float(x), y, float(z)}, {0.1f, 0.1f, 0.1f}).size() != 1;
    }
  }
  EXPECT_EQ(missing, 0);
}

}  // namespace
}  // namespace engine::test
