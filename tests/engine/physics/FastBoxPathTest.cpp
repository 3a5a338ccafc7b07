/*
 * Runs the same box queries twice, with the fast path switched on and then off, and compares the
 * answers. Both tests first fill the world from a fixed seed, then fire random overlap or sweep
 * queries into it. Colliders are compared by name, which is unique within a world. Each test also
 * demands a minimum number of hits, since two paths that both find nothing would agree without
 * proving anything.
 */
#include <cmath>
#include <random>

#include "tests/engine/physics/PhysicsTest.h"

namespace engine::test {
namespace {

// The broadphase path for axis-aligned boxes must answer what Bullet's
// general path answers, over a random world of boxes (some rotated),
// spheres and capsules.
class FastBoxPathTest : public PhysicsTest {
 protected:
  void BuildWorld(std::mt19937& random) {
    std::uniform_real_distribution<float> place(-10.0f, 10.0f);
    std::uniform_real_distribution<float> extent(0.2f, 2.0f);
    std::uniform_int_distribution<int> kind(0, 9);
    for (int i = 0; i < 300; ++i) {
      const std::string name = "c" + std::to_string(i);
      const Vector3 position{place(random), place(random) * 0.3f, place(random)};
      // Of the ten values, 0 to 5 make a box, with 5 a rotated one, 6 and 7 a sphere, 8 and 9 a
      // capsule.
      const int k = kind(random);
      if (k < 6) {
        BoxCollider* box = Box(name, position, {extent(random), extent(random), extent(random)}, i % 3);
        // Angles reach 90 either way; these boxes are no longer axis-aligned, so the fast path has
        // to cope with them among the others.
        if (k == 5) box->transform()->setRotation(Quaternion::Euler(0, place(random) * 9, place(random) * 9));
      } else if (k < 8) {
        Sphere(name, position, extent(random) * 0.5f);
      } else {
        GameObject* object = GameObject::Create(name);
        object->transform()->setPosition(position);
        object->AddComponent<CapsuleCollider>()->setRadius(extent(random) * 0.4f);
      }
    }
  }
};

TEST_F(FastBoxPathTest, OverlapsAgreeWithGeneralPath) {
  std::mt19937 random(7);
  BuildWorld(random);
  std::uniform_real_distribution<float> place(-10.0f, 10.0f);
  std::uniform_real_distribution<float> extent(0.05f, 2.0f);
  int nonEmpty = 0;
  for (int i = 0; i < 400; ++i) {
    const Vector3 center{place(random), place(random) * 0.3f, place(random)};
    const Vector3 half{extent(random), extent(random), extent(random)};
    // Every fourth query accepts only bits 0 and 2, so mask filtering is compared as well.
    const int mask = i % 4 == 0 ? 0b101 : Physics::kAllLayers;
    Physics::setFastBoxQueries(true);
    const auto fast = NamesOf(Physics::OverlapBox(center, half, Quaternion::identity(), mask));
    const bool fastCheck = Physics::CheckBox(center, half, Quaternion::identity(), mask);
    Physics::setFastBoxQueries(false);
    const auto general = NamesOf(Physics::OverlapBox(center, half, Quaternion::identity(), mask));
    SCOPED_TRACE(i);
    EXPECT_EQ(fast, general);
    // The fast yes-or-no check is held against the general path's list, not against the fast list,
    // so an error shared by both fast calls would show.
    EXPECT_EQ(fastCheck, !general.empty());
    nonEmpty += general.empty() ? 0 : 1;
  }
  EXPECT_GT(nonEmpty, 100);  // the table exercises real overlaps
}

TEST_F(FastBoxPathTest, SweepsAgreeWithGeneralPath) {
  std::mt19937 random(11);
  BuildWorld(random);
  std::uniform_real_distribution<float> place(-10.0f, 10.0f);
  std::uniform_real_distribution<float> extent(0.05f, 1.0f);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  int hits = 0;
  for (int i = 0; i < 300; ++i) {
    const Vector3 center{place(random), place(random) * 0.3f, place(random)};
    const Vector3 half{extent(random), extent(random), extent(random)};
    // Straight down (the tile kit's sweep) and random directions.
    const Vector3 direction = i % 2 == 0 ? Vector3::down() : Vector3(unit(random), unit(random), unit(random));
    Physics::setFastBoxQueries(true);
    std::vector<RaycastHit> fast = Physics::BoxCastAll(center, half, direction, Quaternion::identity(), 8.0f);
    Physics::setFastBoxQueries(false);
    std::vector<RaycastHit> general = Physics::BoxCastAll(center, half, direction, Quaternion::identity(), 8.0f);
    SCOPED_TRACE(i);
    // This has to be an ASSERT: the loop below indexes both lists by the size of the first.
    ASSERT_EQ(NamesOf(fast), NamesOf(general));
    auto byName = [](const RaycastHit& a, const RaycastHit& b) {
      return a.collider->gameObject()->name() < b.collider->gameObject()->name();
    };
    // The paths may report hits in different orders, so both lists are sorted by name to pair up
    // the same collider.
    std::sort(fast.begin(), fast.end(), byName);
    std::sort(general.begin(), general.end(), byName);
    for (std::size_t h = 0; h < fast.size(); ++h) {
      // The two paths compute the distance differently, so a small tolerance is allowed.
      EXPECT_NEAR(fast[h].distance, general[h].distance, 2e-3f) << fast[h].collider->gameObject()->name();
      // Normals are compared only for hits met along the way, not at distance zero, where the box
      // touches the collider from the start. A dot product above 0.99 allows about 8 degrees
      // between unit normals.
      if (fast[h].distance > 0) {
        EXPECT_GT(Vector3::Dot(fast[h].normal, general[h].normal), 0.99f);
      }
    }
    hits += static_cast<int>(fast.size());
  }
  EXPECT_GT(hits, 200);
}

}  // namespace
}  // namespace engine::test
