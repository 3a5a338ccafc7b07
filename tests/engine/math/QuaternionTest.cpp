/*
 * Checks rotations mostly by what they do to known directions, because one rotation can be written
 * as several quaternions and Euler triples. Quaternion equality itself ignores the overall sign
 * and allows a small angle, and many tests here rely on that, so its limits have a test of their
 * own. The rest covers conversion to and from Euler angles and axis-angle form, look and from-to
 * rotations, composition, and interpolation.
 */
#include "engine/math/Quaternion.h"

#include <gtest/gtest.h>

#include <cmath>

namespace engine {
namespace {

void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance = 1e-4f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance) << "x";
  EXPECT_NEAR(actual.y, expected.y, tolerance) << "y";
  EXPECT_NEAR(actual.z, expected.z, tolerance) << "z";
}

// Products apply right to left, so the z turn stands last. For (30, -45, 0), pitching forward by
// 30 gives (0, -0.5, 0.866), and the yaw of -45 then splits 0.866 into -0.6124 on x and 0.6124 on
// z.
TEST(QuaternionTest, EulerAppliesZThenXThenY) {
  // The isometric tile angle: forward turned by (30, -45, 0).
  ExpectNear(Quaternion::Euler(30, -45, 0) * Vector3::forward(), Vector3(-0.6124f, -0.5f, 0.6124f));
  EXPECT_EQ(Quaternion::Euler(10, 20, 30),
            Quaternion::AngleAxis(20, Vector3::up()) * Quaternion::AngleAxis(10, Vector3::right()) *
                Quaternion::AngleAxis(30, Vector3::forward()));
  EXPECT_EQ(Quaternion::Euler(Vector3(10, 20, 30)), Quaternion::Euler(10, 20, 30));
}

// The three cases cycle through the axes, so a single swapped sign or a right-handed formula fails
// at least one of them.
TEST(QuaternionTest, PositiveTurnsAreClockwiseSeenFromTheAxis) {
  ExpectNear(Quaternion::AngleAxis(90, Vector3::up()) * Vector3::forward(), Vector3::right());
  ExpectNear(Quaternion::AngleAxis(90, Vector3::right()) * Vector3::up(), Vector3::forward());
  ExpectNear(Quaternion::AngleAxis(90, Vector3::forward()) * Vector3::right(), Vector3::up());
  // The axis need not be unit length; a zero axis is no turn.
  ExpectNear(Quaternion::AngleAxis(90, Vector3(0, 7, 0)) * Vector3::forward(), Vector3::right());
  EXPECT_EQ(Quaternion::AngleAxis(90, Vector3::zero()), Quaternion::identity());
}

TEST(QuaternionTest, EulerAnglesRoundTripToTheSameRotation) {
  // Several rows cannot come back as they went in. At a pitch of 90 only y - z matters, so (90,
  // 30, 40) is the same turn as (90, 350, 0); and (179, 181, -179) is the same turn as (1, 1, 1).
  // That is why rotations are compared below, not angles.
  const Vector3 cases[] = {
      {0, 0, 0},      {30, -45, 0},  {10, 20, 30},   {-10, 200, 370}, {89.9f, 10, 20},
      {90, 30, 0},    {90, 30, 40},  {-90, 15, 25},  {270, 0, 0},     {179, 181, -179},
      {45, 45, 45},   {0, 0, 180},   {180, 0, 0},    {-0.0001f, 0, 0},
  };
  for (const Vector3& degrees : cases) {
    SCOPED_TRACE(testing::Message() << degrees.x << ", " << degrees.y << ", " << degrees.z);
    const Quaternion q = Quaternion::Euler(degrees);
    const Vector3 angles = q.eulerAngles();
    for (int axis = 0; axis < 3; ++axis) {
      EXPECT_GE(angles[axis], 0.0f);
      // Small negative angles are the hard case: adding 360 in float can round to exactly 360,
      // which this bound refuses.
      EXPECT_LT(angles[axis], 360.0f);
    }
    const Quaternion back = Quaternion::Euler(angles);
    EXPECT_EQ(back, q) << "angles " << angles.x << ", " << angles.y << ", " << angles.z;
    ExpectNear(back * Vector3(0.3f, -0.5f, 0.8f), q * Vector3(0.3f, -0.5f, 0.8f), 2e-4f);
  }
  // Simple angles come back as they went in (normalised to 0..360).
  ExpectNear(Quaternion::Euler(30, -45, 0).eulerAngles(), Vector3(30, 315, 0), 1e-3f);
  ExpectNear(Quaternion::Euler(10, 20, 30).eulerAngles(), Vector3(10, 20, 30), 1e-3f);
}

