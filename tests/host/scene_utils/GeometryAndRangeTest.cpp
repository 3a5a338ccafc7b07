/*
 * Checks the arithmetic helpers with hand-computed numbers: cutting rectangles into cells and
 * strips, integrating functions and curves, and mapping or drawing values within a range. Plain
 * tests suffice, as none of them ticks a frame or builds a scene. Random results are checked by
 * bounds over 200 draws, the rest by value.
 */
#include <gtest/gtest.h>

#include "engine/animation/AnimationCurve.h"

#include <optional>
#include <vector>

#include "engine/math/Rect.h"
#include "host/scene_utils/Integral.h"
#include "host/scene_utils/RandomBlock.h"
#include "host/scene_utils/Range.h"
#include "host/scene_utils/RangedValue.h"
#include "host/scene_utils/RectUtil.h"
#include "host/scene_utils/UniformRandom.h"

namespace {

using engine::Rect;
using Velmora::Util::RectUtil;
using Opt = std::vector<std::optional<float>>;

void ExpectRect(const Rect& r, float x, float y, float w, float h) {
  EXPECT_FLOAT_EQ(r.x, x);
  EXPECT_FLOAT_EQ(r.y, y);
  EXPECT_FLOAT_EQ(r.width, w);
  EXPECT_FLOAT_EQ(r.height, h);
}

TEST(RectUtilTest, DivisionByFractionsWithMissingListsAndEntries) {
  const Rect rt(10, 20, 100, 50);
  const Opt halves{0.5f, 0.5f};
  // An empty row list counts as one row of full height, so only the widths split: 100 * 0.5 = 50,
  // and the second cell starts at 10 + 50 = 60.
  const auto cells = RectUtil::Division(rt, halves, Opt{});
  ASSERT_EQ(cells.size(), 2u);
  ExpectRect(cells[0], 10, 20, 50, 50);
  ExpectRect(cells[1], 60, 20, 50, 50);

  // Rows from the bottom up, a missing entry counting as the whole height.
  const Opt rows{0.2f, std::nullopt};
  // Cells come row by row. The first row is 0.2 * 50 = 10 high, so the next starts at y = 20 + 10
  // = 30. Its missing entry takes the full 50, which carries it to 80, beyond the source's end at
  // 70: fractions are not fitted to the space left.
  const auto grid = RectUtil::Division(rt, halves, rows);
  ASSERT_EQ(grid.size(), 4u);
  ExpectRect(grid[0], 10, 20, 50, 10);
  ExpectRect(grid[1], 60, 20, 50, 10);
  ExpectRect(grid[2], 10, 30, 50, 50);
}

TEST(RectUtilTest, EvenDivisionTakesCountsBelowTwoAsOne) {
  const Rect rt(0, 0, 90, 40);
  const auto cells = RectUtil::Division(rt, 3, 2);
  ASSERT_EQ(cells.size(), 6u);
  ExpectRect(cells[0], 0, 0, 30, 20);
  ExpectRect(cells[2], 60, 0, 30, 20);
  // Three columns make index 3 the first cell of the second row.
  ExpectRect(cells[3], 0, 20, 30, 20);
  ASSERT_EQ(RectUtil::Division(rt, 0, -4).size(), 1u);
  ExpectRect(RectUtil::Division(rt, 1, 0)[0], 0, 0, 90, 40);
}

TEST(RectUtilTest, SubStripsShrinkTheSourceAndReSizeShrinksBothSides) {
  Rect rt(0, 0, 100, 50);
  // Each cut changes rt in place, so the order matters: after 10 is taken along y, the horizontal
  // cut works on the remaining 40 of height.
  ExpectRect(RectUtil::Sub_Vertical(rt, 10), 0, 0, 100, 10);
  ExpectRect(rt, 0, 10, 100, 40);
  ExpectRect(RectUtil::Sub_Horizontal(rt, 30), 0, 10, 30, 40);
  ExpectRect(rt, 30, 10, 70, 40);
  // The amounts are totals for both sides: 10 off the width moves x by 5, and 20 off the height
  // moves y by 10.
  ExpectRect(RectUtil::ReSize(Rect(0, 0, 100, 50), 10, 20), 5, 10, 90, 30);
}

TEST(IntegralTest, TrapezoidRule) {
  using Velmora::Util::Integral;
  EXPECT_FLOAT_EQ(Integral::Integrate([](float) { return 2.0f; }, 0.0f, 3.0f, 4), 6.0f);
  EXPECT_FLOAT_EQ(Integral::Integrate([](float x) { return x; }, 0.0f, 1.0f, 3), 0.5f);
  // x^2 over 0..1 in two steps: h (f0/2 + f(0.5) + f1/2) = 0.5 * 0.75.
  EXPECT_FLOAT_EQ(Integral::Integrate([](float x) { return x * x; }, 0.0f, 1.0f, 2), 0.375f);
  // Swapped bounds make the step negative, so the area changes its sign.
  EXPECT_FLOAT_EQ(Integral::Integrate([](float x) { return x; }, 1.0f, 0.0f, 5), -0.5f);
  // Zero steps answer 0 instead of dividing the interval by zero.
  EXPECT_FLOAT_EQ(Integral::Integrate([](float) { return 1.0f; }, 0.0f, 1.0f, 0), 0.0f);
  // A keyframed curve integrates the same way: the area under 0 -> 2 over [0, 1].
  const engine::Ref<engine::AnimationCurve> ramp = engine::AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 2.0f);
  EXPECT_NEAR(Integral::Integrate(*ramp, 0.0f, 1.0f, 4), 1.0f, 1e-5f);
}

