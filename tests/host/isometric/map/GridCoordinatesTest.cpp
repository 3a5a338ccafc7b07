/*
 * Tests the component that ties an object's local position to whole steps on a grid. Moves go
 * through coordinates, are written back as a local position and are recorded in _lastXYZ, which
 * later calls compare against to tell whether anything changed. The default grid has one step per
 * unit in x and z but three in y, so heights are multiplied by 3 throughout. The rest covers
 * objects that do not snap, objects without a grid, and how the grid is looked up.
 */
#include <vector>

#include "host/isometric/map/Grid.h"
#include "host/isometric/map/GridCoordinates.h"
#include "tests/host/isometric/map/MapTestWorld.h"

namespace Velmora::Isometric::test {
namespace {

class GridCoordinatesTest : public MapTestWorld {
 protected:
  // A live grid root and, below it, an object with coordinates at `local`.
  GridCoordinates* OnGrid(const Vector3& local, bool snapFree = false) {
    engine::Ref<GameObject> root = Detached("Grid");
    grid = root->AddComponent<Grid>();
    engine::Ref<GameObject> object = Detached("Object", local, root.get());
    GridCoordinates* coordinates = object->AddComponent<GridCoordinates>();
    // Set before the hierarchy goes live, because enabling records the coordinates and the flag
    // decides whether they are rounded.
    coordinates->bSnapFree = snapFree;
    Live(root);
    return coordinates;
  }

