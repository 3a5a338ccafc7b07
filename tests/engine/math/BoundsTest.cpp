/*
 * Checks the axis-aligned box types: Bounds, stored by centre and size with float coordinates, and
 * BoundsInt, which covers whole cells. The cases sit on the edges where the rules show: touching
 * faces, points just outside, rays that start inside, and the upper limit of an integer box. Float
 * boxes include their faces on both sides, while integer boxes leave out the maximum.
 */
#include "engine/math/Bounds.h"

#include <gtest/gtest.h>

#include "engine/math/BoundsInt.h"

namespace engine {
namespace {

TEST(BoundsTest, CentreAndSizeGiveCorners) {
  // Extents are half the size: (2, 4, 6) gives (1, 2, 3), so the corners are the centre minus and
  // plus that.
  Bounds b(Vector3(1, 2, 3), Vector3(2, 4, 6));
  EXPECT_EQ(b.extents(), Vector3(1, 2, 3));
  EXPECT_EQ(b.min(), Vector3(0, 0, 0));
  EXPECT_EQ(b.max(), Vector3(2, 4, 6));
  b.SetMinMax(Vector3(-1, -1, -1), Vector3(3, 1, 1));
  EXPECT_EQ(b.center(), Vector3(1, 0, 0));
  EXPECT_EQ(b.size(), Vector3(4, 2, 2));
  // Moving the minimum keeps the maximum and so changes centre and size: x now runs from -3 to 3,
  // a size of 6.
  b.setMin(Vector3(-3, -1, -1));
  EXPECT_EQ(b.max(), Vector3(3, 1, 1));
  EXPECT_EQ(b.size(), Vector3(6, 2, 2));
}

TEST(BoundsTest, EncapsulateGrowsOnlyAsFarAsNeeded) {
  // A zero-size box at a point, grown to hold other points and boxes.
  Bounds b(Vector3(1, 1, 1), Vector3::zero());
  // Each axis grows on its own: x stretches up to 3, y down to 0, and z stays at 1.
  b.Encapsulate(Vector3(3, 0, 1));
  EXPECT_EQ(b.min(), Vector3(1, 0, 1));
  EXPECT_EQ(b.max(), Vector3(3, 1, 1));
  b.Encapsulate(Vector3(2, 0.5f, 1));  // inside: no change
  EXPECT_EQ(b.min(), Vector3(1, 0, 1));
  EXPECT_EQ(b.max(), Vector3(3, 1, 1));
  // This box spans -1..1 in x and y and 4..6 in z. The union keeps the old maximum x of 3 and the
  // old minimum z of 1.
  b.Encapsulate(Bounds(Vector3(0, 0, 5), Vector3(2, 2, 2)));
  EXPECT_EQ(b.min(), Vector3(-1, -1, 1));
  EXPECT_EQ(b.max(), Vector3(3, 1, 6));
}

TEST(BoundsTest, ExpandAddsTheAmountToTheSize) {
  Bounds b(Vector3(5, 5, 5), Vector3(1, 2, 3));
  // The amount goes onto the whole size, not onto each side: a size of 1 becomes 1.01, so each
  // face moves by 0.005.
  b.Expand(0.01f);
  EXPECT_EQ(b.size(), Vector3(1.01f, 2.01f, 3.01f));
  EXPECT_EQ(b.center(), Vector3(5, 5, 5));
  // Negative components shrink an axis: z goes from 3.01 to 2.01.
  b.Expand(Vector3(1, 0, -1));
  EXPECT_EQ(b.size(), Vector3(2.01f, 2.01f, 2.01f));
}

TEST(BoundsTest, TouchingBoxesIntersect) {
  const Bounds unit(Vector3::zero(), Vector3(2, 2, 2));  // -1..1
  struct Case {
    Vector3 center;
    bool intersects;
  };
  const Case cases[] = {
      {{0.5f, 0, 0}, true},   // overlapping
      {{2, 0, 0}, true},      // sharing the x = 1 face
      {{2, 2, 2}, true},      // sharing only a corner
      {{2.001f, 0, 0}, false},
      {{0, -2.001f, 0}, false},
      {{0, 0, 0}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.center.x << ", " << c.center.y << ", " << c.center.z);
    const Bounds other(c.center, Vector3(2, 2, 2));
    EXPECT_EQ(unit.Intersects(other), c.intersects);
    // Asked in both directions, because the result must not depend on which box is the receiver.
    EXPECT_EQ(other.Intersects(unit), c.intersects);
  }
}

TEST(BoundsTest, ContainsIncludesTheFacesAndClosestPointClamps) {
  const Bounds b(Vector3::zero(), Vector3(2, 2, 2));
  EXPECT_TRUE(b.Contains(Vector3(1, 1, 1)));
  EXPECT_TRUE(b.Contains(Vector3(-1, 0, 0.5f)));
  EXPECT_FALSE(b.Contains(Vector3(1.0001f, 0, 0)));
  EXPECT_EQ(b.ClosestPoint(Vector3(0.5f, 0, 0)), Vector3(0.5f, 0, 0));
  // Each axis is clamped separately: 3 goes to 1, -5 goes to -1, and 0.5 is already within range.
  EXPECT_EQ(b.ClosestPoint(Vector3(3, -5, 0.5f)), Vector3(1, -1, 0.5f));
  // The closest point is (1, -1, 0), leaving offsets of 2 and -2, and 4 + 4 = 8. Points inside
  // give 0.
  EXPECT_FLOAT_EQ(b.SqrDistance(Vector3(3, -3, 0)), 8.0f);
  EXPECT_EQ(b.SqrDistance(Vector3(0.2f, 0.2f, 0.2f)), 0.0f);
}

TEST(BoundsTest, IntersectRayReportsTheEntryDistance) {
  const Bounds b(Vector3(0, 0, 10), Vector3(2, 2, 2));  // z 9..11
  struct Case {
    Vector3 origin, direction;
    bool hit;
    float distance;
  };
  // The distance is measured along the normalised direction: (0, 0.1, 1) has length 1.0049876, so
  // reaching z = 9 takes that many times 9. From inside the box the entry face lies behind the
  // origin, which gives a hit with a negative distance: from z = 10 back to z = 9 is -1.
  const Case cases[] = {
      {{0, 0, 0}, {0, 0, 1}, true, 9.0f},
      {{0, 0, 0}, {0, 0, -1}, false, 0.0f},     // box behind
      {{5, 0, 0}, {0, 0, 1}, false, 0.0f},      // parallel, beside it
      {{0, 0, 10}, {0, 0, 1}, true, -1.0f},     // starting inside
      {{-3, 0, 10}, {1, 0, 0}, true, 2.0f},
      {{0, 0, 0}, {0, 0.1f, 1}, true, 9.0f * 1.0049876f},  // slanted, still through the near face
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.origin.x << ", " << c.origin.z << " dir " << c.direction.y);
    // Starts at a value no case expects, which shows that a miss also writes the distance, as 0.
    float distance = 123.0f;
    EXPECT_EQ(b.IntersectRay(Ray(c.origin, c.direction), distance), c.hit);
    EXPECT_NEAR(distance, c.distance, 1e-4f);
  }
}

TEST(BoundsTest, BoundsIntContainsMinButNotMax) {
  // Size (2, 3, 1) from the origin covers x 0 and 1, y 0 to 2 and z 0 only.
  BoundsInt cells(Vector3Int(0, 0, 0), Vector3Int(2, 3, 1));
  EXPECT_TRUE(cells.Contains(Vector3Int(0, 0, 0)));
  EXPECT_TRUE(cells.Contains(Vector3Int(1, 2, 0)));
  EXPECT_FALSE(cells.Contains(Vector3Int(2, 0, 0)));
  EXPECT_FALSE(cells.Contains(Vector3Int(0, 0, 1)));
  // The minimum moves up to (1, 1, 0) while the upper corner stays at (2, 3, 1), which leaves a
  // size of (1, 2, 1). The centre is the minimum plus half of that: (1.5, 2, 0.5).
  cells.ClampToBounds(BoundsInt(Vector3Int(1, 1, 0), Vector3Int(5, 5, 5)));
  EXPECT_EQ(cells, BoundsInt(Vector3Int(1, 1, 0), Vector3Int(1, 2, 1)));
  EXPECT_EQ(cells.center(), Vector3(1.5f, 2, 0.5f));
}

}  // namespace
}  // namespace engine