TEST(RangeTest, ScaledRelativeClampAndRandomStayInside) {
  Velmora::Util::SeedUniformRandom(7);
  Velmora::RandomDesigner::Range range;
  EXPECT_FLOAT_EQ(range.Max, 100.0f);
  range.Min = 10.0f;
  range.Max = 20.0f;
  EXPECT_FLOAT_EQ(range.GetScaledValue(0.25f), 12.5f);
  // Factors above 1 are held at 1, so the result stops at Max instead of reaching 10 + 3 * 10 =
  // 40.
  EXPECT_FLOAT_EQ(range.GetScaledValue(3.0f), 20.0f);
  EXPECT_FLOAT_EQ(range.GetRelativePosition(15.0f), 0.5f);
  EXPECT_FLOAT_EQ(range.GetRelativePosition(-5.0f), 0.0f);
  EXPECT_FLOAT_EQ(range.Clamp(25.0f), 20.0f);
  EXPECT_FLOAT_EQ(range.ValueRange(), 10.0f);
  for (int i = 0; i < 200; ++i) {
    const float v = range.GetRandomValue();
    ASSERT_GE(v, 10.0f);
    ASSERT_LE(v, 20.0f);
  }
  const Velmora::RandomDesigner::Range empty(4.0f, 4.0f);
  // With Min equal to Max the position would be a division by zero, so 0 is the answer even for a
  // value outside the range.
  EXPECT_FLOAT_EQ(empty.GetRelativePosition(9.0f), 0.0f);

  Velmora::RandomDesigner::RangedValue ranged;
  EXPECT_FLOAT_EQ(ranged.Max, 100.0f);
  ranged.setValue(42.0f);
  EXPECT_FLOAT_EQ(ranged.value(), 42.0f);
}

TEST(RandomBlockTest, MiddleTextAndRandomBetweenTheEnds) {
  Velmora::Util::RandomBlock block;
  block.SetValue(10.0f, 1.5f);  // the ends may come in either order
  EXPECT_FLOAT_EQ(block.Middle(), 5.75f);
  // The text keeps the order in which the ends were given, although the draws below run from the
  // lower to the higher.
  EXPECT_EQ(block.ToString(), "Random(10 ~ 1.5)");
  for (int i = 0; i < 200; ++i) {
    const float v = block.Random();
    ASSERT_GE(v, 1.5f);
    ASSERT_LE(v, 10.0f);
  }
}

}  // namespace
