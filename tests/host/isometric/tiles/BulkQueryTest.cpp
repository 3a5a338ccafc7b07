/*
 * Places tiles at chosen coordinates in a bulk and asks the bulk which ones it finds, at a point,
 * one tile along a direction, or in a run of tiles. Results are compared as ordered lists of
 * names, so the order of the answer is checked along with its content. The look-up goes through
 * the tiles' colliders but accepts a tile by its recorded coordinates, which the overlap and
 * inactive cases bring out.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/isometric/tiles/IsoTile.h"
#include "host/isometric/tiles/IsoTileBulk.h"
#include "tests/host/isometric/MapFixture.h"

namespace Velmora::Isometric::test {
namespace {

using engine::Vector3;

std::vector<std::string> Names(const std::vector<IsoTile*>& tiles) {
  std::vector<std::string> names;
  for (IsoTile* t : tiles) names.push_back(t->gameObject()->name());
  return names;
}

using Strings = std::vector<std::string>;

class BulkQueryTest : public MapFixture {
 protected:
  void SetUp() override {
    MapFixture::SetUp();
    bulk = MakeBulk(MakeMapRoot());
  }
  IsoTileBulk* bulk = nullptr;
};

TEST_F(BulkQueryTest, TilesAtCoordinatesMatchRecordedCoordinatesOnly) {
  MakeTile(bulk, {2, 0, 1}, {.name = "a"});
  MakeTile(bulk, {2, 1, 1}, {.name = "b"});  // overlaps a's box, one coordinate step higher
  EXPECT_EQ(Names(bulk->GetTiles_At(Vector3(2, 0, 1))), Strings{"a"});
  EXPECT_EQ(Names(bulk->GetTiles_At(Vector3(2, 1, 1))), Strings{"b"});
  EXPECT_EQ(Names(bulk->GetTiles_At(Vector3(2, 0.005f, 1))), Strings{"a"}) << "within the grid tolerance";
  EXPECT_TRUE(bulk->GetTiles_At(Vector3(2, 0.02f, 1)).empty());
  EXPECT_TRUE(bulk->GetTiles_At(Vector3(3, 0, 1)).empty());
}

TEST_F(BulkQueryTest, TilesAtFollowTheBulksGridOrigin) {
  engine::GameObject* root = MakeMapRoot("Far", false);  // a grid of its own, no second map
  root->transform()->setPosition({10, 0, 0});
  IsoTileBulk* far = MakeBulk(root, "FarBulk");
  MakeTile(far, {1, 0, 0}, {.name = "farTile"});
  // The same coordinates are asked of both bulks; with the far grid's origin at x = 10, the tile
  // must answer to its own bulk and not to the first.
  EXPECT_EQ(Names(far->GetTiles_At(Vector3(1, 0, 0))), Strings{"farTile"});
  EXPECT_TRUE(bulk->GetTiles_At(Vector3(1, 0, 0)).empty()) << "nothing at the first map's (1, 0, 0)";
}

TEST_F(BulkQueryTest, OneTileAlongLooksAtEachCoordinateStepOfATile) {
  MakeTile(bulk, {0, 0, 0}, {.name = "start"});
  MakeTile(bulk, {0, 1, 0}, {.name = "plus1"});
  MakeTile(bulk, {0, 3, 0}, {.name = "plus3"});
  MakeTile(bulk, {0, 4, 0}, {.name = "plus4"});
  // With the tile size applied, the heights 1, 2 and 3 are tried, so plus4 is out of reach;
  // without it just height 1 is. The parentheses keep the macro from splitting the brace list at
  // its comma.
  EXPECT_EQ(Names(bulk->GetTiles_At(Vector3(0, 0, 0), Vector3::up(), false, true)), (Strings{"plus1", "plus3"}));
  EXPECT_EQ(Names(bulk->GetTiles_At(Vector3(0, 0, 0), Vector3::up(), false, false)), Strings{"plus1"});
  EXPECT_TRUE(bulk->GetTiles_At(Vector3(0, 0, 0), Vector3::zero(), false, true).empty()) << "zero steps per tile";
}

TEST_F(BulkQueryTest, ContinuousRunTakesTheTileAfterAGapAndStops) {
  MakeTile(bulk, {0, 0, 0}, {.name = "start"});
  MakeTile(bulk, {0, 12, 0}, {.name = "y12"});  // out of order on purpose: the run sorts by distance
  MakeTile(bulk, {0, 3, 0}, {.name = "y3"});
  MakeTile(bulk, {0, 6, 0}, {.name = "y6"});
  MakeTile(bulk, {0, 15, 0}, {.name = "y15"});   // after the gap: not reached
  MakeTile(bulk, {1, 6, 0}, {.name = "offLine"});
  MakeTile(bulk, {0, -3, 0}, {.name = "below"});
  // Three coordinate steps make one tile, so y3 and y6 adjoin, 9 is empty, and y12 is taken as the
  // first tile past that gap and ends the run.
  EXPECT_EQ(Names(bulk->GetTiles_At(Vector3(0, 0, 0), Vector3::up(), true, true)), (Strings{"y3", "y6", "y12"}));
  EXPECT_EQ(Names(bulk->GetTiles_At_Continuously(Vector3(0, 0, 0), Vector3::down(), true)), Strings{"below"});
  // One step per tile without the tile size: y3 is already beyond the gap.
  EXPECT_EQ(Names(bulk->GetTiles_At_Continuously(Vector3(0, 0, 0), Vector3::up(), false)), Strings{"y3"});
}

TEST_F(BulkQueryTest, AllTilesIncludeInactiveOnes) {
  MakeTile(bulk, {0, 0, 0}, {.name = "a"});
  IsoTile* b = MakeTile(bulk, {1, 0, 0}, {.name = "b"});
  b->gameObject()->SetActive(false);
  EXPECT_EQ(Names(bulk->GetAllTiles()), (Strings{"a", "b"}));
  EXPECT_TRUE(bulk->GetTiles_At(Vector3(1, 0, 0)).empty()) << "an inactive tile has no colliders in the world";
}

}  // namespace
}  // namespace Velmora::Isometric::test
