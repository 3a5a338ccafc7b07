// Applying a tile set to real tiles: which family wins and what the tile shows.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/physics/BoxCollider.h"
#include "host/isometric/colliders/RegularCollider.h"
#include "host/isometric/map/InGameDirectionToVector.h"
#include "host/isometric/tiles/IsoTile.h"
#include "host/isometric/tiles/SubTileSet.h"
#include "host/isometric/tiles/TileSetSprites.h"
#include "tests/host/isometric/MapFixture.h"

namespace Velmora::Isometric {
namespace {

using D = InGameDirection;
using T = SubTileSet::Type;

class TileSetApplyTest : public test::MapFixture {
 protected:
  void SetUp() override {
    MapFixture::SetUp();
    grass = MakeSet("grass");
    water = MakeSet("water");
    bulk = MakeBulk(MakeMapRoot());
    original = MakeSprite("original");
    tile = MakeTile(bulk, {0, 0, 0}, {.faceSprite = original});
  }

  static engine::Ref<TileSetSprites> MakeSet(const std::string& name) {
    engine::Ref<TileSetSprites> set = engine::MakeRef<TileSetSprites>();
    set->setName(name);
    set->baseSprite = MakeSprite(name + "_base");
    return set;
  }

  // A family of grass against water whose every slot shows a sprite named prefix + slot.
  engine::Ref<SubTileSet> AddFamily(T type, const std::string& prefix, int priority = 0) {
    engine::Ref<SubTileSet> f = engine::MakeRef<SubTileSet>();
    f->tileSetType = type;
    f->outField = water.get();
    f->parent = grass.get();
    f->iPriority = priority;
    for (int slot = 0; slot < SubTileSet::iFieldCount; ++slot)
      f->DirectionalSprites[static_cast<std::size_t>(slot)] = MakeSprite(prefix + std::to_string(slot));
    grass->subTiles.push_back(f);
    return f;
  }

  // B grass, O water, . nothing; in table order Right, RD, Down, LD, Left, LT, Top, RT.
  TileSetNeighbours Table(const std::string& letters) const {
    TileSetNeighbours table{};
    for (std::size_t i = 0; i < table.size(); ++i)
      table[i] = letters[i] == 'B' ? grass.get() : letters[i] == 'O' ? water.get() : nullptr;
    return table;
  }

  std::string Shown() const {
    engine::Sprite* s = TopSprite(tile);
    return s != nullptr ? s->name() : std::string("<none>");
  }

