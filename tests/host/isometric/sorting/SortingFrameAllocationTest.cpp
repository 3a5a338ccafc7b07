/*
 * Builds a thousand tiles, each with a sprite face, a prop in its own collider group, a loose
 * sprite and a particle renderer, then moves ten of them a frame and counts allocations over
 * twenty frames. Five uncounted frames run first, and a final order check shows that a zero count
 * does not come from sorting having stopped.
 */
#include <vector>

#include "tests/engine/core/AllocationCounter.h"

#include "host/isometric/sorting/IsometricSortingOrderUtility.h"

#include "tests/host/isometric/sorting/SortingFixture.h"

namespace Velmora::Isometric::test {
namespace {

class SortingFrameTest : public SortingTest {};

TEST_F(SortingFrameTest, FramesWithMovingTilesAllocateNothing) {
  const int kTiles = 1000;
  engine::Ref<GameObject> bulk = Detached("bulk");
  std::vector<GameObject*> tiles;
  for (int i = 0; i < kTiles; ++i) {
    engine::Ref<GameObject> tile = Detached("tile", {float(i % 40), 0, float(i / 40)}, bulk.get());
    tile->AddComponent<engine::BoxCollider>();
    tile->AddComponent<RegularCollider>();
    IsometricSortingOrder* so = tile->AddComponent<IsometricSortingOrder>();
    so->SetUp(nullptr);
    engine::Ref<GameObject> face = Detached("face", Vector3::zero(), tile.get());
    face->AddComponent<engine::SpriteRenderer>();
    face->AddComponent<Iso2DObject>();
    GroupSprite("prop", tile.get(), {0, 1, 0});
    LooseSprite("shadow", tile.get());
    Detached("fx", Vector3::zero(), tile.get())->AddComponent<engine::ParticleSystemRenderer>();
    tiles.push_back(tile.get());
  }
  Live(bulk);
  auto moveSome = [&](int frame) {
    for (int k = 0; k < kTiles / 100; ++k) {
      // The stride of 101 keeps the ten picks of one frame apart (offsets 0 to 909, below 1000),
      // while 37 shifts the set from frame to frame.
      engine::Transform* t = tiles[(frame * 37 + k * 101) % kTiles]->transform();
      t->setLocalPosition(t->localPosition() + Vector3(0, frame % 2 ? 0.25f : -0.25f, 0));
    }
  };
  for (int f = 0; f < 5; ++f) {
    moveSome(f);
    Frame();
  }

  long allocations = 0;
  {
    engine::test::AllocationCounter counter;
    for (int f = 5; f < 25; ++f) {
      moveSome(f);
      Frame();
    }
    // Read before the scope ends, because the counter is destroyed there and the checks below may
    // allocate.
    allocations = counter.allocations();
  }
  EXPECT_EQ(allocations, 0);
  // The frames did re-sort: a tile moved in the last frame carries its new
  // order (a standing basis on a unit box sorts from its centre plus 0.5 up).
  engine::Transform* last = tiles[(24 * 37) % kTiles]->transform();
  EXPECT_EQ(last->gameObject()->GetComponent<IsometricSortingOrder>()->iLastSortingOrder,
            IsometricSortingOrderUtility::IsometricSortingOrder(last->position() + Vector3(0, 0.5f, 0)));
}

}  // namespace
}  // namespace Velmora::Isometric::test
