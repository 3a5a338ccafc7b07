#include <gtest/gtest.h>

#include <vector>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/render/SpriteRenderer.h"
#include "host/isometric/sorting/IsometricSortingOrderUtility.h"
#include "host/isometric/tiles/IsoTile.h"
#include "tests/host/isometric/MapFixture.h"
#include "tests/host/isometric/tiles/TileTestSets.h"

namespace Velmora::Isometric::test {
namespace {

using engine::Vector3;
using Velmora::Util::InGameDirection;

// Tiles of a large map that keep moving (by less than a broadphase margin,
// about one, and well past it) are found where they are now, by the physics
// and by their neighbours' searches, and their sprites sort from where they
// are now.
class MovingTilesTest : public MapFixture {
 protected:
  static constexpr int kSide = 70;

  void SetUp() override {
    MapFixture::SetUp();
    grass = MakeSet("grass");
    IsoTileBulk* bulk = MakeBulk(MakeMapRoot());
    TileRecipe recipe{.faces = {Iso2DObject::Type::Side_Y, Iso2DObject::Type::Side_X, Iso2DObject::Type::Side_Z},
                      .tileSet = grass};
    for (int x = 0; x < kSide; ++x)
      for (int z = 0; z < kSide; ++z) tiles.push_back(MakeTile(bulk, {float(x), 0.0f, float(z)}, recipe));
    Frames(3);
  }

  IsoTile* At(int x, int z) const { return tiles[static_cast<std::size_t>(x * kSide + z)]; }

  static void ExpectFoundWhereItIs(IsoTile* tile) {
    const Vector3 center = tile->transform()->position();
    const std::vector<engine::Collider*> found =
        engine::Physics::OverlapBox(center, Vector3(0.1f, 0.1f, 0.1f), engine::Quaternion::identity());
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found.front(), tile->GetComponent<engine::BoxCollider>());
    // Just under its top face, which may have risen past where the box ever was.
    const Vector3 underTop = center + Vector3(0.0f, 0.49f, 0.0f);
    const Vector3 tiny(0.005f, 0.005f, 0.005f);
    EXPECT_EQ(engine::Physics::OverlapBox(underTop, tiny, engine::Quaternion::identity()).size(), 1u);
    // Where it stood before: empty once it rose by more than the probe's reach.
    const Vector3 old(center.x, 0.0f, center.z);
    if (center.y > 0.7f) {
      EXPECT_TRUE(engine::Physics::OverlapBox(old, Vector3(0.1f, 0.1f, 0.1f), engine::Quaternion::identity()).empty());
    }
  }

  static void ExpectSortedWhereItIs(IsoTile* tile) {
    int order = IsometricSortingOrderUtility::IsometricSortingOrder(tile->transform()->position());
    for (Iso2DObject* face : tile->GetSideObjects()) EXPECT_EQ(face->sprr()->sortingOrder(), order++);
  }

  engine::Ref<TileSetSprites> grass;
  std::vector<IsoTile*> tiles;
};

TEST_F(MovingTilesTest, MovedTilesAreFoundAndSortedWhereTheyAreNow) {
  const float lifts[] = {0.02f, 0.05f, 0.3f, 0.05f, -0.07f, 0.9f};
  for (int frame = 0; frame < 24; ++frame) {
    std::vector<IsoTile*> moved;
    // 1% of the tiles, away from the rim so each has a neighbour on every side.
    for (int k = 0; k < kSide * kSide / 100; ++k) {
      const int x = 1 + (frame * 13 + k * 7) % (kSide - 2);
      const int z = 1 + (frame * 5 + k * 11) % (kSide - 2);
      IsoTile* tile = At(x, z);
      if (tile->transform()->position().y > 1.5f) continue;  // kept within its neighbours' probes
      tile->transform()->Translate(Vector3(0.0f, lifts[(frame + k) % 6], 0.0f));
      moved.push_back(tile);
    }
    Frames();
    for (IsoTile* tile : moved) {
      const Vector3 p = tile->transform()->position();
      SCOPED_TRACE(testing::Message() << "tile at " << p.x << ", " << p.y << ", " << p.z);
      ExpectFoundWhereItIs(tile);
      ExpectSortedWhereItIs(tile);
      IsoTile* left = At(int(p.x) - 1, int(p.z));  // the moved tile is its RD neighbour
      if (left->transform()->position().y == 0.0f) {
        EXPECT_EQ(IsoTile::FindNeighbourTile(left, InGameDirection::RD), tile);
      }
    }
  }
}

}  // namespace
}  // namespace Velmora::Isometric::test