  engine::Ref<TileSetSprites> grass, water;
  engine::Ref<engine::Sprite> original;
  IsoTileBulk* bulk = nullptr;
  IsoTile* tile = nullptr;
};

TEST_F(TileSetApplyTest, NothingFitsWithoutNormalFamilyShowsBaseSprite) {
  AddFamily(T::OneWay, "one");
  EXPECT_FALSE(grass->Apply(tile, Table(".B.B....")));
  EXPECT_EQ(Shown(), "grass_base");
  EXPECT_EQ(tile->tileSetSprites(), grass.get());
}

TEST_F(TileSetApplyTest, NormalFamilyTakesCentreWhenItsDiagonalsTouchASet) {
  AddFamily(T::OneWay, "one");
  AddFamily(T::Normal, "normal");
  // Water only at Top: no candidate, but the diagonals are grass.
  EXPECT_TRUE(grass->Apply(tile, Table("BBBBBBOB")));
  EXPECT_EQ(Shown(), "normal0");
  // No neighbours at all: the diagonals touch nothing, so the plain sprite.
  EXPECT_FALSE(grass->Apply(tile, Table("........")));
  EXPECT_EQ(Shown(), "grass_base");
}

TEST_F(TileSetApplyTest, HigherPriorityWinsAndTiesGoToTheLaterFamily) {
  struct Case {
    int first, second;
    const char* shown;
  } cases[] = {{2, 2, "b7"}, {3, 2, "a7"}, {2, 3, "b7"}, {-1, -2, "a7"}};
  for (const Case& c : cases) {
    grass->subTiles.clear();
    AddFamily(T::Normal, "a", c.first);
    AddFamily(T::Normal, "b", c.second);
    EXPECT_TRUE(grass->Apply(tile, Table("BBBBBOBO")));
    EXPECT_EQ(Shown(), c.shown) << c.first << " vs " << c.second;
  }
}

TEST_F(TileSetApplyTest, EmptyEntriesAreSkipped) {
  grass->subTiles.push_back(nullptr);
  AddFamily(T::Normal, "n");
  grass->subTiles.push_back(nullptr);
  EXPECT_TRUE(grass->Apply(tile, Table("BBBBBBBO")));
  EXPECT_EQ(Shown(), "n8");
}

TEST_F(TileSetApplyTest, ParentOrOutFieldResultKeepsTheCurrentLook) {
  // A family of no known type answers ParentField when no diagonal has a neighbour;
  // it outranks the plain fallback and changes nothing.
  AddFamily(static_cast<T>(9), "odd", 5);
  AddFamily(T::Normal, "n");
  EXPECT_FALSE(grass->Apply(tile, Table("B.B.B.B.")));
  EXPECT_EQ(Shown(), "original");

  SubTileSet& family = *grass->subTiles.back();
  EXPECT_FALSE(family.ApplyShape(tile, D::OutField, true, false, {}));
  EXPECT_FALSE(family.ApplyShape(tile, D::ParentField, true, false, {}));
  EXPECT_FALSE(family.ApplyShape(tile, static_cast<D>(-1), true, false, {}));
  EXPECT_EQ(Shown(), "original");
}

TEST_F(TileSetApplyTest, MirroredPiecesShareASlot) {
  struct Case {
    T type;
    D dir;
    const char* shown;
  } cases[] = {
      {T::TwoWay, D::RD, "f6"},  {T::TwoWay, D::LD, "f8"},  {T::TwoWay, D::Top, "f7"},
      {T::Ex_2_Diagonal_Apart_V, D::Down, "f7"}, {T::Ex_2_Diagonal_Apart_H, D::Right, "f5"},
      {T::Ex_2_Diagonal_Apart_H, D::Down, "f3"}, {T::Normal, D::RD, "f2"},
  };
  for (const Case& c : cases) {
    grass->subTiles.clear();
    engine::Ref<SubTileSet> f = AddFamily(c.type, "f");
    EXPECT_TRUE(f->ApplyShape(tile, c.dir, false, false, {}));
    EXPECT_EQ(Shown(), c.shown) << SubTileSet::TypeName(c.type) << " " << static_cast<int>(c.dir);
  }
}

TEST_F(TileSetApplyTest, EmptySlotKeepsTheSpriteUnlessNullable) {
  engine::Ref<SubTileSet> f = AddFamily(T::Normal, "n");
  f->DirectionalSprites[8] = nullptr;
  EXPECT_TRUE(grass->Apply(tile, Table("BBBBBBBO")));  // RT piece, no sprite in its slot
  EXPECT_EQ(Shown(), "original");
  EXPECT_TRUE(f->ApplyShape(tile, D::RT, true, false, {}));
  EXPECT_EQ(Shown(), "<none>");
}

TEST_F(TileSetApplyTest, TileSlotCopiesThePreparedTileAndKeepsTheFamilySet) {
  engine::Ref<SubTileSet> f = AddFamily(T::Normal, "n");
  // A prepared tile kept outside the scene, with its own top sprite and a prop.
  engine::Ref<engine::GameObject> prepared = engine::GameObject::CreateDetached("PreparedTop");
  IsoTile* preparedTile = prepared->AddComponent<IsoTile>();
  prepared->AddComponent<RegularCollider>();
  prepared->AddComponent<engine::BoxCollider>();
  AddSprite(prepared.get(), Iso2DObject::Type::Side_Y, "Side_Y", MakeSprite("prepared_top"));
  f->FieldTypes[7] = SubTileSet::RelativeShape::Tile;
  f->DirectionalTiles[7] = preparedTile;

  EXPECT_TRUE(grass->Apply(tile, Table("BBBBBOBO")));
  Frames();  // the replaced faces go at the end of the frame
  EXPECT_EQ(Shown(), "prepared_top");
  EXPECT_EQ(tile->tileSetSprites(), grass.get());
  EXPECT_EQ(preparedTile->tileSetSprites(), nullptr);

  // An unknown shape changes nothing.
  f->FieldTypes[7] = SubTileSet::RelativeShape::Count;
  EXPECT_FALSE(f->ApplyShape(tile, D::Top, false, false, {}));
}

TEST_F(TileSetApplyTest, CopyingWhenTheTileHoldsTheOnlyReferenceToItsSet) {
  engine::Ref<SubTileSet> f = AddFamily(T::Normal, "n");
  engine::Ref<engine::GameObject> prepared = engine::GameObject::CreateDetached("Prepared");
  IsoTile* preparedTile = prepared->AddComponent<IsoTile>();
  AddSprite(prepared.get(), Iso2DObject::Type::Side_Y, "Side_Y", MakeSprite("prepared_top"));
  f->FieldTypes[0] = SubTileSet::RelativeShape::Tile;
  f->DirectionalTiles[0] = preparedTile;
  const TileSetNeighbours allGrass = Table("BBBBBBBB");
  TileSetSprites* set = grass.get();
  tile->setTileSetSprites(grass);
  grass = nullptr;
  f = nullptr;

  EXPECT_TRUE(set->Apply(tile, allGrass));
  EXPECT_EQ(tile->tileSetSprites(), set);
  EXPECT_EQ(set->subTiles.size(), 1u);
}

// The whole chain: the neighbour search builds the table, Apply picks the piece.
TEST_F(TileSetApplyTest, TileUpdateOnARingOfNeighbours) {
  AddFamily(T::Normal, "n");
  tile->setTileSetSprites(grass);
  for (int d = 1; d <= 8; ++d) {
    const D dir = static_cast<D>(d);
    const bool isWater = dir == D::RT || dir == D::LT;
    MakeTile(bulk, InGameDirectionToVector::ToVector3(dir),
             {.name = "n" + std::to_string(d), .tileSet = isWater ? water : grass});
  }
  IsoTile::UpdateTileSet(tile, true);
  EXPECT_EQ(Shown(), "n7");  // the Top piece
}

}  // namespace
}  // namespace Velmora::Isometric