  // Filled by OnGrid and null until then. It does not own the grid.
  Grid* grid = nullptr;
};

TEST_F(GridCoordinatesTest, EnablingRecordsTheCoordinatesOfTheLocalPosition) {
  GridCoordinates* c = OnGrid({2.0f, 1.0f, -3.0f});
  EXPECT_EQ(c->grid(), grid);
  EXPECT_TRUE(Near(c->_xyz(), {2.0f, 3.0f, -3.0f}));
  // Nothing moved: recording again changes nothing.
  EXPECT_FALSE(c->UpdateXYZ());
}

TEST_F(GridCoordinatesTest, TranslateAddsWholeStepsAndRecordsThem) {
  GridCoordinates* c = OnGrid(Vector3::zero());
  c->Translate(1, 0, 0);
  EXPECT_TRUE(Near(c->transform()->localPosition(), {1.0f, 0.0f, 0.0f}));
  EXPECT_TRUE(Near(c->_lastXYZ, {1.0f, 0.0f, 0.0f}));
  EXPECT_FALSE(c->UpdateXYZ(false, "again"));

  // Three steps up are one unit of height, so y goes from 0 to 1 while the coordinate goes from 0
  // to 3.
  c->Translate(0, 3, -2);
  EXPECT_TRUE(Near(c->transform()->localPosition(), {1.0f, 1.0f, -2.0f}));
  EXPECT_TRUE(Near(c->_lastXYZ, {1.0f, 3.0f, -2.0f}));

  // The vector form rounds each step first (halves to even).
  c->Translate(Vector3(0.6f, 1.5f, -0.5f));
  EXPECT_TRUE(Near(c->_lastXYZ, {2.0f, 5.0f, -2.0f}));
}

TEST_F(GridCoordinatesTest, MoveSetsThePositionFromWholeCoordinates) {
  GridCoordinates* c = OnGrid({5.0f, 5.0f, 5.0f});
  // Absolute, unlike Translate: the starting point (5, 5, 5) has no influence on the result.
  c->Move(2, 3, -1);
  EXPECT_TRUE(Near(c->transform()->localPosition(), {2.0f, 1.0f, -1.0f}));
  EXPECT_TRUE(Near(c->_lastXYZ, {2.0f, 3.0f, -1.0f}));
  c->Move(Vector3(1.6f, 0.4f, -2.5f));
  EXPECT_TRUE(Near(c->_lastXYZ, {2.0f, 0.0f, -2.0f}));
  // Halves go to the even neighbour, so 0.5 becomes 0 but 1.5 becomes 2. The height 6.2 becomes
  // step 6, which is y = 2.
  c->Move(0.5f, 6.2f, 1.5f);
  EXPECT_TRUE(Near(c->_lastXYZ, {0.0f, 6.0f, 2.0f}));
  EXPECT_TRUE(Near(c->transform()->localPosition(), {0.0f, 2.0f, 2.0f}));
}

TEST_F(GridCoordinatesTest, SnappingPutsTheObjectOnItsCoordinates) {
  GridCoordinates* c = OnGrid(Vector3::zero());
  c->transform()->setLocalPosition({0.4f, 0.7f, 1.6f});
  EXPECT_TRUE(Near(c->GetDelta(), {0.4f, 0.7f, 1.6f}));
  // The height 0.7 is 2.1 steps and rounds to 2, which is y = 0.6667. The return value tells
  // whether the recorded coordinates changed, not whether the object was moved.
  EXPECT_TRUE(c->Apply_SnapToGrid());
  EXPECT_TRUE(Near(c->_lastXYZ, {0.0f, 2.0f, 2.0f}));
  EXPECT_TRUE(Near(c->transform()->localPosition(), {0.0f, 0.6666667f, 2.0f}));
  EXPECT_TRUE(Near(c->GetDelta(), Vector3::zero()));
  // Already in place: the coordinates did not change.
  EXPECT_FALSE(c->Apply_SnapToGrid());
}

TEST_F(GridCoordinatesTest, SnapFreeObjectsKeepTheirPositionAndFractionalCoordinates) {
  GridCoordinates* c = OnGrid({0.4f, 0.5f, 1.25f}, true);
  EXPECT_TRUE(Near(c->_lastXYZ, {0.4f, 1.5f, 1.25f}));
  c->transform()->setLocalPosition({0.3f, 0.1f, 1.75f});
  // Reports true because the coordinates changed, from 1.5 to 0.3 in y for instance, although the
  // position stays as it was.
  EXPECT_TRUE(c->Apply_SnapToGrid());
  EXPECT_TRUE(Near(c->transform()->localPosition(), {0.3f, 0.1f, 1.75f}));
  EXPECT_TRUE(Near(c->_lastXYZ, {0.3f, 0.3f, 1.75f}));
  EXPECT_TRUE(Near(c->XYZPosition(), {0.3f, 0.1f, 1.75f}));
  EXPECT_TRUE(Near(c->GetDelta(), Vector3::zero()));
}

TEST_F(GridCoordinatesTest, MoveToWorldPositionSnapsRelativeToTheParent) {
  GridCoordinates* c = OnGrid(Vector3::zero());
  // The parent moves after the object was recorded, so world and local positions differ by 10 in
  // x. The target is 2.2 locally and snaps to 2; its height of 0.9 is 2.7 steps and snaps to 3.
  c->transform()->parent()->setPosition({10.0f, 0.0f, 0.0f});
  c->MoveToWorldPosition({12.2f, 0.9f, -0.8f});
  EXPECT_TRUE(Near(c->transform()->localPosition(), {2.0f, 1.0f, -1.0f}));
  EXPECT_TRUE(Near(c->_lastXYZ, {2.0f, 3.0f, -1.0f}));
}

TEST_F(GridCoordinatesTest, WithoutAnyGridValuesPassThrough) {
  engine::Ref<GameObject> object = Detached("Loose", {0.3f, 0.4f, 0.5f});
  GridCoordinates* c = object->AddComponent<GridCoordinates>();
  Live(object);
  EXPECT_EQ(c->grid(), nullptr);
  EXPECT_TRUE(Near(c->PositionToCoordinates({0.3f, 0.4f, 0.5f}, true), {0.3f, 0.4f, 0.5f}));
  EXPECT_TRUE(Near(c->CoordinatesToPosition({1.5f, 2.5f, 3.5f}, true), {1.5f, 2.5f, 3.5f}));
  // Without a grid both calls report true yet record nothing: _lastXYZ stays zero. Here true does
  // not mean that the coordinates changed.
  EXPECT_TRUE(c->UpdateXYZ());
  EXPECT_TRUE(c->Apply_SnapToGrid());
  EXPECT_TRUE(Near(c->transform()->localPosition(), {0.3f, 0.4f, 0.5f}));
  EXPECT_TRUE(Near(c->_lastXYZ, Vector3::zero()));
  EXPECT_TRUE(Near(c->TileSize(), Vector3::one()));
  EXPECT_TRUE(Near(c->GridInterval(), Vector3::zero()));
  EXPECT_FALSE(c->IsInheritGrid());
  EXPECT_TRUE(Near(c->XYZPosition(), {0.3f, 0.4f, 0.5f}));
}

TEST_F(GridCoordinatesTest, GridIsTheNearestAncestorsElseTheMaps) {
  engine::Ref<GameObject> top = Detached("Top");
  Grid* topGrid = top->AddComponent<Grid>();
  // Has no grid of its own, so the search must go on past the direct parent.
  engine::Ref<GameObject> middle = Detached("Middle", Vector3::zero(), top.get());
  engine::Ref<GameObject> object = Detached("Object", Vector3::zero(), middle.get());
  GridCoordinates* c = object->AddComponent<GridCoordinates>();
  Live(top);
  EXPECT_EQ(c->grid(), topGrid);
  EXPECT_FALSE(c->IsInheritGrid());
  topGrid->bUseLocalGrid = false;
  EXPECT_TRUE(c->IsInheritGrid());

  engine::Ref<GameObject> loose = Detached("Loose");
  GridCoordinates* d = loose->AddComponent<GridCoordinates>();
  Live(loose);
  EXPECT_EQ(d->grid(), nullptr);
  IsoMap* map = AddMap();
  // A failed lookup is not remembered: the same object finds the map's grid once a map exists.
  EXPECT_EQ(d->grid(), map->gGrid());
}

TEST_F(GridCoordinatesTest, ReEnablingRecordsAMoveMadeWhileDisabled) {
  GridCoordinates* c = OnGrid(Vector3::zero());
  c->setEnabled(false);
  c->transform()->setLocalPosition({3.0f, 0.0f, 0.0f});
  EXPECT_TRUE(Near(c->GetDelta(), Vector3::zero()));  // disabled: no delta
  EXPECT_TRUE(Near(c->_lastXYZ, Vector3::zero()));
  c->setEnabled(true);
  EXPECT_TRUE(Near(c->_lastXYZ, {3.0f, 0.0f, 0.0f}));
}

TEST_F(GridCoordinatesTest, SameWithToleranceAndSameOnSelectedAxes) {
  struct Case {
    Vector3 a, b;
    float tolerance;
    bool expected;
  };
  // A negative tolerance selects the grid's own, 0.01. The offset of 0.006 on three axes is about
  // 0.0104 in distance and just misses it. A tolerance of 0 rejects even equal points, as 0 is not
  // below 0.
  const std::vector<Case> cases = {
      {{1, 2, 3}, {1, 2, 3}, -1.0f, true},
      {{1, 2, 3}, {1.005f, 2, 3}, -1.0f, true},   // within the grid tolerance 0.01
      {{1, 2, 3}, {1.02f, 2, 3}, -1.0f, false},
      {{1, 2, 3}, {1.02f, 2, 3}, 0.05f, true},
      {{0, 0, 0}, {0.006f, 0.006f, 0.006f}, -1.0f, false},  // a distance, not per axis
      {{1, 2, 3}, {1, 2, 3}, 0.0f, false},        // strictly below
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GridCoordinates::IsSameWithTolerance(c.a, c.b, c.tolerance), c.expected)
        << c.b.x << " tol " << c.tolerance;
  }

  GridCoordinates* c = OnGrid({1.0f, 1.0f, 2.0f});
  // Compares coordinates, not positions, so the height of 1 matches 3. Axes that are not selected
  // are ignored, and with none selected anything matches.
  EXPECT_TRUE(c->IsSame({1.0f, 3.0f, 2.0f}, true, true, true));
  EXPECT_TRUE(c->IsSame({1.0f, 9.0f, 9.0f}, true, false, false));
  EXPECT_FALSE(c->IsSame({1.0f, 9.0f, 2.0f}, true, true, true));
  EXPECT_TRUE(c->IsSame({7.0f, 7.0f, 7.0f}, false, false, false));
}

}  // namespace
}  // namespace Velmora::Isometric::test
