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
  static btDbvtNode* LeafOf(const Collider& collider) {
    return static_cast<btDbvtProxy*>(collider.collisionObject()->getBroadphaseHandle())->leaf;
  }
  static const btDbvtNode* RootOf(const btDbvtNode* node) {
    while (node->parent != nullptr) node = node->parent;
    return node;
  }
  // Every inner volume must hold both children's, or walks miss leaves.
  static bool VolumesNest(const btDbvtNode* node) {
    if (node->isleaf()) return true;
    return node->volume.Contain(node->childs[0]->volume) && node->volume.Contain(node->childs[1]->volume) &&
           VolumesNest(node->childs[0]) && VolumesNest(node->childs[1]);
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

// Leaves carry room beyond Bullet's margin, so a box swinging back and forth
// by up to one and a half margins stays inside its leaf instead of being
// re-inserted on every step; the tree stays nested and the box is found
// where it is.
TEST_F(TreeBalanceTest, BoxesSwingingInPlaceRarelyLeaveTheirLeaves) {
  struct Case {
    const char* name;
    float swing;
    int maxExits;
  };
  const Case cases[] = {
      {"half the margin", gDbvtMargin * 0.5f, 0},
      {"the margin", gDbvtMargin, 0},
      {"one and a half margins", gDbvtMargin * 1.5f, 0},
  };
  for (int x = 0; x < 8; ++x) {
    for (int z = 0; z < 8; ++z) Box("tile", {float(x), 0, float(z)});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BoxCollider* box = Box("swinging", {3.5f, 2, 3.5f});
    Physics::SyncTransforms();
    int exits = 0;
    for (int step = 0; step < 12; ++step) {
      const float y = step % 2 == 0 ? 2 + c.swing : 2.0f;
      const btVector3 before = LeafOf(*box)->volume.Mins();
      box->transform()->setPosition({3.5f, y, 3.5f});
      Physics::SyncTransforms();
      exits += LeafOf(*box)->volume.Mins() != before;
      // The proxy holds the exact box padded by the contact threshold, as Bullet's own update leaves it.
      const btBroadphaseProxy* proxy = box->collisionObject()->getBroadphaseHandle();
      EXPECT_FLOAT_EQ(proxy->m_aabbMin.y(), y - 0.5f - gContactBreakingThreshold) << step;
      EXPECT_FLOAT_EQ(proxy->m_aabbMax.y(), y + 0.5f + gContactBreakingThreshold) << step;
      ASSERT_TRUE(VolumesNest(RootOf(LeafOf(*box)))) << step;
      const std::vector<Collider*> found = Physics::OverlapBox({3.5f, y, 3.5f}, {0.1f, 0.1f, 0.1f});
      ASSERT_EQ(found.size(), 1u) << step;
      EXPECT_EQ(found[0], box) << step;
    }
    EXPECT_LE(exits, c.maxExits);
    GameObject::DestroyImmediate(box->gameObject());
  }
}

}  // namespace
}  // namespace engine::test
