/*
 * Tiles are placed on a fixture map, and the tests check which neighbour FindNeighbourTile picks
 * and which sprite UpdateTileSet then shows. The search sweeps the column one grid step away, so
 * the cases vary the height, tile set, layer and filter lists of what stands there. The update
 * gathers the neighbours' sets into a table by direction, and a Custom piece that accepts one
 * exact table makes the result visible on the top face. No test here runs frames: placing,
 * searching and updating are called directly, in the order the checks need.
 */
#include <gtest/gtest.h>

#include <string>

#include "host/isometric/tiles/IsoTile.h"
#include "host/movement/InGameDirection.h"
#include "tests/host/isometric/MapFixture.h"
#include "tests/host/isometric/tiles/TileTestSets.h"

namespace Velmora::Isometric::test {
namespace {

using engine::Vector3;
using Velmora::Util::InGameDirection;

class NeighbourSearchTest : public MapFixture {
 protected:
  // The Normal family makes water the out field of grass and so its relative, while stone stays
  // unrelated. The searches that prefer relatives depend on this difference.
  void SetUp() override {
    MapFixture::SetUp();
    bulk = MakeBulk(MakeMapRoot());
    grass = MakeSet("grass");
    water = MakeSet("water");
    stone = MakeSet("stone");
    AddFamily(*grass, water.get(), SubTileSet::Type::Normal);
  }

  IsoTileBulk* bulk = nullptr;
  engine::Ref<TileSetSprites> grass, water, stone;
};

TEST_F(NeighbourSearchTest, EachDirectionFindsTheTileOneGridStepAway) {
  IsoTile* centre = MakeTile(bulk, {0, 0, 0}, {.name = "centre"});
  // Screen axes are grid diagonals, the in-between directions grid axes.
  const struct {
    InGameDirection dir;
    Vector3 at;
  } cases[] = {{InGameDirection::Right, {1, 0, 1}},  {InGameDirection::RD, {1, 0, 0}},
               {InGameDirection::Down, {1, 0, -1}},  {InGameDirection::LD, {0, 0, -1}},
               {InGameDirection::Left, {-1, 0, -1}}, {InGameDirection::LT, {-1, 0, 0}},
               {InGameDirection::Top, {-1, 0, 1}},   {InGameDirection::RT, {0, 0, 1}}};
  // All eight neighbours stand at once, each named after its direction number. A search that used
  // the wrong offset would therefore return a tile with another number, and the name check would
  // catch it.
  for (const auto& c : cases) MakeTile(bulk, c.at, {.name = "n" + std::to_string(static_cast<int>(c.dir))});
  for (const auto& c : cases) {
    IsoTile* found = IsoTile::FindNeighbourTile(centre, c.dir);
    ASSERT_NE(found, nullptr) << "direction " << static_cast<int>(c.dir);
    EXPECT_EQ(found->gameObject()->name(), "n" + std::to_string(static_cast<int>(c.dir)));
  }
}

// Two tiles stacked in the RD column at recorded heights 0 and 3.
TEST_F(NeighbourSearchTest, FarthestRelativeOtherwiseNearest) {
  // The searching tile is at height 0, so "low" is 0 steps away and "high" is 3. A related column
  // answers the farthest hit, "high"; an unrelated one, or one without a set, answers the nearest,
  // "low".
  const struct {
    const char* label;
    TileSetSprites* columnSet;
    const char* expected;
  } cases[] = {
      {"related (the out field of the tile's set)", water.get(), "high"},
      {"related (the tile's own set)", grass.get(), "high"},
      {"unrelated", stone.get(), "low"},
      {"no set", nullptr, "low"},
  };
  float z = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    z += 10;  // each case in a column of its own
    IsoTile* tile = MakeTile(bulk, {0, 0, z}, {.name = "tile", .tileSet = grass});
    MakeTile(bulk, {1, 0, z}, {.name = "low", .tileSet = engine::Ref<TileSetSprites>(c.columnSet)});
    MakeTile(bulk, {1, 3, z}, {.name = "high", .tileSet = engine::Ref<TileSetSprites>(c.columnSet)});
    IsoTile* found = IsoTile::FindNeighbourTile(tile, InGameDirection::RD);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->gameObject()->name(), c.expected);
  }
}

