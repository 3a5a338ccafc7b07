/*
 * Checks every easing curve in three ways: against a table of known values, against the symmetry
 * within each In, Out and InOut family, and by how the extra parameters change the Back and
 * Elastic shapes. The table test runs once per row, while the symmetry test walks the enum by
 * number and so depends on the order of its values. Results may leave the range 0 to 1, as Back
 * and Elastic do by design.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/tween/Easing.h"

namespace engine::test {
namespace {

// One row of the table: a curve and its expected values a quarter, half and three quarters of the
// way through. For InQuad these are the squares 0.0625, 0.25 and 0.5625.
struct EaseCase {
  Ease ease;
  float quarter, half, threeQuarters;
};

// The classic easing equations at t = 0.25, 0.5 and 0.75.
const EaseCase kCases[] = {
    {Ease::Linear, 0.25f, 0.5f, 0.75f},
    {Ease::InSine, 0.076120f, 0.292893f, 0.617317f},
    {Ease::OutSine, 0.382683f, 0.707107f, 0.923880f},
    {Ease::InOutSine, 0.146447f, 0.500000f, 0.853553f},
    {Ease::InQuad, 0.062500f, 0.250000f, 0.562500f},
    {Ease::OutQuad, 0.437500f, 0.750000f, 0.937500f},
    {Ease::InOutQuad, 0.125000f, 0.500000f, 0.875000f},
    {Ease::InCubic, 0.015625f, 0.125000f, 0.421875f},
    {Ease::OutCubic, 0.578125f, 0.875000f, 0.984375f},
    {Ease::InOutCubic, 0.062500f, 0.500000f, 0.937500f},
    {Ease::InQuart, 0.003906f, 0.062500f, 0.316406f},
    {Ease::OutQuart, 0.683594f, 0.937500f, 0.996094f},
    {Ease::InOutQuart, 0.031250f, 0.500000f, 0.968750f},
    {Ease::InQuint, 0.000977f, 0.031250f, 0.237305f},
    {Ease::OutQuint, 0.762695f, 0.968750f, 0.999023f},
    {Ease::InOutQuint, 0.015625f, 0.500000f, 0.984375f},
    {Ease::InExpo, 0.005524f, 0.031250f, 0.176777f},
    {Ease::OutExpo, 0.823223f, 0.968750f, 0.994476f},
    {Ease::InOutExpo, 0.015625f, 0.500000f, 0.984375f},
    {Ease::InCirc, 0.031754f, 0.133975f, 0.338562f},
    {Ease::OutCirc, 0.661438f, 0.866025f, 0.968246f},
    {Ease::InOutCirc, 0.066987f, 0.500000f, 0.933013f},
    {Ease::InElastic, -0.005524f, -0.015625f, 0.088388f},
    {Ease::OutElastic, 0.911612f, 1.015625f, 1.005524f},
    {Ease::InOutElastic, 0.011969f, 0.500000f, 0.988031f},
    {Ease::InBack, -0.064137f, -0.087698f, 0.182590f},
    {Ease::OutBack, 0.817410f, 1.087697f, 1.064137f},
    {Ease::InOutBack, -0.099682f, 0.500000f, 1.099682f},
    {Ease::InBounce, 0.027344f, 0.234375f, 0.527344f},
    {Ease::OutBounce, 0.472656f, 0.765625f, 0.972656f},
    {Ease::InOutBounce, 0.117188f, 0.500000f, 0.882812f},
};

// The parameter is a whole row, so a failing curve is reported as its own test and does not hide
// the others.
class EasingTable : public ::testing::TestWithParam<EaseCase> {};

TEST_P(EasingTable, MatchesTheEquationsAndHitsBothEnds) {
  const EaseCase& c = GetParam();
  // Both ends are held to a tighter tolerance than the inner points, because a tween has to start
  // and finish on its exact values. The inner values are written to six decimals and need a little
  // more room.
  EXPECT_NEAR(Easing::Evaluate(c.ease, 0.0f), 0.0f, 1e-6f);
  EXPECT_NEAR(Easing::Evaluate(c.ease, 1.0f), 1.0f, 1e-6f);
  EXPECT_NEAR(Easing::Evaluate(c.ease, 0.25f), c.quarter, 2e-5f);
  EXPECT_NEAR(Easing::Evaluate(c.ease, 0.5f), c.half, 2e-5f);
  EXPECT_NEAR(Easing::Evaluate(c.ease, 0.75f), c.threeQuarters, 2e-5f);
}

INSTANTIATE_TEST_SUITE_P(TweenEasing, EasingTable, ::testing::ValuesIn(kCases));

// In, Out, InOut come in threes from InSine on: Out mirrors In, InOut is
// point-symmetric about (0.5, 0.5).
TEST(TweenEasingTest, OutMirrorsInAndInOutIsSymmetric) {
  // Steps through the enum three values at a time, from InSine to InBounce. A new curve put in the
  // middle of a family, or a family of another size, would shift every later group and pair the
  // wrong curves.
  for (int first = static_cast<int>(Ease::InSine); first <= static_cast<int>(Ease::InBounce); first += 3) {
    const auto in = static_cast<Ease>(first);
    const auto out = static_cast<Ease>(first + 1);
    const auto inOut = static_cast<Ease>(first + 2);
    for (float t = 0.0f; t <= 1.0f; t += 0.05f) {
      SCOPED_TRACE(testing::Message() << "family " << first << " t " << t);
      // Out at t is In run backwards and upside down. For the quadratic pair at t = 0.25: In(0.75)
      // = 0.5625, and 1 - 0.5625 = 0.4375, which is Out(0.25) in the table.
      EXPECT_NEAR(Easing::Evaluate(out, t), 1.0f - Easing::Evaluate(in, 1.0f - t), 1e-5f);
      // Two points equally far from the middle must add up to 1, such as 0.125 at 0.25 and 0.875
      // at 0.75 for InOutQuad.
      EXPECT_NEAR(Easing::Evaluate(inOut, t) + Easing::Evaluate(inOut, 1.0f - t), 1.0f, 1e-5f);
    }
  }
}

// The third argument means overshoot for Back and amplitude for Elastic; the fourth is the period
// of the Elastic swing.
TEST(TweenEasingTest, ParametersShapeBackAndElastic) {
  // No overshoot turns OutBack into OutCubic; a larger one goes further.
  EXPECT_NEAR(Easing::Evaluate(Ease::OutBack, 0.5f, 0.0f), Easing::Evaluate(Ease::OutCubic, 0.5f), 1e-6f);
  // With an overshoot of 3 the curve is already at 1 - 4 * 0.125 + 3 * 0.25 = 1.25 halfway
  // through, against about 1.088 with the default.
  EXPECT_GT(Easing::Evaluate(Ease::OutBack, 0.5f, 3.0f), Easing::Evaluate(Ease::OutBack, 0.5f));
  // Amplitudes below 1 act as 1; a larger amplitude swings wider.
  EXPECT_NEAR(Easing::Evaluate(Ease::OutElastic, 0.2f, 0.5f), Easing::Evaluate(Ease::OutElastic, 0.2f, 1.0f), 1e-6f);
  // The curve swings around its end value 1, so subtracting 1 leaves the size of the swing.
  const float wide = Easing::Evaluate(Ease::OutElastic, 0.1f, 2.0f) - 1.0f;
  const float usual = Easing::Evaluate(Ease::OutElastic, 0.1f) - 1.0f;
  EXPECT_GT(std::fabs(wide), std::fabs(usual));
  // A longer period slows the wobble: fewer sign changes around 1.
  auto crossings = [](float period) {
    int n = 0;
    // Sampling starts just after 0, and the first value only sets the side to compare with.
    float last = Easing::Evaluate(Ease::OutElastic, 0.01f, 1.0f, period) - 1.0f;
    for (float t = 0.02f; t < 1.0f; t += 0.01f) {
      const float v = Easing::Evaluate(Ease::OutElastic, t, 1.0f, period) - 1.0f;
      // Counts each change of side between neighbouring samples. The step of 0.01 has to stay well
      // below half a period, or crossings would be missed; for the shortest period used, 0.1, half
      // a period is 0.05.
      if ((v > 0) != (last > 0)) ++n;
      last = v;
    }
    return n;
  };
  // Crossings lie about half a period apart, so 0.1 gives roughly twenty and 0.6 only about three.
  EXPECT_GT(crossings(0.1f), crossings(0.6f));
}

}  // namespace
}  // namespace engine::test
