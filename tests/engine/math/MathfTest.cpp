/*
 * Checks the scalar math helpers by value: rounding, angles, wrapping, interpolation, damping,
 * powers of two, the gamma curve and noise. The tests share no state, so their order does not
 * matter. Rounding and powers of two run through tables, with SCOPED_TRACE naming the input that
 * failed. The damping and noise tests instead walk through many samples and check bounds as they
 * go.
 */
#include "engine/math/Mathf.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

namespace engine {
namespace {

TEST(MathfTest, RoundingSendsHalvesToTheEvenNeighbour) {
  struct Case {
    float value;
    float rounded;
  };
  // The last cases defeat the shortcut floor(x + 0.5). In float, 0.49999997 + 0.5 rounds up to 1,
  // and 8388609 + 0.5 has no exact float and becomes 8388610, so both would come out one too high.
  const Case cases[] = {
      {2.5f, 2.0f},   {3.5f, 4.0f},   {-0.5f, 0.0f},  {-1.5f, -2.0f}, {0.5f, 0.0f},      {1.5f, 2.0f},
      {-2.5f, -2.0f}, {2.4f, 2.0f},   {2.6f, 3.0f},   {-2.6f, -3.0f}, {-0.4f, 0.0f},     {0.0f, 0.0f},
      {7.0f, 7.0f},   {0.49999997f, 0.0f}, {8388609.0f, 8388609.0f}, {16777216.0f, 16777216.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    // -0.0f equals 0.0f under ==, so the rows that round to zero from below do not fix the sign of
    // the zero.
    EXPECT_EQ(Mathf::Round(c.value), c.rounded);
    EXPECT_EQ(Mathf::RoundToInt(c.value), static_cast<int>(c.rounded));
  }
}

// Casting an out-of-range float to int is undefined in C++, so the limits have to be tested before
// the cast. Too large gives INT_MAX, too small INT_MIN, and NaN, which fails ordinary range
// comparisons, gives 0.
TEST(MathfTest, FloorAndCeilToIntSaturateInsteadOfOverflowing) {
  EXPECT_EQ(Mathf::FloorToInt(-0.5f), -1);
  EXPECT_EQ(Mathf::CeilToInt(-0.5f), 0);
  EXPECT_EQ(Mathf::CeilToInt(1.0001f), 2);
  EXPECT_EQ(Mathf::FloorToInt(1e20f), INT_MAX);
  EXPECT_EQ(Mathf::CeilToInt(-1e20f), INT_MIN);
  EXPECT_EQ(Mathf::RoundToInt(Mathf::Infinity), INT_MAX);
  EXPECT_EQ(Mathf::RoundToInt(std::nanf("")), 0);
}

// -0.0f has its sign bit set but compares equal to zero, so the result must come from a comparison
// and not from the sign bit.
TEST(MathfTest, SignCountsZeroAsPositive) {
  EXPECT_EQ(Mathf::Sign(0.0f), 1.0f);
  EXPECT_EQ(Mathf::Sign(-0.0f), 1.0f);
  EXPECT_EQ(Mathf::Sign(-3.0f), -1.0f);
}

// Near zero a purely relative tolerance shrinks to nothing, so a tiny absolute allowance has to
// remain: it accepts Epsilon against 0 but refuses 1e-30.
TEST(MathfTest, ApproximatelyUsesARelativeTolerance) {
  EXPECT_TRUE(Mathf::Approximately(1.0f, 1.0f + 5e-7f));
  EXPECT_FALSE(Mathf::Approximately(1.0f, 1.00001f));
  // At a million the float step is 0.0625, still inside 1e-6 relative.
  EXPECT_TRUE(Mathf::Approximately(1e6f, 1e6f + 0.0625f));
  EXPECT_FALSE(Mathf::Approximately(1e6f, 1e6f + 2.0f));
  EXPECT_TRUE(Mathf::Approximately(0.0f, Mathf::Epsilon));
  EXPECT_FALSE(Mathf::Approximately(0.0f, 1e-30f));
}

TEST(MathfTest, AngleHelpersTakeTheShortWayRound) {
  EXPECT_FLOAT_EQ(Mathf::DeltaAngle(350.0f, 10.0f), 20.0f);
  EXPECT_FLOAT_EQ(Mathf::DeltaAngle(10.0f, 350.0f), -20.0f);
  EXPECT_FLOAT_EQ(Mathf::DeltaAngle(0.0f, 720.0f + 90.0f), 90.0f);
  // The result is not wrapped: 350 plus half of the 20 degree difference is 360, not 0.
  EXPECT_FLOAT_EQ(Mathf::LerpAngle(350.0f, 10.0f, 0.5f), 360.0f);
  EXPECT_FLOAT_EQ(Mathf::MoveTowardsAngle(350.0f, 10.0f, 5.0f), 355.0f);
  // The remaining 20 degrees fit in the step of 50, so the target comes back as given, 10 and not
  // 370.
  EXPECT_FLOAT_EQ(Mathf::MoveTowardsAngle(350.0f, 10.0f, 50.0f), 10.0f);
}

TEST(MathfTest, WrappingAndInterpolation) {
  // std::fmod would keep the sign and give -1; Repeat stays in the range from 0 up to the length.
  EXPECT_FLOAT_EQ(Mathf::Repeat(-1.0f, 3.0f), 2.0f);
  EXPECT_FLOAT_EQ(Mathf::Repeat(7.0f, 3.0f), 1.0f);
  // PingPong has a period of twice the length: 4 is one past the turn at 3, giving 2, and 7 is 1
  // into the next period of 6.
  EXPECT_FLOAT_EQ(Mathf::PingPong(4.0f, 3.0f), 2.0f);
  EXPECT_FLOAT_EQ(Mathf::PingPong(7.0f, 3.0f), 1.0f);
  EXPECT_FLOAT_EQ(Mathf::Lerp(2.0f, 4.0f, 1.5f), 4.0f);
  EXPECT_FLOAT_EQ(Mathf::LerpUnclamped(2.0f, 4.0f, 1.5f), 5.0f);
  EXPECT_FLOAT_EQ(Mathf::InverseLerp(2.0f, 4.0f, 3.5f), 0.75f);
  // Equal ends would divide by zero; the answer is 0.
  EXPECT_FLOAT_EQ(Mathf::InverseLerp(2.0f, 2.0f, 3.0f), 0.0f);
  // 3t² - 2t³ at t = 0.25 is 0.1875 - 0.03125 = 0.15625, times the range of 10.
  EXPECT_FLOAT_EQ(Mathf::SmoothStep(0.0f, 10.0f, 0.25f), 1.5625f);
  EXPECT_FLOAT_EQ(Mathf::MoveTowards(1.0f, 5.0f, 1.5f), 2.5f);
  EXPECT_FLOAT_EQ(Mathf::MoveTowards(1.0f, 2.0f, 1.5f), 2.0f);
  EXPECT_FLOAT_EQ(Mathf::Min({3.0f, -1.0f, 2.0f}), -1.0f);
  EXPECT_EQ(Mathf::Max({3, 9, 2}), 9);
  // An empty list yields 0. The type is spelled out because bare braces do not say which element
  // type is meant.
  EXPECT_EQ(Mathf::Max(std::initializer_list<int>{}), 0);
}

TEST(MathfTest, SmoothDampApproachesWithoutOvershoot) {
  // The velocity is passed by reference and carries the motion from one call to the next, so it
  // must outlive the loop and be reset before an unrelated motion starts.
  float velocity = 0.0f, value = 0.0f, previous = 0.0f;
  for (int frame = 0; frame < 120; ++frame) {
    value = Mathf::SmoothDamp(value, 10.0f, velocity, 0.3f, Mathf::Infinity, 1.0f / 60.0f);
    ASSERT_GE(value, previous) << "frame " << frame;
    ASSERT_LE(value, 10.0f) << "frame " << frame;
    previous = value;
  }
  EXPECT_NEAR(value, 10.0f, 0.01f);

  // maxSpeed caps the step; a zero time step changes nothing.
  velocity = 0.0f;
  value = 0.0f;
  // Ten steps of 0.1 s at a top speed of 2 can cover at most 2 units, however far away the target
  // is.
  for (int frame = 0; frame < 10; ++frame) value = Mathf::SmoothDamp(value, 100.0f, velocity, 0.1f, 2.0f, 0.1f);
  EXPECT_LE(value, 2.0f + 1e-4f);
  float before = velocity;
  EXPECT_EQ(Mathf::SmoothDamp(value, 100.0f, velocity, 0.1f, 2.0f, 0.0f), value);
  EXPECT_EQ(velocity, before);
}

TEST(MathfTest, PowersOfTwo) {
  struct Case {
    int value, next, closest;
    bool isPower;
  };
  // Ties go up: 6 lies 2 from both 4 and 8 and gives 8, while 5 is nearer to 4. Past 1 << 30 the
  // next power does not fit in an int, so next is 0 while closest stays at 1 << 30. Zero and
  // negative values are not powers and give 0.
  const Case cases[] = {
      {0, 0, 0, false},   {1, 1, 1, true},     {2, 2, 2, true},          {3, 4, 4, false},
      {5, 8, 4, false},   {6, 8, 8, false},    {100, 128, 128, false},   {-4, 0, 0, false},
      {1 << 30, 1 << 30, 1 << 30, true},       {(1 << 30) + 1, 0, 1 << 30, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(Mathf::IsPowerOfTwo(c.value), c.isPower);
    EXPECT_EQ(Mathf::NextPowerOfTwo(c.value), c.next);
    EXPECT_EQ(Mathf::ClosestPowerOfTwo(c.value), c.closest);
  }
}

TEST(MathfTest, GammaCurveRoundTripsAndMatchesKnownPoints) {
  // A plain power of 2.2 would give about 0.2176 here, so the tolerance of 1e-4 tells the
  // piecewise sRGB curve from that approximation.
  EXPECT_NEAR(Mathf::GammaToLinearSpace(0.5f), 0.21404f, 1e-4f);
  EXPECT_NEAR(Mathf::LinearToGammaSpace(0.21404f), 0.5f, 1e-4f);
  for (float v = 0.0f; v <= 1.0f; v += 0.05f) EXPECT_NEAR(Mathf::LinearToGammaSpace(Mathf::GammaToLinearSpace(v)), v, 1e-5f);
}

TEST(MathfTest, PerlinNoiseIsSmoothBoundedAndVaried) {
  // Both start at the opposite end of the range, so the first sample replaces them.
  float low = 1.0f, high = 0.0f;
  // The steps do not divide 1, so samples fall at changing places inside the lattice cells, and
  // starting at -20 covers negative coordinates too.
  for (float y = -20.0f; y < 20.0f; y += 0.37f) {
    for (float x = -20.0f; x < 20.0f; x += 0.29f) {
      const float n = Mathf::PerlinNoise(x, y);
      ASSERT_GE(n, 0.0f);
      ASSERT_LE(n, 1.0f);
      low = std::min(low, n), high = std::max(high, n);
      // Continuity: a tiny step moves the value only a little.
      ASSERT_NEAR(Mathf::PerlinNoise(x + 1e-3f, y), n, 0.01f) << x << "," << y;
    }
  }
  EXPECT_LT(low, 0.3f);
  EXPECT_GT(high, 0.7f);
  // Lattice points are 0.5 (gradient noise vanishes there); period 256.
  EXPECT_FLOAT_EQ(Mathf::PerlinNoise(3.0f, 7.0f), 0.5f);
  // 257.3 is 1.3 + 256 and -253.3 is 2.7 - 256. The tolerance is wider because floats near 256
  // hold fewer fractional digits.
  EXPECT_NEAR(Mathf::PerlinNoise(1.3f, 2.7f), Mathf::PerlinNoise(257.3f, -253.3f), 1e-3f);
}

}  // namespace
}  // namespace engine