// Heights 2 and 4 around a tile at 3 tie on distance; the sweep meets 4 first,
// so 2 comes later and wins, for relatives and for the nearest alike.
TEST_F(NeighbourSearchTest, OnEqualDistanceTheLaterHitWins) {
  for (TileSetSprites* set : {water.get(), stone.get()}) {
    SCOPED_TRACE(set->name());
    // The two passes use separate rows, so the stone pass at z 10 never meets the water tiles left
    // at z 0.
    const float z = set == water.get() ? 0.0f : 10.0f;
    IsoTile* tile = MakeTile(bulk, {0, 3, z}, {.name = "tile", .tileSet = grass});
    MakeTile(bulk, {1, 4, z}, {.name = "upper", .tileSet = engine::Ref<TileSetSprites>(set)});
    MakeTile(bulk, {1, 2, z}, {.name = "lower", .tileSet = engine::Ref<TileSetSprites>(set)});
    IsoTile* found = IsoTile::FindNeighbourTile(tile, InGameDirection::RD);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->gameObject()->name(), "lower");
  }
}

// Three coordinate steps make one tile height, so a tile at -1 sits a third of a tile down with
// its top face near 0.17. That is above the lower end of the sweep at -0.25, while the top face of
// "tooLow" at -0.5 is not.
TEST_F(NeighbourSearchTest, SearchReachesFromAQuarterBelowToATileAndAQuarterAbove) {
  IsoTile* tile = MakeTile(bulk, {0, 0, 0}, {.name = "tile"});
  MakeTile(bulk, {1, 6, 0}, {.name = "tooHigh"});   // two tiles up: out of the sweep
  MakeTile(bulk, {1, -3, 0}, {.name = "tooLow"});   // a tile down: top face at -0.5
  // This check must come before "slightlyLow" is placed: with only the two out-of-range tiles in
  // the column, null proves that both are missed.
  EXPECT_EQ(IsoTile::FindNeighbourTile(tile, InGameDirection::RD), nullptr);
  MakeTile(bulk, {1, -1, 0}, {.name = "slightlyLow"});
  IsoTile* found = IsoTile::FindNeighbourTile(tile, InGameDirection::RD);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->gameObject()->name(), "slightlyLow");
}

TEST_F(NeighbourSearchTest, AllowedAndExceptedListsFilterCandidates) {
  IsoTile* tile = MakeTile(bulk, {0, 0, 0}, {.name = "tile"});
  IsoTile* low = MakeTile(bulk, {1, 0, 0}, {.name = "low"});
  IsoTile* high = MakeTile(bulk, {1, 3, 0}, {.name = "high"});
  const IsoTile::TileList onlyHigh{high};
  const IsoTile::TileList notLow{low};
  const IsoTile::TileList empty;
  // Without lists the nearest tile wins, as these tiles have no sets. That makes "low" the
  // baseline which the filtered searches below must move away from.
  EXPECT_EQ(IsoTile::FindNeighbourTile(tile, InGameDirection::RD), low);
  EXPECT_EQ(IsoTile::FindNeighbourTile(tile, InGameDirection::RD, &onlyHigh), high);
  EXPECT_EQ(IsoTile::FindNeighbourTile(tile, InGameDirection::RD, nullptr, &notLow), high);
  // An empty allowed list differs from a null one: null means no filter, while an empty list lets
  // no candidate through. A null start tile is answered with null too.
  EXPECT_EQ(IsoTile::FindNeighbourTile(tile, InGameDirection::RD, &empty), nullptr);
  EXPECT_EQ(IsoTile::FindNeighbourTile(nullptr, InGameDirection::RD), nullptr);
}

