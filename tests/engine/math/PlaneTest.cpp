/*
 * Checks planes stored as a unit normal and a distance, where the signed distance of a point is
 * the dot product with the normal plus that distance. Side tests, ray hits, closest points and
 * moves all follow from this one formula. Most expected values can be worked out from it by hand.
 */
#include "engine/math/Plane.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(PlaneTest, SidesAreStrictlyPositive) {
  // The stored distance is minus the dot product of normal and point, so a plane at y = 2 holds
  // -2, and y = 5 lies 5 - 2 = 3 above it.
  const Plane ground(Vector3::up(), Vector3(0, 2, 0));
  EXPECT_FLOAT_EQ(ground.distance(), -2.0f);
  EXPECT_FLOAT_EQ(ground.GetDistanceToPoint(Vector3(5, 5, 5)), 3.0f);
  EXPECT_FALSE(ground.GetSide(Vector3(7, 2, -3)));  // on the plane
  EXPECT_TRUE(ground.GetSide(Vector3(0, 2.001f, 0)));
  EXPECT_FALSE(ground.GetSide(Vector3(0, 1, 0)));
  // A point on the plane counts with the negative side.
  EXPECT_TRUE(ground.SameSide(Vector3(0, 2, 0), Vector3(0, -9, 0)));
  EXPECT_FALSE(ground.SameSide(Vector3(0, 3, 0), Vector3(0, 1, 0)));
}

TEST(PlaneTest, RaycastReportsHitsInFrontOnly) {
  const Plane wall(Vector3::back(), Vector3(0, 0, 10));  // faces the origin
  struct Case {
    Vector3 origin, direction;
    bool hit;
    float enter;
  };
  // For the slanted ray, (0, 3, 4) becomes (0, 0.6, 0.8), and 10 / 0.8 = 12.5.
  const Case cases[] = {
      {{0, 0, 0}, {0, 0, 1}, true, 10.0f},
      {{0, 0, 0}, {0, 0, -1}, false, -10.0f},  // behind the ray
      {{0, 0, 0}, {1, 0, 0}, false, 0.0f},     // parallel
      {{0, 0, 0}, {0, 3, 4}, true, 12.5f},     // direction normalised by the ray
      {{0, 0, 20}, {0, 0, -2}, true, 10.0f},   // from the back side
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.direction.x << ", " << c.direction.y << ", " << c.direction.z);
    // The odd start value shows that enter is written on a miss too: a negative distance behind
    // the ray, 0 when parallel.
    float enter = 123.0f;
    EXPECT_EQ(wall.Raycast(Ray(c.origin, c.direction), enter), c.hit);
    EXPECT_NEAR(enter, c.enter, 1e-4f);
  }
}

TEST(PlaneTest, ConstructionAndMovement) {
  const Plane fromPoints(Vector3(0, 1, 0), Vector3(0, 1, 1), Vector3(1, 1, 0));
  EXPECT_EQ(fromPoints.normal(), Vector3::up());  // Cross(b - a, c - a)
  EXPECT_FLOAT_EQ(fromPoints.distance(), -1.0f);
  EXPECT_EQ(Plane(Vector3(0, 10, 0), 3.0f).normal(), Vector3::up());

  EXPECT_EQ(fromPoints.ClosestPointOnPlane(Vector3(4, -6, 2)), Vector3(4, 1, 2));
  Plane moved = fromPoints;
  // Only movement along the normal counts: the 5 on x changes nothing and the 2 on y lifts the
  // plane to y = 3.
  moved.Translate(Vector3(5, 2, 0));
  EXPECT_FLOAT_EQ(moved.GetDistanceToPoint(Vector3(0, 3, 0)), 0.0f);
  EXPECT_FLOAT_EQ(Plane::Translate(fromPoints, Vector3(0, -1, 0)).GetDistanceToPoint(Vector3::zero()), 0.0f);

  const Plane flipped = fromPoints.flipped();
  EXPECT_EQ(flipped.normal(), Vector3::down());
  // Flipping negates normal and distance together, so the surface stays put and signed distances
  // change sign: -3 + 1 = -2.
  EXPECT_FLOAT_EQ(flipped.GetDistanceToPoint(Vector3(0, 3, 0)), -2.0f);
  Plane inPlace = fromPoints;
  inPlace.Flip();
  EXPECT_EQ(inPlace.normal(), flipped.normal());
  EXPECT_EQ(inPlace.distance(), flipped.distance());
}

}  // namespace
}  // namespace engine
