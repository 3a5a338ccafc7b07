/*
 * Tests the conversion between positions and grid coordinates, and where a grid gets its measures
 * from. The real interval is the tile size times the stored interval fraction; dividing a position
 * by it gives coordinates, and multiplying leads back. A grid that does not use its own values
 * asks its parent grid, and estimates when there is none or when the chain leads back to itself.
 * Conversions work on detached objects, while finding the map's grid needs a map in the world.
 */
#include <vector>

#include "host/isometric/map/Grid.h"
#include "host/isometric/map/IsoMap.h"
#include "tests/host/isometric/map/MapTestWorld.h"

namespace Velmora::Isometric::test {
namespace {

class GridTest : public MapTestWorld {};

struct ConversionCase {
  const char* what;
  Vector3 input;
  bool snap;
  Vector3 expected;
};

TEST_F(GridTest, DefaultGridConvertsPositionsToCoordinates) {
  // Each axis is divided by its interval and rounded only when snapping. Unsnapped, the height 0.5
  // is 1.5 steps.
  const std::vector<ConversionCase> cases = {
      // 1 / 0.33333334 is exactly 3 in single precision.
      {"whole tile up", {2.0f, 1.0f, -3.0f}, true, {2.0f, 3.0f, -3.0f}},
      {"halves go to the even neighbour", {0.5f, 0.0f, 1.5f}, true, {0.0f, 0.0f, 2.0f}},
      {"negative half", {-0.5f, 0.0f, -2.5f}, true, {0.0f, 0.0f, -2.0f}},
      {"one step up", {0.0f, 0.33333334f, 0.0f}, true, {0.0f, 1.0f, 0.0f}},
      {"unsnapped stays fractional", {0.25f, 0.5f, -0.75f}, false, {0.25f, 1.5f, -0.75f}},
  };
  engine::Ref<GameObject> object = GameObject::CreateDetached("Grid");
  Grid* grid = object->AddComponent<Grid>();
  for (const ConversionCase& c : cases) {
    EXPECT_TRUE(Near(grid->PositionToCoordinates(c.input, c.snap), c.expected, 1e-6f)) << c.what;
  }
}

TEST_F(GridTest, DefaultGridConvertsCoordinatesBackExactly) {
  engine::Ref<GameObject> object = GameObject::CreateDetached("Grid");
  Grid* grid = object->AddComponent<Grid>();
  const Vector3 p = grid->CoordinatesToPosition({2.0f, 3.0f, -3.0f}, true);
  // Compared exactly, not within a tolerance: 3 * 0.33333334 rounds to 1 in single precision, so
  // whole tiles come back without drift.
  EXPECT_EQ(p.x, 2.0f);
  EXPECT_EQ(p.y, 1.0f);
  EXPECT_EQ(p.z, -3.0f);
  // Snapping rounds the coordinates before scaling.
  EXPECT_TRUE(Near(grid->CoordinatesToPosition({0.5f, 1.5f, 2.6f}, true), {0.0f, 0.6666667f, 3.0f}));
  EXPECT_TRUE(Near(grid->CoordinatesToPosition({0.5f, 1.5f, 2.6f}, false), {0.5f, 0.5f, 2.6f}));
}

TEST_F(GridTest, RoundToIntVectorRoundsHalvesToEven) {
  const Vector3 r = Grid::RoundToIntVector({2.5f, 3.5f, -0.5f});
  EXPECT_EQ(r.x, 2.0f);
  EXPECT_EQ(r.y, 4.0f);
  EXPECT_EQ(r.z, 0.0f);
  const Vector3 s = Grid::RoundToIntVector({-1.5f, 0.49f, 7.51f});
  EXPECT_EQ(s.x, -2.0f);
  EXPECT_EQ(s.y, 0.0f);
  EXPECT_EQ(s.z, 8.0f);
}

TEST_F(GridTest, CoordinatesCountInTileCountsStepsAlongADirection) {
  struct Case {
    Vector3 direction;
    int expected;
  };
  // Steps are added up over the axes and signs are dropped: (1, 0, 1) gives 1 + 1 = 2, and going
  // down counts 3 just like going up.
  const std::vector<Case> cases = {
      {{0, 1, 0}, 3}, {{1, 0, 1}, 2}, {{1, 0, 0}, 1}, {{0, -1, 0}, 3}, {{-1, 0, 0}, 1}, {{0, 0, 0}, 0},
  };
  engine::Ref<GameObject> object = GameObject::CreateDetached("Grid");
  Grid* grid = object->AddComponent<Grid>();
  for (const Case& c : cases) {
    EXPECT_EQ(grid->CoordinatesCountInTile(c.direction), c.expected)
        << c.direction.x << ", " << c.direction.y << ", " << c.direction.z;
  }
  // Bigger tiles on the same interval fraction still span the same steps.
  grid->_TileSize = {2.0f, 2.0f, 2.0f};
  EXPECT_EQ(grid->CoordinatesCountInTile({0, 1, 0}), 3);
}

TEST_F(GridTest, InheritingGridReportsItsParentsMeasures) {
  engine::Ref<GameObject> parent = Detached("Parent");
  Grid* parentGrid = parent->AddComponent<Grid>();
  parentGrid->_TileSize = {2.0f, 2.0f, 2.0f};
  engine::Ref<GameObject> child = Detached("Child", Vector3::zero(), parent.get());
  Grid* grid = child->AddComponent<Grid>();
  grid->bUseLocalGrid = false;
  // Values that must not show through while the grid inherits. They come into play once the flag
  // is set again below.
  grid->_TileSize = {5.0f, 5.0f, 5.0f};
  grid->_GridInterval = {0.5f, 0.5f, 0.5f};

  EXPECT_TRUE(grid->IsInheritGrid());
  EXPECT_EQ(grid->parentGrid(), parentGrid);
  EXPECT_TRUE(Near(grid->TileSize(), {2.0f, 2.0f, 2.0f}));
  // The parent's tile size of 2 times its default fractions. With that interval the position (4,
  // 2, -2) becomes (2, 3, -1).
  EXPECT_TRUE(Near(grid->GridInterval(), {2.0f, 0.6666667f, 2.0f}));
  EXPECT_TRUE(Near(grid->PositionToCoordinates({4.0f, 2.0f, -2.0f}, true), {2.0f, 3.0f, -1.0f}));

  // A grid using its own values ignores the parent.
  grid->bUseLocalGrid = true;
  EXPECT_TRUE(Near(grid->TileSize(), {5.0f, 5.0f, 5.0f}));
  // Now its own values count: 5 * 0.5 = 2.5.
  EXPECT_TRUE(Near(grid->GridInterval(), {2.5f, 2.5f, 2.5f}));
}

TEST_F(GridTest, ParentGridIsTheImmediateParentsOrTheMapsNeverItself) {
  // A grid two levels up is not taken and there is no map yet.
  engine::Ref<GameObject> top = Detached("Top");
  // GridCoordinates would accept this distant ancestor, but parentGrid looks only at the direct
  // parent before turning to the map.
  top->AddComponent<Grid>();
  engine::Ref<GameObject> middle = Detached("Middle", Vector3::zero(), top.get());
  engine::Ref<GameObject> bottom = Detached("Bottom", Vector3::zero(), middle.get());
  Grid* grid = bottom->AddComponent<Grid>();
  EXPECT_EQ(grid->parentGrid(), nullptr);

  // The map appearing later is still found; its own grid has no parent.
  IsoMap* map = AddMap();
  // The earlier null was not stored, so the lookup runs again. Only a grid that was found is kept.
  EXPECT_EQ(grid->parentGrid(), map->gGrid());
  EXPECT_EQ(map->gGrid()->parentGrid(), nullptr);

  // Once found the parent is kept, even after re-parenting.
  engine::Ref<GameObject> other = Detached("Other");
  other->AddComponent<Grid>();
  // The new direct parent has a grid and would win a fresh lookup, so the unchanged answer shows
  // that the stored one is used.
  bottom->transform()->SetParent(other->transform(), false);
  EXPECT_EQ(grid->parentGrid(), map->gGrid());
}

TEST_F(GridTest, OrphanInheritingGridEstimatesOneTileWithoutTiles) {
  engine::Ref<GameObject> object = Detached("Orphan");
  Grid* grid = object->AddComponent<Grid>();
  grid->bUseLocalGrid = false;
  grid->_TileSize = {3.0f, 3.0f, 3.0f};
  EXPECT_EQ(grid->parentGrid(), nullptr);
  // The grid's own size of 3 is ignored because it is set to inherit. The estimate is stored in
  // the _vEstimated fields, and ResetEstimatedValue sets them back to zero.
  EXPECT_TRUE(Near(grid->TileSize(), Vector3::one()));
  EXPECT_TRUE(Near(grid->GridInterval(), Vector3::one()));
  EXPECT_TRUE(Near(grid->_vEstimatedTileSize, Vector3::one()));
  grid->ResetEstimatedValue();
  EXPECT_TRUE(Near(grid->_vEstimatedTileSize, Vector3::zero()));
  EXPECT_TRUE(Near(grid->_vEstimatedGridInterval, Vector3::zero()));
}

TEST_F(GridTest, InheritingGridsThatLoopBackEstimateInsteadOfRecursing) {
  // The map root sits below another grid; both inherit, so each one's
  // parent is the other.
  engine::Ref<GameObject> outer = Detached("Outer");
  Grid* outerGrid = outer->AddComponent<Grid>();
  outerGrid->bUseLocalGrid = false;
  engine::Ref<GameObject> root = Detached("Map", Vector3::zero(), outer.get());
  Grid* mapGrid = root->AddComponent<Grid>();
  mapGrid->bUseLocalGrid = false;
  root->AddComponent<IsoMap>();
  // The outer grid has no parent object and reaches the root's grid only through the map, so the
  // loop closes once the map is in the world.
  Live(outer);
  ASSERT_EQ(mapGrid->parentGrid(), outerGrid);
  ASSERT_EQ(outerGrid->parentGrid(), mapGrid);

  // Asking either grid would otherwise pass the question back and forth without end. Both must
  // settle on the one-unit estimate.
  EXPECT_TRUE(Near(mapGrid->TileSize(), Vector3::one()));
  EXPECT_TRUE(Near(outerGrid->GridInterval(), Vector3::one()));
}

}  // namespace
}  // namespace Velmora::Isometric::test
