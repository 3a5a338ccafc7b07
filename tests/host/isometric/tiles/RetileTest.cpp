/*
 * These tests check when tiles choose their sprites again after a neighbour is placed, destroyed,
 * moved or given another set. SetUp puts a grass and a water tile side by side and runs frames
 * until the deferred updates are done. From there each test changes one thing and reads the top
 * sprites: a "lonely" sprite means the tile's table was empty, a base sprite that no family
 * fitted. Placing, destroying and moving show their effect only after frames have run, whereas
 * ChangeTileSet works at once. The last test loads a similar map from a scene document.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/io/File.h"
#include "host/isometric/map/GridCoordinates.h"
#include "host/isometric/tiles/IsoTile.h"
#include "host/isometric/tiles/IsoTileBulk.h"
#include "host/isometric/tiles/IsometricUtility.h"
#include "tests/host/isometric/MapFixture.h"
#include "tests/host/isometric/tiles/TileTestSets.h"

namespace Velmora::Isometric::test {
namespace {

using engine::Vector3;
using Velmora::Util::InGameDirection;

// A grass tile whose Custom piece "lonely" fits only an all-empty table,
// next to a water tile at RD; water shows "waterLonely" when alone.
class RetileTest : public MapFixture {
 protected:
  void SetUp() override {
    MapFixture::SetUp();
    bulk = MakeBulk(MakeMapRoot());
    grass = MakeSet("grass");
    water = MakeSet("water");
    lonely = AddCustomPiece(*grass, water.get(), ExpectedTable{}, "lonely");
    waterLonely = AddCustomPiece(*water, grass.get(), ExpectedTable{}, "waterLonely");
    a = MakeTile(bulk, {0, 0, 0}, {.name = "a", .tileSet = grass});
    b = MakeTile(bulk, {1, 0, 0}, {.name = "b", .tileSet = water});
    // Re-tiling after placement is deferred, so the frames must pass before a test reads sprites
    // or makes its own change.
    Frames(3);
  }

  IsoTileBulk* bulk = nullptr;
  engine::Ref<TileSetSprites> grass, water;
  engine::Ref<engine::Sprite> lonely, waterLonely;
  IsoTile* a = nullptr;
  IsoTile* b = nullptr;
};

TEST_F(RetileTest, PlacingATileRetilesItsNeighbourAfterTheNextFrame) {
  EXPECT_EQ(TopSprite(a), grass->baseSprite.get()) << "not alone any more";
  EXPECT_EQ(TopSprite(b), water->baseSprite.get());
}

TEST_F(RetileTest, DestroyingATileRetilesItsNeighbours) {
  engine::Object::Destroy(b->gameObject());
  Frames();
  // With b gone, the table of a is empty again and "lonely" fits.
  EXPECT_EQ(TopSprite(a), lonely.get());
}

TEST_F(RetileTest, DestroyingAnEditorOnlyTileLeavesNeighboursAlone) {
  // The flag has to be set before Destroy. Tile a is then alone but keeps its base sprite; a
  // re-tile would have shown "lonely".
  b->gameObject()->setHideFlags(engine::HideFlags::DontSave);
  engine::Object::Destroy(b->gameObject());
  Frames();
  EXPECT_EQ(TopSprite(a), grass->baseSprite.get());
}

// Coordinates are recorded after the transform moved, so the "last
// neighbours" are searched around the new place: the old neighbour keeps its
// look, the moved tile re-tiles itself once its position settled.
TEST_F(RetileTest, MovedTileRetilesAfterTheNextFrame) {
  b->coordinates()->Translate(5, 0, 0);
  EXPECT_EQ(TopSprite(b), water->baseSprite.get()) << "not yet: the update is deferred";
  Frames(2);
  EXPECT_EQ(TopSprite(b), waterLonely.get());
  EXPECT_EQ(TopSprite(a), grass->baseSprite.get()) << "searched around the new place only";
}

TEST_F(RetileTest, ChangeTileSetRetilesTheTileAndItsNeighbours) {
  engine::Ref<TileSetSprites> sand = MakeSet("sand");
  engine::Ref<engine::Sprite> sandNextToGrass =
      AddCustomPiece(*sand, grass.get(), Only(InGameDirection::LT, grass.get()), "sandNextToGrass");
  // Tile a will have sand at RD and, once "farther" stands, grass at LT. A Custom family wants the
  // exact table, so without the LT entry it would not fit and a would show its base sprite.
  ExpectedTable aSees = Only(InGameDirection::RD, sand.get());
  aSees[static_cast<int>(InGameDirection::LT) - 1] = grass.get();
  engine::Ref<engine::Sprite> grassNextToSand = AddCustomPiece(*grass, sand.get(), aSees, "grassNextToSand");
  IsoTile* farther = MakeTile(bulk, {-1, 0, 0}, {.name = "farther", .tileSet = grass});  // LT of a
  Frames(3);
  // No family yields "stale", so it works as a marker: any re-tile of "farther" would replace it.
  // The frames above run first so that no pending update wipes the marker.
  engine::Ref<engine::Sprite> stale = MakeSprite("stale");
  farther->ChangeBaseSprite(stale);

  // No frame runs between this call and the checks, so the tile and its first ring must be
  // re-tiled before it returns.
  EXPECT_TRUE(b->ChangeTileSet(sand));
  EXPECT_EQ(TopSprite(b), sandNextToGrass.get());
  EXPECT_EQ(TopSprite(a), grassNextToSand.get()) << "the first ring re-tiles";
  EXPECT_EQ(TopSprite(farther), stale.get()) << "the cascade stops after one ring";
}

// The same kind of map written as a scene document, as level designers lay it out.
TEST_F(RetileTest, JsonMapLoadsIntoWorkingTiles) {
  // This ends the world that SetUp built, so bulk, a and b must not be used below. The tile sets
  // live on through their Refs.
  engine::Runtime::Shutdown();
  // LoadScene is handed these assets, so both sets have to be registered under their names before
  // the call.
  assets.Add("grass", grass);
  assets.Add("water", water);
  const std::string json =
      engine::File::ReadAllText(CORVANE_SOURCE_DIR "/tests/host/isometric/tiles/maps/small_map.json");
  ASSERT_FALSE(json.empty());
  ASSERT_TRUE(LoadScene(json, &assets));
  Frames(3);

  IsoTile* grass00 = TileNamed("grass_0_0");
  IsoTile* water10 = TileNamed("water_1_0");
  IsoTile* stacked = TileNamed("grass_0_1_stacked");
  ASSERT_TRUE(grass00 && water10 && stacked);
  EXPECT_EQ(stacked->coordinates()->_lastXYZ, Vector3(0, 3, 0)) << "one tile up is three coordinate steps";
  EXPECT_EQ(IsometricUtility::FindTop(grass00), stacked);
  EXPECT_EQ(IsoTile::FindNeighbourTile(grass00, InGameDirection::RD), water10);
  EXPECT_EQ(stacked->GetSideObject(Iso2DObject::Type::Obstacle)->Tile(), stacked);
  EXPECT_TRUE(stacked->GetSideObject(Iso2DObject::Type::Obstacle)->IsColliderAttachment());
  // The water tile has a neighbour, so "waterLonely" does not fit and the base sprite is the right
  // answer.
  EXPECT_EQ(TopSprite(water10), water->baseSprite.get()) << "autotiled after loading";
  ASSERT_NE(grass00->Bulk(), nullptr);
  EXPECT_EQ(grass00->Bulk()->GetTiles_At(Vector3(1, 0, 0)).front(), water10);
}

}  // namespace
}  // namespace Velmora::Isometric::test
