#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/physics/BoxCollider.h"
#include "host/isometric/colliders/RegularCollider.h"
#include "host/isometric/tiles/IsoTile.h"
#include "host/isometric/tiles/IsoTileBulk.h"
#include "host/isometric/tiles/RetileRound.h"
#include "host/scene_utils/LateUpdateUtil.h"
#include "tests/host/isometric/MapFixture.h"
#include "tests/host/isometric/tiles/TileTestSets.h"

namespace Velmora::Isometric::test {
namespace {

using T = SubTileSet::Type;
using Velmora::Util::LateUpdateUtil;

// Deferred re-tiles skip repeats within a round. The map a build leaves
// must be the one that re-tiling every time gives: the same piece on every
// sprite of every tile, on a map whose pieces depend on history too (empty
// slots and "look" answers keep what a tile showed before) and where some
// pieces copy a prepared tile.
class CoalescedRetileTest : public MapFixture {
 protected:
  void TearDown() override {
    RetileRound::SetCoalescing(true);
    MapFixture::TearDown();
  }

  struct Sets {
    engine::Ref<TileSetSprites> grass = MakeSet("grass");
    engine::Ref<TileSetSprites> water = MakeSet("water");
    engine::Ref<TileSetSprites> sand = MakeSet("sand");
    engine::Ref<engine::GameObject> prepared = engine::GameObject::CreateDetached("PreparedShore");
    // Marsh shares a family document whose parent is grass: a marsh tile amid
    // grass copies a prepared reed tile and becomes grass, which changes what
    // its neighbours see while the deferred updates run.
    engine::Ref<TileSetSprites> marsh = MakeSet("marsh");
    engine::Ref<engine::GameObject> reed = engine::GameObject::CreateDetached("PreparedReed");

    Sets() {
      // Grass against water: edges and corners, two slots left empty.
      engine::Ref<SubTileSet> shore = AddFamily(*grass, water.get(), T::Normal);
      for (int slot = 0; slot < SubTileSet::iFieldCount; ++slot)
        shore->DirectionalSprites[slot] = MakeSprite("shore_" + std::to_string(slot));
      shore->DirectionalSprites[2] = nullptr;
      shore->DirectionalSprites[8] = nullptr;
      // Grass against sand: strip ends, whose cross answers keep the look.
      engine::Ref<SubTileSet> strip = AddFamily(*grass, sand.get(), T::OneWay);
      strip->iPriority = 1;
      for (int slot = 0; slot < SubTileSet::iFieldCount; ++slot)
        strip->DirectionalSprites[slot] = MakeSprite("strip_" + std::to_string(slot));
      // Sand has no plain sprite; its Top piece is a whole prepared tile.
      sand->baseSprite = nullptr;
      engine::Ref<SubTileSet> dune = AddFamily(*sand, grass.get(), T::Normal);
      for (int slot = 0; slot < SubTileSet::iFieldCount; ++slot)
        dune->DirectionalSprites[slot] = MakeSprite("dune_" + std::to_string(slot));
      IsoTile* preparedTile = prepared->AddComponent<IsoTile>();
      prepared->AddComponent<RegularCollider>();
      prepared->AddComponent<engine::BoxCollider>();
      AddSprite(prepared.get(), Iso2DObject::Type::Side_Y, "Side_Y", MakeSprite("prepared_top"));
      dune->FieldTypes[7] = SubTileSet::RelativeShape::Tile;
      dune->DirectionalTiles[7] = preparedTile;
      // Grass with marsh to its right shows a piece of its own.
      ExpectedTable marshOnTheRight;
      marshOnTheRight.fill(grass.get());
      marshOnTheRight[static_cast<int>(Velmora::Util::InGameDirection::Right) - 1] = marsh.get();
      AddCustomPiece(*grass, marsh.get(), marshOnTheRight, "by_marsh");
      grass->subTiles.back()->iPriority = 3;
      engine::Ref<SubTileSet> reeds = AddFamily(*marsh, water.get(), T::Normal);
      reeds->parent = grass.get();
      IsoTile* reedTile = reed->AddComponent<IsoTile>();
      reed->AddComponent<RegularCollider>();
      reed->AddComponent<engine::BoxCollider>();
      AddSprite(reed.get(), Iso2DObject::Type::Side_Y, "Side_Y", MakeSprite("reed_top"));
      reeds->FieldTypes[0] = SubTileSet::RelativeShape::Tile;
      reeds->DirectionalTiles[0] = reedTile;
    }
  };

  static constexpr int kSide = 14;

  // Ponds of water, a band of sand with gaps in the second half (its copied
  // pieces open new rounds, which would hide a round kept too long in the
  // first), single marsh tiles amid grass, a few tiles stacked one tile up.
  static TileSetSprites* SetAt(Sets& sets, int x, int z) {
    if ((x == 5 && z == 5) || (x == 4 && z == 12) || (x == 10 && z == 5)) return sets.marsh.get();
    if (x % 7 >= 2 && x % 7 <= 4 && z % 6 >= 1 && z % 6 <= 3 && z < 10) return sets.water.get();
    if (z >= 7 && z <= 11 && x >= kSide / 2 + 1 && x != 10) return sets.sand.get();
    return sets.grass.get();
  }

