/*
 * Runs the same box queries with Physics::setFastBoxQueries on and off and demands matching
 * answers, then holds batched sweeps against single casts. BuildWorld makes the colliders from a
 * generator with a fixed seed, and the probes go on drawing from that same generator, so an extra
 * draw while building shifts every later probe. The switch is state shared by the queries, so it
 * is set just before each side of a comparison. A closing count of hits keeps a test from passing
 * on empty answers alone.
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
  // Names are unique, "c0" to "c299", so comparing lists of names compares the colliders
  // themselves. Of the ten kinds, 0 to 4 give upright boxes, 5 a rotated box, 6 and 7 spheres, and
  // 8 and 9 capsules.
  void BuildWorld(std::mt19937& random) {
    std::uniform_real_distribution<float> place(-10.0f, 10.0f);
    std::uniform_real_distribution<float> extent(0.2f, 2.0f);
    std::uniform_int_distribution<int> kind(0, 9);
    for (int i = 0; i < 300; ++i) {
      const std::string name = "c" + std::to_string(i);
      const Vector3 position{place(random), place(random) * 0.3f, place(random)};
      const int k = kind(random);
      if (k < 6) {
        // Boxes take layers 0, 1 and 2 in turn, which gives the masks 0b101 and 0b110 in the tests
        // something to leave out.
        BoxCollider* box = Box(name, position, {extent(random), extent(random), extent(random)}, i % 3);
        // The factor 9 stretches the range of -10 to 10 into angles of -90 to 90 degrees.
        if (k == 5) box->transform()->setRotation(Quaternion::Euler(0, place(random) * 9, place(random) * 9));
        built.push_back(box);
      } else if (k < 8) {
        built.push_back(Sphere(name, position, extent(random) * 0.5f));
      } else {
        GameObject* object = GameObject::Create(name);
        object->transform()->setPosition(position);
        CapsuleCollider* capsule = object->AddComponent<CapsuleCollider>();
        capsule->setRadius(extent(random) * 0.4f);
        built.push_back(capsule);
      }
    }
  }

  // Kept in creation order, so the batch test can pick colliders to move by index.
  std::vector<Collider*> built;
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
    // Every fourth probe sees layers 0 and 2 only, so both paths must filter by layer alike.
    const int mask = i % 4 == 0 ? 0b101 : Physics::kAllLayers;
    Physics::setFastBoxQueries(true);
    const auto fast = NamesOf(Physics::OverlapBox(center, half, Quaternion::identity(), mask));
    const bool fastCheck = Physics::CheckBox(center, half, Quaternion::identity(), mask);
    Physics::setFastBoxQueries(false);
    const auto general = NamesOf(Physics::OverlapBox(center, half, Quaternion::identity(), mask));
    SCOPED_TRACE(i);
    EXPECT_EQ(fast, general);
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
    // This must stop the test on a mismatch, because the loop below indexes both lists by the size
    // of the first.
    ASSERT_EQ(NamesOf(fast), NamesOf(general));
    auto byName = [](const RaycastHit& a, const RaycastHit& b) {
      return a.collider->gameObject()->name() < b.collider->gameObject()->name();
    };
    // The two paths may report hits in different orders, so both lists are sorted by name before
    // hits are compared pairwise.
    std::sort(fast.begin(), fast.end(), byName);
    std::sort(general.begin(), general.end(), byName);
    for (std::size_t h = 0; h < fast.size(); ++h) {
      EXPECT_NEAR(fast[h].distance, general[h].distance, 2e-3f) << fast[h].collider->gameObject()->name();
      // A sweep that starts in contact has distance 0, and its normal is left out of the
      // comparison.
      if (fast[h].distance > 0) {
        EXPECT_GT(Vector3::Dot(fast[h].normal, general[h].normal), 0.99f);
      }
    }
    hits += static_cast<int>(fast.size());
  }
  EXPECT_GT(hits, 200);
}

// Sweeps batched in one walk answer what a cast of each alone answers, hit
// for hit and in the same order, for neighbour-like clusters of probes swept
// along an axis (one walk) and otherwise (one cast each), while colliders
// keep moving a little or a lot between batches.
TEST_F(FastBoxPathTest, BatchedSweepsAnswerAsSingleCasts) {
  std::mt19937 random(23);
  BuildWorld(random);
  const std::vector<Collider*>& colliders = built;
  std::uniform_real_distribution<float> place(-10.0f, 10.0f);
  std::uniform_real_distribution<float> extent(0.05f, 1.0f);
  std::uniform_real_distribution<float> nudge(-0.08f, 0.08f);
  std::uniform_int_distribution<int> size(1, 8);
  // Three directions lie along an axis, one of them not of unit length, and the last is diagonal.
  // Directions repeat every 4 batches and masks every 5, so each pairing comes up within 20
  // batches.
  const Vector3 directions[] = {Vector3::down(), Vector3(1, 0, 0), Vector3(0, 0, -2), Vector3(1, -1, 0.5f)};
  int hits = 0;
  for (int batch = 0; batch < 200; ++batch) {
    for (int m = 0; m < 10; ++m) {
      // Each batch moves the next ten colliders, wrapping round after 30 batches of the 300.
      Transform* t = colliders[static_cast<std::size_t>(batch * 10 + m) % colliders.size()]->transform();
      const float jump = m == 0 ? 3.0f : 1.0f;  // one collider a batch jumps out of its leaf
      t->setPosition(t->position() + Vector3(nudge(random), nudge(random), nudge(random)) * jump);
    }
    const Vector3 middle{place(random), place(random) * 0.3f, place(random)};
    const Vector3 half{extent(random), extent(random), extent(random)};
    const Vector3& direction = directions[batch % 4];
    const int mask = batch % 5 == 0 ? 0b110 : Physics::kAllLayers;
    std::vector<Vector3> centers;
    // The probes sit on a 3 by 3 grid with a spacing of 1.5 around the middle: i = 4 is the middle
    // itself, and i = 8 is offset by (1.5, 0, 1.5).
    for (int i = size(random); i > 0; --i)
      centers.push_back(middle + Vector3(float(i % 3 - 1), 0.0f, float(i / 3 - 1)) * 1.5f);
    std::vector<std::vector<RaycastHit>> batched(centers.size());
    Physics::BoxCastAllInto(centers, half, direction, batched, 6.0f, mask);
    for (std::size_t i = 0; i < centers.size(); ++i) {
      SCOPED_TRACE(testing::Message() << "batch " << batch << " probe " << i);
      const std::vector<RaycastHit> alone =
          Physics::BoxCastAll(centers[i], half, direction, Quaternion::identity(), 6.0f, mask);
      // Equal sizes are required before batched[i] is indexed by the hits of the single cast.
      ASSERT_EQ(batched[i].size(), alone.size());
      for (std::size_t h = 0; h < alone.size(); ++h) {
        EXPECT_EQ(batched[i][h].collider, alone[h].collider);
        // Floats are compared exactly, since batching may not change even the rounding of an
        // answer.
        EXPECT_EQ(batched[i][h].distance, alone[h].distance);
        EXPECT_EQ(batched[i][h].point, alone[h].point);
        EXPECT_EQ(batched[i][h].normal, alone[h].normal);
      }
      hits += static_cast<int>(alone.size());
    }
  }
  EXPECT_GT(hits, 300);
}

}  // namespace
}  // namespace engine::test
