/*
 * Checks the float and integer vector types: equality, products, angles, lengths, conversions and
 * damping. Float vectors compare equal when their difference is shorter than 0.00001, and
 * EXPECT_EQ on them uses that operator, so results pass with small rounding errors. Integer
 * vectors compare exactly. The equality test comes first because the others lean on this
 * tolerance.
 */
#include <gtest/gtest.h>

#include "engine/math/Vector2.h"
#include "engine/math/Vector2Int.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector3Int.h"
#include "engine/math/Vector4.h"

namespace engine {
namespace {

TEST(VectorTest, EqualityHoldsForDifferencesShorterThanOneHundredThousandth) {
  struct Case {
    float offset;
    bool equal;
  };
  // 0.00001 squared is 1e-10: offsets just inside compare equal, just outside not.
  const Case cases[] = {{0.0f, true}, {0.0000099f, true}, {0.0000101f, false}, {0.001f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset);
    // Near 0.5 neighbouring floats are about 6e-8 apart, fine enough to tell offsets 1e-7 either
    // side of the limit. Larger base values would blur the cases.
    EXPECT_EQ(Vector2(0.5f, 0.25f) == Vector2(0.5f + c.offset, 0.25f), c.equal);
    EXPECT_EQ(Vector3(0.5f, 0.25f, -1.0f) == Vector3(0.5f, 0.25f, -1.0f + c.offset), c.equal);
    EXPECT_EQ(Vector4(0.0f, 0.0f, 0.0f, 0.0f) != Vector4(0.0f, 0.0f, 0.0f, c.offset), !c.equal);
  }
  // The length of the difference counts, not each component: 0.000008 on
  // two axes is 0.0000113 long.
  EXPECT_NE(Vector3::zero(), Vector3(0.000008f, 0.000008f, 0.0f));
  EXPECT_EQ(Vector3::zero(), Vector3(0.000008f, 0.0f, 0.0f));
}

// The component formula is the usual one; the left-handed axes show in which unit vectors it
// links. Swapping the operands flips the sign.
TEST(VectorTest, CrossFollowsTheLeftHandedAxes) {
  EXPECT_EQ(Vector3::Cross(Vector3::up(), Vector3::forward()), Vector3::right());
  EXPECT_EQ(Vector3::Cross(Vector3::forward(), Vector3::right()), Vector3::up());
  EXPECT_EQ(Vector3::Cross(Vector3::right(), Vector3::up()), Vector3::forward());
}

TEST(VectorTest, AnglesAreInDegreesAndSignedByTheAxis) {
  EXPECT_FLOAT_EQ(Vector3::Angle(Vector3::forward(), Vector3::right()), 90.0f);
  EXPECT_FLOAT_EQ(Vector3::Angle(Vector3(1, 1, 0), Vector3(-1, -1, 0)), 180.0f);
  // A zero vector has no direction and gives 0 instead of NaN. The 1e-20 vectors below are harder:
  // the product of their squared lengths, 1e-80, is 0 in float, so the lengths cannot be
  // multiplied that way.
  EXPECT_EQ(Vector3::Angle(Vector3::zero(), Vector3::up()), 0.0f);
  // Tiny but non-zero vectors still have a direction.
  EXPECT_NEAR(Vector3::Angle(Vector3(1e-20f, 0, 0), Vector3(0, 1e-20f, 0)), 90.0f, 1e-3f);
  // With up as the axis, a turn from forward to right is positive. The 2D version has no axis and
  // counts counter-clockwise as positive, from right to up.
  EXPECT_FLOAT_EQ(Vector3::SignedAngle(Vector3::forward(), Vector3::right(), Vector3::up()), 90.0f);
  EXPECT_FLOAT_EQ(Vector3::SignedAngle(Vector3::forward(), Vector3::left(), Vector3::up()), -90.0f);
  EXPECT_FLOAT_EQ(Vector2::SignedAngle(Vector2::right(), Vector2::up()), 90.0f);
  EXPECT_FLOAT_EQ(Vector2::SignedAngle(Vector2::up(), Vector2::right()), -90.0f);
}

TEST(VectorTest, LengthHelpers) {
  EXPECT_FLOAT_EQ(Vector3(3, 4, 0).magnitude(), 5.0f);
  EXPECT_EQ(Vector3(3, 0, 4).normalized(), Vector3(0.6f, 0, 0.8f));
  // Vectors this short normalise to zero, although Angle accepts far shorter ones. Given the
  // tolerance of ==, this rules out a unit-length result but would not notice the input returned
  // unchanged.
  EXPECT_EQ(Vector3(1e-6f, 0, 0).normalized(), Vector3::zero());
  Vector2 v(0, -2);
  v.Normalize();
  EXPECT_EQ(v, Vector2::down());
  EXPECT_EQ(Vector3::ClampMagnitude(Vector3(0, 10, 0), 2.0f), Vector3(0, 2, 0));
  // Only longer vectors are cut; a shorter one keeps its length.
  EXPECT_EQ(Vector3::ClampMagnitude(Vector3(0, 1, 0), 2.0f), Vector3(0, 1, 0));
  EXPECT_EQ(Vector3::MoveTowards(Vector3::zero(), Vector3(10, 0, 0), 3.0f), Vector3(3, 0, 0));
  // The target is nearer than the step, so the move ends on it without overshooting.
  EXPECT_EQ(Vector3::MoveTowards(Vector3::zero(), Vector3(1, 0, 0), 3.0f), Vector3(1, 0, 0));
  EXPECT_EQ(Vector3::Lerp(Vector3::zero(), Vector3(2, 4, 6), 2.0f), Vector3(2, 4, 6));
  EXPECT_EQ(Vector3::LerpUnclamped(Vector3::zero(), Vector3(2, 4, 6), -0.5f), Vector3(-1, -2, -3));
}

TEST(VectorTest, ProjectionAndReflection) {
  const Vector3 v(2, 3, 4);
  // The axis need not be unit length: dot(v, n) / dot(n, n) is 15 / 25, and times 5 that gives 3.
  EXPECT_EQ(Vector3::Project(v, Vector3(0, 5, 0)), Vector3(0, 3, 0));
  EXPECT_EQ(Vector3::ProjectOnPlane(v, Vector3(0, 5, 0)), Vector3(2, 0, 4));
  // A zero axis would divide by zero; the projection is then zero.
  EXPECT_EQ(Vector3::Project(v, Vector3::zero()), Vector3::zero());
  // v - 2 * dot(v, n) * n with a unit normal: the dot product is -1, so 2 is added on y.
  EXPECT_EQ(Vector3::Reflect(Vector3(1, -1, 0), Vector3::up()), Vector3(1, 1, 0));
  EXPECT_EQ(Vector2::Reflect(Vector2(1, -1), Vector2::up()), Vector2(1, 1));
  EXPECT_EQ(Vector3::Scale(v, Vector3(2, 0, -1)), Vector3(4, 0, -4));
  EXPECT_EQ(Vector3::Min(v, Vector3(5, 1, 4)), Vector3(2, 1, 4));
  EXPECT_EQ(Vector3::Max(v, Vector3(5, 1, 4)), Vector3(5, 3, 4));
}

TEST(VectorTest, ConversionsWidenWithZerosAndNarrowByDropping) {
  // Widening is implicit, while narrowing is written as a cast since it loses components.
  const Vector3 widened = Vector2(1, 2);
  EXPECT_EQ(widened, Vector3(1, 2, 0));
  EXPECT_EQ(static_cast<Vector2>(Vector3(1, 2, 3)), Vector2(1, 2));
  // The added w is 0, so a widened vector acts as a direction: a 4x4 matrix would not translate
  // it.
  const Vector4 homogeneous = Vector3(1, 2, 3);
  EXPECT_EQ(homogeneous, Vector4(1, 2, 3, 0));
  EXPECT_EQ(static_cast<Vector3>(Vector4(1, 2, 3, 4)), Vector3(1, 2, 3));
  // Mixed arithmetic widens the 2D operand.
  EXPECT_EQ(Vector2(1, 1) + Vector3(0, 0, 5), Vector3(1, 1, 5));
  Vector3 indexed(7, 8, 9);
  indexed[1] = -1;
  EXPECT_EQ(indexed[0] + indexed[1] + indexed[2], 15.0f);
}

TEST(VectorTest, SmoothDampReachesTheTargetAlongTheOffset) {
  Vector3 velocity, position;
  const Vector3 target(3, 0, 4);
  for (int frame = 0; frame < 240; ++frame) {
    // The velocity is kept between calls as in the scalar version. 240 frames make 4 seconds, 20
    // times the smooth time, enough to settle within the tolerance of ==.
    position = Vector3::SmoothDamp(position, target, velocity, 0.2f, 100.0f, 1.0f / 60.0f);
    ASSERT_LE(position.magnitude(), 5.0f + 1e-4f);
    // Stays on the straight line from the start to the target.
    ASSERT_NEAR(position.x * 4.0f, position.z * 3.0f, 1e-4f);
  }
  EXPECT_EQ(position, target);
}

TEST(VectorTest, IntegerVectorsRoundPerComponentAndCompareExactly) {
  // Halves go to the even neighbour, so 2.5 gives 2 and -1.5 gives -2. Floor happens to agree on
  // this input; the 3D sample below gives a different result for each of the three modes.
  EXPECT_EQ(Vector2Int::RoundToInt(Vector2(2.5f, -1.5f)), Vector2Int(2, -2));
  EXPECT_EQ(Vector2Int::FloorToInt(Vector2(2.5f, -1.5f)), Vector2Int(2, -2));
  EXPECT_EQ(Vector2Int::CeilToInt(Vector2(2.5f, -1.5f)), Vector2Int(3, -1));
  EXPECT_EQ(Vector3Int::RoundToInt(Vector3(3.5f, 0.49f, -0.5f)), Vector3Int(4, 0, 0));
  EXPECT_EQ(Vector3Int::FloorToInt(Vector3(3.5f, 0.49f, -0.5f)), Vector3Int(3, 0, -1));
  EXPECT_EQ(Vector3Int::CeilToInt(Vector3(3.5f, 0.49f, -0.5f)), Vector3Int(4, 1, 0));
  EXPECT_NE(Vector3Int(1, 2, 3), Vector3Int(1, 2, 4));
  EXPECT_EQ(Vector3Int(1, 2, 3) * 2 - Vector3Int::one(), Vector3Int(1, 3, 5));
  Vector3Int clamped(-5, 5, 50);
  // Each component is limited on its own: -5 rises to 0, 5 stays and 50 drops to 10.
  clamped.Clamp(Vector3Int::zero(), Vector3Int(10, 10, 10));
  EXPECT_EQ(clamped, Vector3Int(0, 5, 10));
  const Vector3 asFloat = Vector3Int(1, -2, 3);
  EXPECT_EQ(asFloat, Vector3(1, -2, 3));
  EXPECT_FLOAT_EQ(Vector2Int::Distance(Vector2Int(0, 0), Vector2Int(3, 4)), 5.0f);
}

}  // namespace
}  // namespace engine