// The directions need not be unit length, hence normalized() in the comparison. Straight up is
// parallel to the default up vector, so their cross product vanishes and the right axis must come
// from elsewhere.
TEST(QuaternionTest, LookRotationPointsForwardAndKeepsUpUpright) {
  const Vector3 directions[] = {{0, 0, 1}, {1, 0, 0}, {0, 0, -1}, {-1, 2, 3}, {0.2f, -0.9f, 0.1f}};
  for (const Vector3& direction : directions) {
    SCOPED_TRACE(testing::Message() << direction.x << ", " << direction.y << ", " << direction.z);
    const Quaternion q = Quaternion::LookRotation(direction);
    ExpectNear(q * Vector3::forward(), direction.normalized());
    // Right stays horizontal, up stays in the upper half.
    EXPECT_NEAR((q * Vector3::right()).y, 0.0f, 1e-5f);
    EXPECT_GT((q * Vector3::up()).y, 0.0f);
  }
  EXPECT_EQ(Quaternion::LookRotation(Vector3::forward()), Quaternion::identity());
  // A zero direction gives no turn instead of NaN.
  EXPECT_EQ(Quaternion::LookRotation(Vector3::zero()), Quaternion::identity());
  // Looking straight up still looks up.
  ExpectNear(Quaternion::LookRotation(Vector3::up()) * Vector3::forward(), Vector3::up());
}

TEST(QuaternionTest, FromToRotationTurnsOneDirectionIntoTheOther) {
  // Opposite directions have a zero cross product and so no unique axis. Two such pairs, on z and
  // on x, catch a fallback axis that happens to be parallel to one of them. The last pair differs
  // only in length and needs no turn.
  const Vector3 pairs[][2] = {
      {{1, 0, 0}, {0, 1, 0}}, {{0, 0, 1}, {0, 0, -1}}, {{1, 0, 0}, {-1, 0, 0}}, {{1, 2, 3}, {-3, 0.5f, 2}},
      {{0, 5, 0}, {0, 1, 0}},
  };
  for (const auto& pair : pairs) {
    ExpectNear(Quaternion::FromToRotation(pair[0], pair[1]) * pair[0].normalized(), pair[1].normalized());
  }
}

TEST(QuaternionTest, EqualityTreatsNegatedQuaternionsAsTheSameRotation) {
  const Quaternion q = Quaternion::Euler(10, 20, 30);
  // Negating all four components gives a dot product of -1, so equality must look at its absolute
  // value.
  EXPECT_EQ(q, Quaternion(-q.x, -q.y, -q.z, -q.w));
  EXPECT_NE(q, Quaternion::Euler(10, 20, 31));
  // 0.1 degree apart: dot = cos(0.05 deg) = 0.99999962 > 1 - 1e-6.
  EXPECT_EQ(Quaternion::identity(), Quaternion::AngleAxis(0.1f, Vector3::up()));
  // At 0.2 degrees the dot product is cos(0.1 deg) = 0.99999848, below 1 - 1e-6.
  EXPECT_NE(Quaternion::identity(), Quaternion::AngleAxis(0.2f, Vector3::up()));
}

TEST(QuaternionTest, InverseUndoesTheRotation) {
  const Quaternion q = Quaternion::Euler(33, -71, 12);
  const Vector3 v(1, 2, 3);
  ExpectNear(Quaternion::Inverse(q) * (q * v), v);
  EXPECT_EQ(q * Quaternion::Inverse(q), Quaternion::identity());
  // Composition applies the right-hand operand first.
  const Quaternion a = Quaternion::AngleAxis(90, Vector3::up()), b = Quaternion::AngleAxis(90, Vector3::right());
  // Here b takes (1, 2, 3) to (1, -3, 2) and a takes that to (2, -3, -1). The other order would
  // give (3, 1, 2), so a swapped product cannot pass.
  ExpectNear((a * b) * v, a * (b * v));
}

TEST(QuaternionTest, InterpolationAndTurning) {
  const Quaternion from = Quaternion::identity(), to = Quaternion::AngleAxis(90, Vector3::up());
  EXPECT_EQ(Quaternion::Slerp(from, to, 0.5f), Quaternion::AngleAxis(45, Vector3::up()));
  // Slerp clamps t to 1, while the unclamped form carries on to twice the angle.
  EXPECT_EQ(Quaternion::Slerp(from, to, 2.0f), to);
  EXPECT_EQ(Quaternion::SlerpUnclamped(from, to, 2.0f), Quaternion::AngleAxis(180, Vector3::up()));
  // Takes the short way even when the target is the negated quaternion.
  const Quaternion negated(-to.x, -to.y, -to.z, -to.w);
  EXPECT_EQ(Quaternion::Slerp(from, negated, 0.5f), Quaternion::AngleAxis(45, Vector3::up()));
  // At the midpoint Lerp and Slerp agree by symmetry; elsewhere a normalised Lerp turns at an
  // uneven rate.
  EXPECT_EQ(Quaternion::Lerp(from, to, 0.5f), Quaternion::AngleAxis(45, Vector3::up()));
  EXPECT_NEAR(Quaternion::Angle(from, to), 90.0f, 1e-3f);
  EXPECT_EQ(Quaternion::RotateTowards(from, to, 30.0f), Quaternion::AngleAxis(30, Vector3::up()));
  // The step exceeds the 90 degrees left, so the turn stops at the target.
  EXPECT_EQ(Quaternion::RotateTowards(from, to, 120.0f), to);

  float angle = 0;
  Vector3 axis;
  // The angle comes back non-negative, so a turn of -60 about up is reported as 60 about down.
  Quaternion::AngleAxis(-60, Vector3::up()).ToAngleAxis(angle, axis);
  EXPECT_NEAR(angle, 60.0f, 1e-3f);
  ExpectNear(axis, Vector3::down());
}

}  // namespace
}  // namespace engine
