/*
 * Checks float and integer rectangles stored as a corner plus a size. Both treat the max edges as
 * outside, so neighbouring rectangles share no point and do not overlap.
 */
#include "engine/math/Rect.h"

#include <gtest/gtest.h>

#include "engine/math/RectInt.h"

namespace engine {
namespace {

TEST(RectTest, ContainsIncludesMinEdgesAndExcludesMaxEdges) {
  const Rect r(1, 2, 3, 4);  // x 1..4, y 2..6
  struct Case {
    Vector2 point;
    bool inside;
  };
  const Case cases[] = {
      {{1, 2}, true}, {{2, 3}, true}, {{3.999f, 5.999f}, true}, {{4, 3}, false}, {{2, 6}, false}, {{0.999f, 3}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(r.Contains(c.point), c.inside) << c.point.x << ", " << c.point.y;

  // It spans x 4 down to 1 and y 6 down to 2. Negative sizes contain nothing unless the extra
  // argument allows them.
  const Rect inverted(4, 6, -3, -4);  // same area, drawn from the other corner
  EXPECT_FALSE(inverted.Contains(Vector2(2, 3)));
  EXPECT_TRUE(inverted.Contains(Vector2(2, 3), true));
}

TEST(RectTest, OverlapsIsStrict) {
  const Rect r(0, 0, 2, 2);
  EXPECT_TRUE(r.Overlaps(Rect(1, 1, 2, 2)));
  EXPECT_FALSE(r.Overlaps(Rect(2, 0, 2, 2)));   // shared edge
  EXPECT_FALSE(r.Overlaps(Rect(2, 2, 1, 1)));   // shared corner
  EXPECT_TRUE(r.Overlaps(Rect(0.5f, 0.5f, 1, 1)));
  EXPECT_FALSE(r.Overlaps(Rect(3, 1, -2, 2)));  // negative width, not allowed
  EXPECT_TRUE(r.Overlaps(Rect(3, 1, -2, 2), true));
}

TEST(RectTest, EdgeSettersMoveOneEdge) {
  Rect r = Rect::MinMaxRect(1, 2, 5, 8);
  EXPECT_EQ(r, Rect(1, 2, 4, 6));
  EXPECT_EQ(r.center(), Vector2(3, 5));
  // Setting an edge keeps the opposite one and changes the size: x max stays 5, so the width grows
  // from 4 to 5.
  r.setXMin(0);
  EXPECT_EQ(r, Rect(0, 2, 5, 6));
  r.setYMax(10);
  EXPECT_EQ(r, Rect(0, 2, 5, 8));
  r.setMin(Vector2(1, 1));
  EXPECT_EQ(r.max(), Vector2(5, 10));
  EXPECT_EQ(r.size(), Vector2(4, 9));
  // Setting the center moves the rectangle without resizing it: half of (4, 9) gives a min of (-2,
  // -4.5).
  r.setCenter(Vector2(0, 0));
  EXPECT_EQ(r.min(), Vector2(-2, -4.5f));
  EXPECT_NE(r, Rect(-2, -4.5f, 4, 9.0001f));
}

TEST(RectTest, RectIntCellsAndClamping) {
  RectInt r(0, 0, 4, 2);
  EXPECT_TRUE(r.Contains(Vector2Int(3, 1)));
  EXPECT_FALSE(r.Contains(Vector2Int(4, 1)));
  EXPECT_FALSE(r.Overlaps(RectInt(4, 0, 1, 1)));
  EXPECT_TRUE(r.Overlaps(RectInt(3, 1, 5, 5)));
  // The bounds span x 2..12 and y -5..1, leaving x 2..4 and y 0..1.
  r.ClampToBounds(RectInt(2, -5, 10, 6));
  EXPECT_EQ(r, RectInt(2, 0, 2, 1));
  // With no common area the size stops at 0 and does not go negative.
  r.ClampToBounds(RectInt(100, 100, 1, 1));
  EXPECT_EQ(r.width, 0);
  EXPECT_EQ(r.height, 0);
}

}  // namespace
}  // namespace engine
