#include <gtest/gtest.h>

#include <vector>

#include "host/isometric/tiles/IsoTile.h"
#include "host/movement/InGameDirection.h"
#include "tests/engine/core/AllocationCounter.h"
#include "tests/host/isometric/MapFixture.h"

namespace Velmora::Isometric::test {
namespace {

using Velmora::Util::InGameDirection;

class NeighbourSearchAllocationTest : public MapFixture {};

// The autotile pass runs eight sweeps per tile; they reuse the search's
// buffers instead of allocating per query.
TEST_F(NeighbourSearchAllocationTest, SteadySearchesAllocateNothing) {
  IsoTileBulk* bulk = MakeBulk(MakeMapRoot());
  std::vector<IsoTile*> tiles;
  for (int x = 0; x < 6; ++x)
    for (int z = 0; z < 6; ++z) tiles.push_back(MakeTile(bulk, {float(x), float((x + z) % 2 * 3), float(z)}));
  auto searchAll = [&tiles] {
    int found = 0;
    for (IsoTile* tile : tiles)
      for (int d = 1; d <= 8; ++d) found += IsoTile::FindNeighbourTile(tile, static_cast<InGameDirection>(d)) != nullptr;
    return found;
  };
  const int warm = searchAll();  // grows the buffers and syncs the physics world
  engine::test::AllocationCounter counter;
  const int found = searchAll();
  EXPECT_EQ(counter.allocations(), 0);
  EXPECT_EQ(found, warm);
  // Diagonal pairs share a height and find each other; axis pairs differ by
  // a tile, and only the lower one reaches up to the other.
  EXPECT_EQ(found, 2 * (2 * 5 * 5) + 2 * 6 * 5);
}

}  // namespace
}  // namespace Velmora::Isometric::test
