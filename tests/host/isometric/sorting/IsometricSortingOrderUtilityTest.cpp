/*
 * Pins down the number a position sorts by: x and y are added, z is subtracted, each times its
 * axis weight from the map, and the sum is rounded with halves going to the even neighbour. The
 * fixture supplies the live map, which the tests then change or destroy to see the weights, the
 * mode flag and the missing map take effect.
 */
#include "host/isometric/sorting/IsometricSortingOrderUtility.h"

#include "tests/host/isometric/sorting/SortingFixture.h"

namespace Velmora::Isometric::test {
namespace {

using U = IsometricSortingOrderUtility;

class FormulaTest : public SortingTest {};

TEST_F(FormulaTest, DefaultWeightsRoundHalvesToEven) {
  const struct {
    Vector3 p;
    int order;
  } cases[] = {
      {{2, 1, -3}, 600},       // +x, up and -z all come nearer
      {{0.125f, 0, 0}, 12},    // 12.5 goes down to the even 12
      {{0.375f, 0, 0}, 38},    // 37.5 goes up to the even 38
      {{0, 0, 1}, -100},
      {{0, 0, 0.125f}, -12},   // -12.5 goes up to the even -12
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.p.x << "," << c.p.y << "," << c.p.z);
    EXPECT_EQ(U::IsometricSortingOrder(c.p), c.order);
  }
}

TEST_F(FormulaTest, UsesTheMapWeightsPerAxis) {
  map->fResolutionOfIsometric = Vector3(10, 1000, 3);
  EXPECT_EQ(U::IsometricSortingOrder(Vector3(1, 0.5f, 2)), 10 + 500 - 6);
}

TEST_F(FormulaTest, NormalModeAndNoMapGiveZero) {
  map->bUseIsometricSorting = false;
  EXPECT_EQ(U::IsometricSortingOrder(Vector3(2, 1, -3)), 0);
  engine::Object::DestroyImmediate(map->gameObject());
  EXPECT_EQ(U::IsometricSortingOrder(Vector3(2, 1, -3)), 0);
}

TEST_F(FormulaTest, TransformFormUsesTheWorldPosition) {
  engine::Ref<GameObject> parent = Detached("parent", {1, 0, 0});
  engine::Ref<GameObject> child = Detached("child", {0, 2, 0}, parent.get());
  Live(parent);
  // Parent (1, 0, 0) plus local (0, 2, 0) gives world (1, 2, 0), so 100 + 200 = 300; the local
  // position alone would give 200.
  EXPECT_EQ(U::IsometricSortingOrder(child->transform()), 300);
  EXPECT_EQ(U::IsometricSortingOrder(static_cast<const engine::Transform*>(nullptr)), 0);
}

}  // namespace
}  // namespace Velmora::Isometric::test
