/*
 * Checks the static queries of IsoMap with and without a live map, and the conversion of
 * InGameDirection values to grid steps. The fixture starts without a map, so the queries give
 * fallback answers until a test calls AddMap. They read the map's fields on each call, which lets
 * the tests change a field and ask again at once.
 */
#include <vector>

#include "engine/core/Object.h"
#include "host/isometric/map/InGameDirectionToVector.h"
#include "host/isometric/map/IsoMap.h"
#include "host/movement/InGameDirection.h"
#include "tests/host/isometric/map/MapTestWorld.h"

namespace Velmora::Isometric::test {
namespace {

using Velmora::Util::InGameDirection;

class IsoMapTest : public MapTestWorld {};

TEST_F(IsoMapTest, WithoutAMapTheQueriesAnswerNormalModeAndIsNeverCreated) {
  EXPECT_EQ(IsoMap::Map(), nullptr);
  EXPECT_FALSE(IsoMap::isAutoISOMode());
  EXPECT_TRUE(IsoMap::isNormalSOMode());
  EXPECT_FALSE(IsoMap::isUsingGlobalGroundOffset());
  EXPECT_EQ(IsoMap::fCurrentOnGroundOffset(), 0.0f);
  EXPECT_EQ(IsoMap::Angle().x, 30.0f);
  EXPECT_EQ(IsoMap::Angle().y, -45.0f);
  // Asking did not make one.
  EXPECT_EQ(engine::Object::FindObjectOfType<IsoMap>(true), nullptr);
}

TEST_F(IsoMapTest, TheMapsSettingsAreReadOnEveryUse) {
  IsoMap* map = AddMap();
  EXPECT_EQ(IsoMap::Map(), map);
  EXPECT_TRUE(IsoMap::isAutoISOMode());
  EXPECT_FALSE(IsoMap::isNormalSOMode());
  // The offset counts only while the map uses it.
  map->fOnGroundOffset = 0.75f;
  // 0.75 is stored, yet the query answers 0 until bUseGroundObjectOffset is set.
  EXPECT_EQ(IsoMap::fCurrentOnGroundOffset(), 0.0f);
  map->bUseGroundObjectOffset = true;
  EXPECT_TRUE(IsoMap::isUsingGlobalGroundOffset());
  EXPECT_EQ(IsoMap::fCurrentOnGroundOffset(), 0.75f);
  EXPECT_TRUE(Near(map->VOnGroundOffset(), {0.0f, 0.75f, 0.0f}));

  // One flag drives both mode queries, so they have to flip together.
  map->bUseIsometricSorting = false;
  EXPECT_FALSE(IsoMap::isAutoISOMode());
  EXPECT_TRUE(IsoMap::isNormalSOMode());
  map->TileAngle = {10.0f, 20.0f};
  EXPECT_EQ(IsoMap::Angle().x, 10.0f);
  EXPECT_EQ(IsoMap::Angle().y, 20.0f);
}

TEST_F(IsoMapTest, DefaultsAreTheDocumentedOnes) {
  IsoMap* map = AddMap();
  EXPECT_TRUE(Near(map->fResolutionOfIsometric, {100.0f, 100.0f, 100.0f}));
  EXPECT_TRUE(map->bUseIsometricSorting);
  EXPECT_FALSE(map->bUseGroundObjectOffset);
  EXPECT_EQ(map->fOnGroundOffset, 0.5f);
  EXPECT_EQ(map->ReferencePPU, 128.0f);
  ASSERT_NE(map->gGrid(), nullptr);
  EXPECT_EQ(map->gGrid(), map->GetComponent<Grid>());
  // Zero tolerance: 0.33333334f is the float nearest to one third, and the default has to be
  // exactly that.
  EXPECT_TRUE(Near(map->gGrid()->GridInterval(), {1.0f, 0.33333334f, 1.0f}, 0.0f));
}

// For angles (30, -45), x is sin(-45) * cos(30) = -0.612, y is -sin(30) = -0.5 and z is cos(-45) *
// cos(30) = 0.612, each times the amount.
TEST_F(IsoMapTest, DepthFudgePointsFromTheViewerIntoTheScene) {
  EXPECT_TRUE(Near(IsoMap::vDepthFudge(1.0f, {30.0f, -45.0f}), {-0.6123724f, -0.5f, 0.6123724f}, 1e-5f));
  // A negative amount reverses the direction. The tolerance shrinks with the values, since 1e-5
  // would be coarse against 0.006.
  EXPECT_TRUE(Near(IsoMap::vDepthFudge(-0.01f, {30.0f, -45.0f}), {0.006123724f, 0.005f, -0.006123724f}, 1e-7f));
  EXPECT_TRUE(Near(IsoMap::vDepthFudge(2.0f, {0.0f, 0.0f}), {0.0f, 0.0f, 2.0f}));
  // The one-argument form uses the map's angle, or the default without one.
  EXPECT_TRUE(Near(IsoMap::vDepthFudge(1.0f), {-0.6123724f, -0.5f, 0.6123724f}, 1e-5f));
  IsoMap* map = AddMap();
  map->TileAngle = {0.0f, 90.0f};
  // With no pitch and a yaw of 90 degrees, sin(90) puts the whole amount on x.
  EXPECT_TRUE(Near(IsoMap::vDepthFudge(1.0f), {1.0f, 0.0f, 0.0f}, 1e-6f));
}

TEST_F(IsoMapTest, DirectionsStepOneCellOnTheGround) {
  struct Case {
    int value;
    Vector3 step;
  };
  // Values 1 to 8 go round the eight neighbours in 45 degree turns, odd ones diagonal, and 101
  // steps up. The others, such as 9 or 1000, are expected to give no step at all.
  const std::vector<Case> cases = {
      {1, {1, 0, 1}},   {2, {1, 0, 0}},  {3, {1, 0, -1}}, {4, {0, 0, -1}},    {5, {-1, 0, -1}},
      {6, {-1, 0, 0}},  {7, {-1, 0, 1}}, {8, {0, 0, 1}},  {101, {0, 1, 0}},   {0, {0, 0, 0}},
      {9, {0, 0, 0}},   {1000, {0, 0, 0}}, {-1, {0, 0, 0}}, {100, {0, 0, 0}}, {102, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    const auto dir = static_cast<InGameDirection>(c.value);
    EXPECT_TRUE(Near(InGameDirectionToVector::ToVector3(dir), c.step, 0.0f)) << c.value;
    EXPECT_EQ(InGameDirectionToVector::ToInt(dir), c.value);
  }
  // Aliases share the step of their direction.
  EXPECT_TRUE(Near(InGameDirectionToVector::ToVector3(InGameDirection::DR_Move), {1, 0, 0}, 0.0f));
  EXPECT_TRUE(Near(InGameDirectionToVector::ToVector3(InGameDirection::TR_Move), {0, 0, 1}, 0.0f));
}

}  // namespace
}  // namespace Velmora::Isometric::test
