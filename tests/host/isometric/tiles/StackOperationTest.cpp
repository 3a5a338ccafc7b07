/*
 * These tests cover the editing operations on rows and columns of tiles: finding the ends of a
 * stack, extruding, pressing and duplicating. Positions are grid coordinates in which a tile is
 * one step wide but three steps high, so stacked tiles stand at 0, 3 and 6. Extrude and Press
 * first look at what is around the tile and may refuse. Their return value does not tell whether
 * something moved, so the tests also read the recorded coordinates and the bulk's tiles. Objects
 * removed by an operation are checked after a frame.
 */
#include <gtest/gtest.h>

#include <string>

#include "host/isometric/map/GridCoordinates.h"
#include "host/isometric/tiles/IsoTile.h"
#include "host/isometric/tiles/IsoTileBulk.h"
#include "host/isometric/tiles/IsometricUtility.h"
#include "tests/host/isometric/MapFixture.h"

namespace Velmora::Isometric::test {
namespace {

using engine::Vector3;

class StackOperationTest : public MapFixture {
 protected:
  void SetUp() override {
    MapFixture::SetUp();
    bulk = MakeBulk(MakeMapRoot());
  }
  // Reads the recorded grid coordinates, not the transform, so a height of 3 here means one tile
  // up.
  static Vector3 At(IsoTile* tile) { return tile->coordinates()->_lastXYZ; }
  IsoTileBulk* bulk = nullptr;
};

TEST_F(StackOperationTest, TopAndBottomOfAColumn) {
  IsoTile* bottom = MakeTile(bulk, {0, 0, 0}, {.name = "bottom"});
  IsoTile* middle = MakeTile(bulk, {0, 3, 0}, {.name = "middle"});
  IsoTile* top = MakeTile(bulk, {0, 6, 0}, {.name = "top"});
  IsoTile* alone = MakeTile(bulk, {4, 0, 0}, {.name = "alone"});
  EXPECT_EQ(IsometricUtility::FindTop(bottom), top);
  EXPECT_EQ(IsometricUtility::FindTop(middle), top);
  EXPECT_EQ(IsometricUtility::FindBottom(top), bottom);
  // A tile with nothing above or below is its own top and bottom; the column searches do not
  // answer null for it.
  EXPECT_EQ(IsometricUtility::FindTop(alone), alone);
  EXPECT_EQ(IsometricUtility::FindBottom(alone), alone);
  EXPECT_EQ(IsometricUtility::NextTile(bottom, Vector3::up()), nullptr) << "one coordinate step up is empty";
  EXPECT_TRUE(IsometricUtility::IsLastTile(top, Vector3::up()));
  EXPECT_FALSE(IsometricUtility::IsLastTile(middle, Vector3::up()));
}

TEST_F(StackOperationTest, TileWithoutBulkIsNeverTheLast) {
  engine::GameObject* loose = MakeMapRoot("Loose", false);
  IsoTile* tile = MakeTile(nullptr, {0, 0, 0}, {.name = "loose"});
  tile->transform()->SetParent(loose->transform(), false);
  ASSERT_EQ(tile->Bulk(), nullptr);
  // Nothing else stands above the tile, yet the answer is false. A caller that needs a last tile
  // has to put it under a bulk first.
  EXPECT_FALSE(IsometricUtility::IsLastTile(tile, Vector3::up())) << "it overlaps its own bounds";
}

TEST_F(StackOperationTest, ExtrudeOfATileThatIsNotTheLastMovesNothing) {
  IsoTile* tile = MakeTile(bulk, {0, 0, 0}, {.name = "tile"});
  MakeTile(bulk, {1, 0, 0}, {.name = "ahead"});
  // The cell ahead is taken, so Extrude gives up before moving. Null here means that neither the
  // position nor the tile count has changed.
  EXPECT_EQ(IsometricUtility::Extrude(tile, Vector3(1, 0, 0), true), nullptr);
  EXPECT_EQ(At(tile), Vector3(0, 0, 0));
  EXPECT_EQ(bulk->GetAllTiles().size(), 2u);
}

TEST_F(StackOperationTest, ExtrudeGrowsTheRowByOneTile) {
  IsoTile* tile = MakeTile(bulk, {0, 0, 0}, {.name = "tile"});
  AddAttachment(tile, "Prop");
  IsoTile* copy = IsometricUtility::Extrude(tile, Vector3(1, 0, 0), false);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, tile);
  EXPECT_EQ(At(tile), Vector3(1, 0, 0)) << "the tile moves ahead";
  EXPECT_EQ(At(copy), Vector3(0, 0, 0)) << "its copy fills the old cell";
  // The frame lets pending removals finish before the children of both tiles are looked up.
  Frames();
  EXPECT_EQ(copy->transform()->Find("Prop"), nullptr) << "attachments are not copied";
  EXPECT_NE(tile->transform()->Find("Prop"), nullptr);
  // The bulk's lookup by cell has to know the copy as well, not just the scene.
  EXPECT_EQ(bulk->GetTiles_At(Vector3(0, 0, 0)).front(), copy);
}

// The tile starts 2 steps above "below" and moves up to 1, which makes the distance 3, exactly one
// tile height. The two now touch, so no copy fits between them. Null is returned although the tile
// has moved, unlike the refusal in the test above.
TEST_F(StackOperationTest, ExtrudeStopsWhenTheMovedTileMeetsATileBehindIt) {
  IsoTile* tile = MakeTile(bulk, {0, 0, 0}, {.name = "tile"});
  MakeTile(bulk, {0, -2, 0}, {.name = "below"});  // two steps down: behind the moved tile, touching it
  EXPECT_EQ(IsometricUtility::Extrude(tile, Vector3::up(), true), nullptr);
  EXPECT_EQ(At(tile), Vector3(0, 1, 0)) << "the tile stays moved";
  EXPECT_EQ(bulk->GetAllTiles().size(), 2u) << "no copy";
  EXPECT_TRUE(tile->IsAccumulatedTile_Collider(Vector3::down()));
  EXPECT_FALSE(tile->IsAccumulatedTile_Collider(Vector3::up()));
}

TEST_F(StackOperationTest, PressOntoTheNextTileRemovesIt) {
  IsoTile* tile = MakeTile(bulk, {0, 0, 0}, {.name = "tile"});
  IsoTile* next = MakeTile(bulk, {1, 0, 0}, {.name = "next"});
  // The pressed tile takes over the next cell and the tile there is destroyed, which shows after
  // the frame.
  EXPECT_TRUE(IsometricUtility::Press(tile, Vector3(1, 0, 0)));
  EXPECT_EQ(At(tile), Vector3(1, 0, 0));
  Frames();
  EXPECT_FALSE(next->IsAlive());
}

TEST_F(StackOperationTest, PressWithSomethingBehindDoesNothing) {
  IsoTile* behind = MakeTile(bulk, {-1, 0, 0}, {.name = "behind"});
  IsoTile* tile = MakeTile(bulk, {0, 0, 0}, {.name = "tile"});
  IsoTile* next = MakeTile(bulk, {1, 0, 0}, {.name = "next"});
  // Press answers true even when it does nothing, so its result must not be read as "something
  // moved". For the second call, the tile at x 0 is the one behind.
  EXPECT_TRUE(IsometricUtility::Press(tile, Vector3(1, 0, 0)));
  EXPECT_TRUE(IsometricUtility::Press(next, Vector3(1, 0, 0))) << "nothing in front either";
  Frames();
  EXPECT_EQ(At(tile), Vector3(0, 0, 0));
  EXPECT_EQ(At(next), Vector3(1, 0, 0));
  EXPECT_TRUE(next->IsAlive());
  EXPECT_TRUE(behind->IsAlive());
}

TEST_F(StackOperationTest, DuplicateKeepsLocalValuesUnderTheSameParent) {
  IsoTile* tile = MakeTile(bulk, {2, 3, 1}, {.name = "tile"});
  // The copy lands in the same cell as the original, so two tiles share (2, 3, 1) until one is
  // moved. No frame runs here: coordinates and faces must be ready on return.
  IsoTile* copy = IsometricUtility::Duplicate(tile);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->transform()->parent(), tile->transform()->parent());
  EXPECT_EQ(copy->transform()->localPosition(), tile->transform()->localPosition());
  EXPECT_EQ(At(copy), Vector3(2, 3, 1));
  EXPECT_NE(copy->GetSideObject(Iso2DObject::Type::Side_Y), nullptr);
}

}  // namespace
}  // namespace Velmora::Isometric::test