  // Builds the map tile by tile in grid order, as a loader would, calling
  // `midway` after the first half; then runs the first frames and answers
  // every tile's set and every sprite's piece by tile and sprite path.
  std::map<std::string, std::string> BuildAndRead(bool coalescing, const std::function<void(IsoTileBulk*)>& midway) {
    engine::Runtime::Shutdown();
    RetileRound::SetCoalescing(coalescing);
    Sets sets;
    IsoTileBulk* bulk = MakeBulk(MakeMapRoot());
    for (int x = 0; x < kSide; ++x) {
      for (int z = 0; z < kSide; ++z) {
        const std::string name = std::to_string(x) + "_" + std::to_string(z);
        engine::Ref<TileSetSprites> set(SetAt(sets, x, z));
        MakeTile(bulk, {float(x), 0.0f, float(z)}, {.name = name, .tileSet = set});
        if ((x * 3 + z) % 11 == 0) MakeTile(bulk, {float(x), 3.0f, float(z)}, {.name = name + "_up", .tileSet = set});
      }
      if (x == kSide / 2 - 1 && midway) midway(bulk);
    }
    Frames(3);
    std::map<std::string, std::string> pieces;
    for (IsoTile* tile : bulk->GetAllTiles()) {
      const TileSetSprites* set = tile->tileSetSprites();
      pieces[tile->gameObject()->name() + "#set"] = set != nullptr ? set->name() : "<none>";
      for (const AttachedIso2D& attached : tile->AttachedList().list) {
        engine::SpriteRenderer* renderer = attached.AttachedObj->sprr();
        const std::string key = tile->gameObject()->name() + "/" + attached.AttachedObj->gameObject()->name();
        pieces[key] = renderer != nullptr && renderer->sprite() != nullptr ? renderer->sprite()->name() : "<none>";
      }
    }
    return pieces;
  }

  static std::set<std::string> Distinct(const std::map<std::string, std::string>& pieces) {
    std::set<std::string> shown;
    for (const auto& [key, piece] : pieces) shown.insert(piece);
    return shown;
  }
};

TEST_F(CoalescedRetileTest, BuiltMapEqualsTheOneReTiledEveryTime) {
  // Each case may do something between the deferred re-tiles of the first
  // and the second half of the map.
  struct Case {
    const char* name;
    std::function<void(IsoTileBulk*)> midway;
  };
  auto tileNamed = [](IsoTileBulk* bulk, const std::string& name) -> IsoTile* {
    for (IsoTile* tile : bulk->GetAllTiles())
      if (tile->gameObject()->name() == name) return tile;
    return nullptr;
  };
  const Case cases[] = {
      {"nothing in between", nullptr},
      // The last tile of the first half is re-tiled again by the second
      // half's updates, after a script painted over it.
      {"a script paints a tile between the updates",
       [&](IsoTileBulk* bulk) {
         LateUpdateUtil::Register_NextUpdate([bulk, tileNamed] {
           if (IsoTile* tile = tileNamed(bulk, "6_2")) tile->ChangeBaseSprite(MakeSprite("painted"));
         });
       }},
      {"a script turns a tile to sand between the updates",
       [&](IsoTileBulk* bulk) {
         LateUpdateUtil::Register_NextUpdate([bulk, tileNamed] {
           if (IsoTile* tile = tileNamed(bulk, "6_5")) tile->_tileSetSprites = tileNamed(bulk, "1_9")->_tileSetSprites;
         });
       }},
      {"a script lifts a tile between the updates",
       [&](IsoTileBulk* bulk) {
         LateUpdateUtil::Register_NextUpdate([bulk, tileNamed] {
           if (IsoTile* tile = tileNamed(bulk, "6_8")) tile->transform()->Translate(engine::Vector3(0.0f, 2.0f, 0.0f));
         });
       }},
  };
  for (const Case& c : cases) {
    const std::map<std::string, std::string> eager = BuildAndRead(false, c.midway);
    const std::map<std::string, std::string> coalesced = BuildAndRead(true, c.midway);
    EXPECT_GE(Distinct(eager).size(), 12u) << c.name << ": the map should show many kinds of pieces";
    EXPECT_TRUE(Distinct(eager).contains("prepared_top")) << c.name;
    EXPECT_EQ(eager.at("4_12#set"), "grass") << c.name << ": the marsh tile copied the reeds";
    ASSERT_EQ(coalesced.size(), eager.size()) << c.name;
    for (const auto& [key, piece] : eager) EXPECT_EQ(coalesced.at(key), piece) << c.name << ": " << key;
  }
}

}  // namespace
}  // namespace Velmora::Isometric::test
