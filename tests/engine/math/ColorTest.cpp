/*
 * Checks the float Color and the byte-based Color32: tolerant equality, derived values, HSV
 * conversion and the conversions between the two types. Most expectations compare colours with ==,
 * so they rest on the tolerance that the first test pins down. Color keeps values outside 0..1,
 * whereas Color32 has to round and clamp them into a byte.
 */
#include "engine/math/Color.h"

#include <gtest/gtest.h>

#include "engine/math/Color32.h"

namespace engine {
namespace {

TEST(ColorTest, EqualityUsesTheLengthOfTheFourChannelDifference) {
  struct Case {
    Color other;
    bool equal;
  };
  const Color base(0.5f, 0.25f, 0.75f, 1.0f);
  // The limit lies at a length of 0.00001 over all four channels. In the last case each channel is
  // off by only 0.000008, but together they are sqrt(2) times as far, which is over the limit.
  const Case cases[] = {
      {{0.5f, 0.25f, 0.75f, 1.0f}, true},
      {{0.5f, 0.25f, 0.75f, 1.0f - 0.0000099f}, true},
      {{0.5f, 0.25f, 0.75f, 1.0f - 0.0000101f}, false},
      {{0.5f + 0.000006f, 0.25f, 0.75f, 1.0f - 0.000006f}, true},   // 0.0000085 long
      {{0.5f + 0.000008f, 0.25f, 0.75f, 1.0f - 0.000008f}, false},  // 0.0000113 long
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.other.r << " " << c.other.a);
    EXPECT_EQ(base == c.other, c.equal);
    EXPECT_EQ(base != c.other, !c.equal);
  }
}

TEST(ColorTest, DefaultsAndDerivedValues) {
  // Alpha is 1 when only three channels are given, but a default-constructed colour has alpha 0.
  EXPECT_EQ(Color(0.1f, 0.2f, 0.3f).a, 1.0f);
  EXPECT_EQ(Color().a, 0.0f);
  EXPECT_EQ(Color::grey(), Color(0.5f, 0.5f, 0.5f));
  EXPECT_EQ(Color::clear().a, 0.0f);
  EXPECT_NEAR(Color::white().grayscale(), 1.0f, 1e-6f);
  EXPECT_NEAR(Color(1, 0, 0).grayscale(), 0.299f, 1e-6f);
  EXPECT_EQ(Color(0.2f, 0.9f, 0.4f, 5.0f).maxColorComponent(), 0.9f);
  EXPECT_EQ(Color::Lerp(Color::black(), Color::white(), 0.25f), Color(0.25f, 0.25f, 0.25f, 1));
  // Lerp clamps its factor, so 3 gives the end colour.
  EXPECT_EQ(Color::Lerp(Color::black(), Color::white(), 3.0f), Color::white());
  EXPECT_EQ(Color::red() * Color(0.5f, 1, 1, 0.5f), Color(0.5f, 0, 0, 0.5f));
  const Color mid(0.5f, 0.2f, 0.9f, 0.3f);
  // linear() and gamma() undo each other on the colour channels and leave alpha alone.
  EXPECT_EQ(mid.linear().gamma(), mid);
  EXPECT_EQ(mid.linear().a, 0.3f);
}

TEST(ColorTest, HsvRoundTripsAndHitsThePrimaries) {
  EXPECT_EQ(Color::HSVToRGB(0.0f, 1, 1), Color::red());
  EXPECT_EQ(Color::HSVToRGB(1.0f / 3.0f, 1, 1), Color::green());
  EXPECT_EQ(Color::HSVToRGB(2.0f / 3.0f, 1, 1), Color::blue());
  EXPECT_EQ(Color::HSVToRGB(1.0f, 1, 1), Color::red());  // hue wraps
  EXPECT_EQ(Color::HSVToRGB(0.5f, 0, 0.4f), Color(0.4f, 0.4f, 0.4f));
  // The last argument decides whether values above 1 survive: a value of 2 stays 2 with true and
  // is cut to 1 with false.
  EXPECT_EQ(Color::HSVToRGB(0.0f, 1, 2, true), Color(2, 0, 0));
  EXPECT_EQ(Color::HSVToRGB(0.0f, 1, 2, false), Color(1, 0, 0));

  const Color samples[] = {{0.2f, 0.4f, 0.6f}, {0.9f, 0.1f, 0.5f}, {0.3f, 0.3f, 0.1f}, {1, 0.5f, 0}, {0.7f, 0.8f, 0.75f}};
  for (const Color& c : samples) {
    // The outputs start at -1, so a hue that is never written fails the range check below.
    float h = -1, s = -1, v = -1;
    Color::RGBToHSV(c, h, s, v);
    EXPECT_GE(h, 0.0f);
    // Hue is half-open: a full turn must be reported as 0, not 1. The second sample has more blue
    // than green under a red maximum, so its hue lies just below a full turn, at about 0.917.
    EXPECT_LT(h, 1.0f);
    EXPECT_EQ(Color::HSVToRGB(h, s, v), c) << c.r << " " << c.g << " " << c.b;
  }
}

TEST(ColorTest, Color32ConvertsWithRoundingAndClamping) {
  // Channels are clamped, then scaled by 255 and rounded: 0.5 gives 127.5 and becomes 128, 0.2
  // gives 51.
  const Color32 bytes = Color(1.2f, -0.5f, 0.5f, 0.2f);
  EXPECT_EQ(bytes, Color32(255, 0, 128, 51));
  const Color back = Color32(255, 0, 51, 128);
  EXPECT_EQ(back, Color(1, 0, 0.2f, 128 / 255.0f));
  // Rounding, not truncation: 0.003 scales to 0.765 and 0.002 to 0.51, and both become 1.
  EXPECT_EQ(Color32(Color(0.003f, 0.002f, 1, 1)), Color32(1, 1, 255, 255));
  EXPECT_EQ(Color32::Lerp(Color32(0, 100, 255, 255), Color32(255, 200, 0, 255), 0.5f), Color32(128, 150, 128, 255));
  EXPECT_EQ(Color32::Lerp(Color32(0, 0, 0, 0), Color32(10, 10, 10, 10), 7.0f), Color32(10, 10, 10, 10));
  // Unclamped applies to the factor only: 200 + 3 * 50 = 350 still saturates at 255 instead of
  // wrapping around.
  EXPECT_EQ(Color32::LerpUnclamped(Color32(200, 0, 0, 0), Color32(250, 0, 0, 0), 3.0f), Color32(255, 0, 0, 0));
}

}  // namespace
}  // namespace engine
