/*
 * Checks how a Grid and its GridCoordinates derive tile size and interval from real tiles, and
 * when a coordinate change queues a re-tiling. The Tile helper hangs a complete tile under a
 * detached parent; a test either measures that tree as it is or passes it to Live first, which
 * runs the hooks. The re-tiling test counts entries in a static LateUpdateUtil queue, so the
 * fixture empties it before each test.
 */
#include <string>

#include "engine/physics/BoxCollider.h"
#include "engine/render/SpriteRenderer.h"
#include "host/isometric/colliders/RegularCollider.h"
#include "host/isometric/tiles/Iso2DObject.h"
#include "host/isometric/sorting/IsometricSortingOrder.h"  // complete types for IsoTile's members
#include "host/isometric/tiles/IsoTile.h"
#include "host/isometric/tiles/IsoTileBulk.h"
#include "host/isometric/tiles/TileSetSprites.h"
#include "host/scene_utils/LateUpdateUtil.h"
#include "tests/host/isometric/map/MapTestWorld.h"

namespace Velmora::Isometric::test {
namespace {

using Velmora::Util::LateUpdateUtil;

class GridWithTilesTest : public MapTestWorld {
 protected:
  void SetUp() override {
    MapTestWorld::SetUp();
    // The queues are static and outlive a test, so leftovers from an earlier one would spoil the
    // counts below.
    LateUpdateUtil::Updates.clear();
    LateUpdateUtil::WaitingQueue.clear();
  }

  // A tile whose body group is a box of `bodySize` centred on the tile.
  static GridCoordinates* Tile(const std::string& name, GameObject* parent, const Vector3& local,
                               const Vector3& bodySize, const Vector3& recorded = Vector3::zero()) {
    // The local Ref ends with this call and the returned pointer is raw, so the caller has to hold
    // the parent's tree for as long as it uses the result.
    engine::Ref<GameObject> tile = Detached(name, local, parent);
    tile->AddComponent<IsoTile>();
    GridCoordinates* coordinates = tile->AddComponent<GridCoordinates>();
    // Written before any hook runs, so a test can record coordinates that disagree with the tile's
    // position.
    coordinates->_lastXYZ = recorded;
    tile->AddComponent<engine::BoxCollider>()->setSize(bodySize);
    tile->AddComponent<RegularCollider>();
    engine::Ref<GameObject> face = Detached(name + "Face", Vector3::zero(), tile.get());
    face->AddComponent<Iso2DObject>()->_Type = Iso2DObject::Type::Side_Union;
    face->AddComponent<engine::SpriteRenderer>();
    return coordinates;
  }
};

TEST_F(GridWithTilesTest, OrphanGridEstimatesItsMeasuresFromItsTiles) {
  engine::Ref<GameObject> bulk = Detached("Bulk");
  Grid* grid = bulk->AddComponent<Grid>();
  grid->bUseLocalGrid = false;
  Tile("Reference", bulk.get(), Vector3::zero(), {0.5f, 0.25f, 0.5f});
  // The big tile cannot raise the estimate above 1.
  Tile("Big", bulk.get(), {1.5f, 0.0f, 0.0f}, {2.0f, 2.0f, 2.0f}, {3.0f, 0.0f, 0.0f});
  // Placed 1.5 and 0.8 away from Reference but recorded 3 and 2 cells away: dividing would give
  // 0.5 and 0.4, which the interval below must not show.
  Tile("Upper", bulk.get(), {1.5f, 0.8f, 0.0f}, {0.5f, 0.5f, 0.5f}, {3.0f, 2.0f, 0.0f});

  EXPECT_TRUE(Near(grid->CalcEstimatedTileSize(), {0.5f, 0.25f, 0.5f}));
  // x and y settle on the world distance itself (not divided by the
  // coordinate distance); z never changes and keeps the tile size.
  EXPECT_TRUE(Near(grid->CalcEstimatedGridInterval(), {1.5f, 0.8f, 0.5f}));
  EXPECT_TRUE(Near(grid->TileSize(), {0.5f, 0.25f, 0.5f}));
  EXPECT_TRUE(Near(grid->GridInterval(), {1.5f, 0.8f, 0.5f}));

  // Cached until reset.
  bulk->transform()->GetChild(1)->setLocalPosition({4.0f, 0.0f, 0.0f});
  EXPECT_TRUE(Near(grid->GridInterval(), {1.5f, 0.8f, 0.5f}));
  grid->ResetEstimatedValue();
  // Child 1 is Big, so only x follows its move, from 1.5 to 4.
  EXPECT_TRUE(Near(grid->GridInterval(), {4.0f, 0.8f, 0.5f}));
}

TEST_F(GridWithTilesTest, OneTileEstimatesTheIntervalAsItsSize) {
  engine::Ref<GameObject> bulk = Detached("Bulk");
  Grid* grid = bulk->AddComponent<Grid>();
  grid->bUseLocalGrid = false;
  Tile("Only", bulk.get(), Vector3::zero(), {0.5f, 0.75f, 0.25f});
  // With no second tile to measure a distance to, each axis falls back on the tile's own size.
  EXPECT_TRUE(Near(grid->GridInterval(), {0.5f, 0.75f, 0.25f}));
}

TEST_F(GridWithTilesTest, CoordinatesWithoutAGridMeasureTheirTile) {
  engine::Ref<GameObject> holder = Detached("Holder");
  GridCoordinates* c = Tile("Loose", holder.get(), Vector3::zero(), {0.5f, 2.0f, 0.5f});
  Live(holder);
  EXPECT_EQ(c->grid(), nullptr);
  ASSERT_NE(c->Tile(), nullptr);
  EXPECT_TRUE(Near(c->TileSize(), {0.5f, 2.0f, 0.5f}));
  EXPECT_TRUE(Near(c->GridInterval(), {0.5f, 2.0f, 0.5f}));
  // Size and interval are both 2 along y, so the tile spans one coordinate there.
  EXPECT_EQ(c->CoordinatesCountInTile({0, 1, 0}), 1);
}

TEST_F(GridWithTilesTest, ATileThatChangesCoordinatesSchedulesItsReTiling) {
  engine::Ref<GameObject> bulk = Detached("Bulk");
  bulk->AddComponent<Grid>();
  GridCoordinates* c = Tile("Moving", bulk.get(), Vector3::zero(), Vector3::one());
  Live(bulk);
  ASSERT_EQ(c->Tile(), c->GetComponent<IsoTile>());
  // Going live may queue work of its own; the counts below must start from zero.
  LateUpdateUtil::Updates.clear();

  // Unchanged coordinates: no re-tiling.
  EXPECT_FALSE(c->UpdateXYZ());
  EXPECT_TRUE(LateUpdateUtil::Updates.empty());
  c->Translate(1, 0, 0);
  EXPECT_EQ(LateUpdateUtil::Updates.size(), 1u);
  // A move within the same cell records nothing and schedules nothing.
  c->transform()->setLocalPosition({1.1f, 0.0f, 0.0f});
  // 1.1 still falls in cell 1, where Translate left the tile.
  EXPECT_FALSE(c->UpdateXYZ());
  EXPECT_EQ(LateUpdateUtil::Updates.size(), 1u);
}

}  // namespace
}  // namespace Velmora::Isometric::test
