// The family list of a tile set: lookups and removal.
#include <gtest/gtest.h>

#include "engine/core/Ref.h"
#include "host/isometric/tiles/SubTileSet.h"
#include "host/isometric/tiles/TileSetSprites.h"

namespace Velmora::Isometric {
namespace {

// Makes a family that differs from a default one only in its outField. The set is passed as a
// plain pointer; in these tests the fixture's references keep it alive.
engine::Ref<SubTileSet> FamilyAgainst(TileSetSprites* out) {
  auto f = engine::MakeRef<SubTileSet>();
  f->outField = out;
  return f;
}

// The sets are declared before the families because the family initializers already use them.
struct TileSetListTest : ::testing::Test {
  engine::Ref<TileSetSprites> grass = engine::MakeRef<TileSetSprites>();
  engine::Ref<TileSetSprites> water = engine::MakeRef<TileSetSprites>();
  engine::Ref<TileSetSprites> sand = engine::MakeRef<TileSetSprites>();
  engine::Ref<SubTileSet> w1 = FamilyAgainst(water.get());
  engine::Ref<SubTileSet> s1 = FamilyAgainst(sand.get());
  engine::Ref<SubTileSet> w2 = FamilyAgainst(water.get());

  // Gives w1 at index 0, an empty entry at 1, s1 at 2 and w2 at 3; the expected sizes and indexes
  // below follow from this order.
  void SetUp() override { grass->subTiles = {w1, nullptr, s1, w2}; }
};

TEST_F(TileSetListTest, ContainAndGetSkipEmptyEntriesAndKeepListOrder) {
  EXPECT_TRUE(grass->Contain(water.get()));
  EXPECT_FALSE(grass->Contain(grass.get()));
  EXPECT_FALSE(grass->Contain(static_cast<const TileSetSprites*>(nullptr)));
  EXPECT_TRUE(grass->Contain(s1.get()));
  // Families are matched by identity: a new one with the same outField as w1 is not in the list.
  EXPECT_FALSE(grass->Contain(FamilyAgainst(water.get()).get()));
  EXPECT_FALSE(grass->Contain(static_cast<const SubTileSet*>(nullptr)));

  const auto both = grass->Get(water.get());
  ASSERT_EQ(both.size(), 2u);
  EXPECT_EQ(both[0], w1);
  EXPECT_EQ(both[1], w2);
  EXPECT_TRUE(grass->Get(grass.get()).empty());
}

TEST_F(TileSetListTest, EraseByOutFieldRemovesTheFirstAndDropsEmptyEntries) {
  // Two families face water, but only w1 goes. The empty entry goes with it, so four entries
  // become two.
  EXPECT_TRUE(grass->Erase(water.get()));
  ASSERT_EQ(grass->subTiles.size(), 2u);
  EXPECT_EQ(grass->subTiles[0], s1);
  EXPECT_EQ(grass->subTiles[1], w2);

  EXPECT_FALSE(grass->Erase(grass.get()));
  EXPECT_FALSE(grass->Erase(static_cast<const TileSetSprites*>(nullptr)));
  EXPECT_FALSE(grass->Erase(w1.get()));  // already gone
  EXPECT_TRUE(grass->Erase(w2.get()));
  ASSERT_EQ(grass->subTiles.size(), 1u);
  EXPECT_EQ(grass->subTiles[0], s1);
}

// Index 2 gives s1, while an index on an empty entry, one equal to the size (4) and a negative one
// all give null instead of failing.
TEST_F(TileSetListTest, LookupedSubTileSetNeedsAnIndexInRange) {
  grass->iLastIndex = 2;
  EXPECT_EQ(grass->LookupedSubTileSet(), s1.get());
  grass->iLastIndex = 1;
  EXPECT_EQ(grass->LookupedSubTileSet(), nullptr);  // an empty entry
  grass->iLastIndex = 4;
  EXPECT_EQ(grass->LookupedSubTileSet(), nullptr);
  grass->iLastIndex = -1;
  EXPECT_EQ(grass->LookupedSubTileSet(), nullptr);
  EXPECT_EQ(grass->Add(water.get(), true), nullptr);  // authoring only
  EXPECT_EQ(grass->subTiles.size(), 4u);
}

}  // namespace
}  // namespace Velmora::Isometric
