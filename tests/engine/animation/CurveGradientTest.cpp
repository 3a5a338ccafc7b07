/*
 * Checks curve and gradient evaluation as plain math, without the world fixture the other
 * animation tests use. Two tables pair a sample time with an expected result and print the row's
 * description on failure. The remaining tests cover key editing, curves built by factories, and
 * what is returned when keys are missing.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/animation/AnimationCurve.h"
#include "engine/animation/Gradient.h"

namespace engine::test {
namespace {

struct CurveCase {
  const char* what;
  std::vector<Keyframe> keys;
  WrapMode pre;
  WrapMode post;
  float at;
  float expected;
};

TEST(AnimationCurveTest, EvaluatesTable) {
  // A key is time, value, in tangent, out tangent. A segment uses the left key's out tangent and
  // the right key's in tangent; both are 2 here, equal to the rise of 2 over 1 s, so the segment
  // is a straight line.
  const std::vector<Keyframe> linear = {{0, 0, 0, 2}, {1, 2, 2, 0}};
  // With zero tangents the segment follows 3t^2 - 2t^3, so at 0.25 it gives 0.1875 - 0.03125 =
  // 0.15625.
  const std::vector<Keyframe> flat = {{0, 0, 0, 0}, {1, 1, 0, 0}};
  const std::vector<Keyframe> step = {{0, 1, 0, Keyframe::kStep}, {1, 5, 0, 0}};
  const std::vector<Keyframe> three = {{0, 0, 0, 0}, {1, 10, 0, 0}, {2, 0, 0, 0}};
  // The pre mode applies before the first key and the post mode after the last. On the linear
  // keys, looping maps both 1.25 and -0.75 to 0.25, giving 0.5, while ping-pong maps 1.25 to 0.75,
  // giving 1.5.
  const CurveCase cases[] = {
      {"linear slope keys interpolate linearly", linear, WrapMode::Clamp, WrapMode::Clamp, 0.25f, 0.5f},
      {"flat tangents: half way is half", flat, WrapMode::Clamp, WrapMode::Clamp, 0.5f, 0.5f},
      {"flat tangents ease in", flat, WrapMode::Clamp, WrapMode::Clamp, 0.25f, 0.15625f},
      {"step holds the left value", step, WrapMode::Clamp, WrapMode::Clamp, 0.99f, 1.0f},
      {"exactly on the right key", step, WrapMode::Clamp, WrapMode::Clamp, 1.0f, 5.0f},
      {"clamp before", three, WrapMode::Clamp, WrapMode::Clamp, -3.0f, 0.0f},
      {"clamp after", linear, WrapMode::Clamp, WrapMode::Clamp, 7.0f, 2.0f},
      {"loop after", linear, WrapMode::Clamp, WrapMode::Loop, 1.25f, 0.5f},
      {"loop before", linear, WrapMode::Loop, WrapMode::Clamp, -0.75f, 0.5f},
      {"ping-pong comes back", linear, WrapMode::Clamp, WrapMode::PingPong, 1.25f, 1.5f},
      {"middle key of three", three, WrapMode::Clamp, WrapMode::Clamp, 1.0f, 10.0f},
      {"second segment", three, WrapMode::Clamp, WrapMode::Clamp, 1.5f, 5.0f},
      {"no keys", {}, WrapMode::Clamp, WrapMode::Clamp, 0.3f, 0.0f},
      {"one key everywhere", {{2, 7, 0, 0}}, WrapMode::Loop, WrapMode::Loop, -9.0f, 7.0f},
  };
  for (const CurveCase& c : cases) {
    AnimationCurve curve(c.keys);
    curve.setPreWrapMode(c.pre);
    curve.setPostWrapMode(c.post);
    EXPECT_NEAR(curve.Evaluate(c.at), c.expected, 1e-5f) << c.what;
  }
}

TEST(AnimationCurveTest, FactoriesKeysAndCallableUse) {
  Ref<AnimationCurve> ease = AnimationCurve::EaseInOut(0, 0, 1, 1);
  EXPECT_FLOAT_EQ(ease->keys().back().time - ease->keys().front().time, 1.0f);
  EXPECT_NEAR(ease->Evaluate(0.5f), 0.5f, 1e-6f);
  // The line rises 8 over 4 s, so one second in it is at 2 + 2 = 4.
  EXPECT_NEAR(AnimationCurve::Linear(0, 2, 4, 10)->Evaluate(1), 4.0f, 1e-5f);
  EXPECT_FLOAT_EQ(AnimationCurve::Constant(0, 3, 2)->Evaluate(1.7f), 2.0f);

  // Keys stay sorted; a second key at the same time is refused.
  AnimationCurve curve;
  // AddKey answers the index the key lands on. The key at time 0 also gets index 0 because it
  // sorts ahead of the first one, and -1 reports a refused duplicate.
  EXPECT_EQ(curve.AddKey(1, 1), 0);
  EXPECT_EQ(curve.AddKey(0, 0), 0);
  EXPECT_EQ(curve.AddKey(1, 5), -1);
  EXPECT_EQ(curve.length(), 2);
  // MoveKey answers the key's new index: moved to time 3, it now sorts behind the key at 1.
  EXPECT_EQ(curve.MoveKey(0, {3, 3, 0, 0}), 1);
  EXPECT_FLOAT_EQ(curve.keys().front().time, 1.0f);
  curve.setKeyVectors({{2, 1, 0, 0}, {0, 0, 0, 0}});
  EXPECT_FLOAT_EQ(curve.keys().front().time, 0.0f);
  ASSERT_EQ(curve.keyVectors().size(), 2u);
  EXPECT_FLOAT_EQ(curve.keyVectors()[1].x, 2.0f);

  // Anything taking a float(float) callable takes a curve.
  Ref<AnimationCurve> constant = AnimationCurve::Constant(0, 3, 2);
  // std::ref makes the function refer to this curve instead of copying it, so the curve has to
  // outlive the function.
  const std::function<float(float)> f = std::ref(*constant);
  EXPECT_FLOAT_EQ(f(1.5f), 2.0f);
}

struct GradientCase {
  const char* what;
  GradientMode mode;
  float at;
  Color expected;
};

TEST(GradientTest, EvaluatesTable) {
  // red -> yellow -> cyan, alpha 0.6 -> 0.7
  std::vector<GradientColorKey> colors = {{Color(1, 0, 0), 0}, {Color(1, 1, 0), 0.5f}, {Color(0, 1, 1), 1}};
  // Alpha has its own keys and is found separately from the color. At 0.25, Blend gives 0.6 + 0.1
  // * 0.25 = 0.625, while Fixed takes yellow from the color key at 0.5 and 0.7 from the alpha key
  // at 1.
  std::vector<GradientAlphaKey> alphas = {{0.6f, 0}, {0.7f, 1}};
  const GradientCase cases[] = {
      {"start", GradientMode::Blend, 0, Color(1, 0, 0, 0.6f)},
      {"between the first two", GradientMode::Blend, 0.25f, Color(1, 0.5f, 0, 0.625f)},
      {"on the middle key", GradientMode::Blend, 0.5f, Color(1, 1, 0, 0.65f)},
      {"between the last two", GradientMode::Blend, 0.75f, Color(0.5f, 1, 0.5f, 0.675f)},
      {"past the end clamps", GradientMode::Blend, 3, Color(0, 1, 1, 0.7f)},
      {"before the start clamps", GradientMode::Blend, -1, Color(1, 0, 0, 0.6f)},
      {"fixed takes the key at or after", GradientMode::Fixed, 0.25f, Color(1, 1, 0, 0.7f)},
      {"fixed on a key", GradientMode::Fixed, 0.5f, Color(1, 1, 0, 0.7f)},
  };
  Gradient g;
  g.SetKeys(colors, alphas);
  for (const GradientCase& c : cases) {
    g.setMode(c.mode);
    const Color got = g.Evaluate(c.at);
    EXPECT_NEAR(got.r, c.expected.r, 1e-5f) << c.what;
    EXPECT_NEAR(got.g, c.expected.g, 1e-5f) << c.what;
    EXPECT_NEAR(got.b, c.expected.b, 1e-5f) << c.what;
    EXPECT_NEAR(got.a, c.expected.a, 1e-5f) << c.what;
  }
}

TEST(GradientTest, DefaultIsWhiteAndMissingKeysFallBack) {
  Gradient g;
  for (float t : {0.0f, 0.4f, 1.0f}) EXPECT_EQ(g.Evaluate(t), Color(1, 1, 1, 1));
  g.SetKeys({}, {});
  EXPECT_EQ(g.Evaluate(0.5f), Color(1, 1, 1, 1));
  // A single alpha key applies at any time, so both checks below expect 0.5. In these vectors the
  // last component is the time.
  g.setAlphaKeyVectors({{0.5f, 0.2f}});
  g.setColorKeyVectors({{0, 0, 1, 0.9f}, {1, 0, 0, 0.1f}});  // sorted on the way in
  EXPECT_FLOAT_EQ(g.colorKeys().front().time, 0.1f);
  // Time 0 lies before the first color key at 0.1, so that key's red is held; likewise blue is
  // held after 0.9.
  EXPECT_EQ(g.Evaluate(0), Color(1, 0, 0, 0.5f));
  EXPECT_EQ(g.Evaluate(1), Color(0, 0, 1, 0.5f));
}

}  // namespace
}  // namespace engine::test