TEST_F(NeighbourSearchTest, LayerMaskLimitsTheSweep) {
  IsoTile* tile = MakeTile(bulk, {0, 0, 0}, {.name = "tile"});
  MakeTile(bulk, {1, 0, 0}, {.name = "onLayer8", .layer = 8});
  // The mask holds one bit per layer, so 1 << 8 covers the neighbour on layer 8 and 1 << 9 leaves
  // it out.
  EXPECT_NE(IsoTile::FindNeighbourTile(tile, InGameDirection::RD, nullptr, nullptr, 1 << 8), nullptr);
  EXPECT_EQ(IsoTile::FindNeighbourTile(tile, InGameDirection::RD, nullptr, nullptr, 1 << 9), nullptr);
}

// The Custom piece accepts only the exact table named, so showing it proves the table.
TEST_F(NeighbourSearchTest, LoneTileAppliesAnAllEmptyTable) {
  // The Normal family from SetUp fits nothing when there are no neighbours, so it cannot supply a
  // sprite in place of the Custom piece.
  engine::Ref<engine::Sprite> lonely = AddCustomPiece(*grass, water.get(), ExpectedTable{}, "lonely");
  IsoTile* tile = MakeTile(bulk, {0, 0, 0}, {.name = "tile", .tileSet = grass});
  IsoTile::UpdateTileSet(tile, true);
  EXPECT_EQ(TopSprite(tile), lonely.get());
}

// Only() fills the LT entry, index 5, and leaves the other seven null. Water at RD lands in index
// 1 instead, so the same neighbour set in the wrong direction must not produce the piece.
TEST_F(NeighbourSearchTest, TableHoldsEachNeighboursSetByDirection) {
  engine::Ref<engine::Sprite> piece =
      AddCustomPiece(*grass, water.get(), Only(InGameDirection::LT, water.get()), "waterAtLT");
  IsoTile* tile = MakeTile(bulk, {0, 0, 0}, {.name = "tile", .tileSet = grass});
  IsoTile* neighbour = MakeTile(bulk, {1, 0, 0}, {.name = "rd", .tileSet = water});
  IsoTile::UpdateTileSet(tile, true);
  EXPECT_NE(TopSprite(tile), piece.get()) << "water sits at RD, not LT";

  // Move takes a target position, not an offset: from x 1, an offset of -1 would end on the centre
  // tile's own cell.
  neighbour->coordinates()->Move(-1, 0, 0);  // now at LT
  IsoTile::UpdateTileSet(tile, true);
  EXPECT_EQ(TopSprite(tile), piece.get());
}

TEST_F(NeighbourSearchTest, UpdateSkipsTilesWithoutSetOrDisabled) {
  engine::Ref<engine::Sprite> lonely = AddCustomPiece(*grass, water.get(), ExpectedTable{}, "lonely");
  IsoTile* tile = MakeTile(bulk, {0, 0, 0}, {.name = "tile", .tileSet = grass});
  tile->setEnabled(false);
  IsoTile::UpdateTileSet(tile, true);
  // A null sprite shows that the update never touched the tile, because "lonely" would fit this
  // tile without neighbours.
  EXPECT_EQ(TopSprite(tile), nullptr);
  // Enabling the tile again leaves the hide flags as the one reason for the next update to be
  // skipped.
  tile->setEnabled(true);
  tile->gameObject()->setHideFlags(engine::HideFlags::HideAndDontSave);  // editor preview
  IsoTile::UpdateTileSet(tile, true);
  EXPECT_EQ(TopSprite(tile), nullptr);
  const IsoTile::TileList allowed;
  IsoTile::UpdateTileSet(tile, true, false, {}, &allowed);  // a given list lifts the preview rule
  EXPECT_EQ(TopSprite(tile), lonely.get());
}

}  // namespace
}  // namespace Velmora::Isometric::test
