/*
 * Exercises the static ColliderHelper functions against real box colliders, with small worlds
 * built so that each distance can be worked out by hand. The ground probe looks straight down from
 * a point and skips the object it is asked to pass. DropToFloor builds on such probes and moves a
 * body, a collider's root or a tile by the distance found. The bounds query supplies its input and
 * has to work for colliders that are out of the physics world. The plane test at the end stands
 * apart and needs no objects at all.
 */
#include <string>
#include <vector>

#include "engine/math/Plane.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/SpriteRenderer.h"
#include "host/isometric/colliders/ColliderHelper.h"
#include "host/isometric/colliders/RegularCollider.h"
#include "host/isometric/sorting/IsometricSortingOrder.h"  // complete types for IsoTile's members
#include "host/isometric/tiles/Iso2DObject.h"
#include "host/isometric/tiles/IsoTile.h"
#include "host/isometric/tiles/IsoTileBulk.h"
#include "host/isometric/tiles/TileSetSprites.h"
#include "tests/host/isometric/map/MapTestWorld.h"

namespace Velmora::Isometric::test {
namespace {

using engine::Bounds;
using engine::BoxCollider;
using QTI = engine::QueryTriggerInteraction;

class ColliderHelperTest : public MapTestWorld {
 protected:
  // The position is the centre of the box, so a unit box at y = 3 spans 2.5 to 3.5. The probe
  // distances below are measured to that top face.
  static BoxCollider* Box(const std::string& name, const Vector3& position, const Vector3& size = Vector3::one()) {
    GameObject* object = GameObject::Create(name);
    object->transform()->setPosition(position);
    BoxCollider* box = object->AddComponent<BoxCollider>();
    box->setSize(size);
    return box;
  }
  // A floor whose top face is at y = 0.
  static BoxCollider* Floor() { return Box("Floor", {0.0f, -0.5f, 0.0f}, {10.0f, 1.0f, 10.0f}); }
};

TEST_F(ColliderHelperTest, StatelessBoundsIgnoreTheEnabledState) {
  BoxCollider* box = Box("Body", {1.0f, 2.0f, 3.0f});
  box->transform()->setLocalScale({2.0f, 1.0f, 1.0f});
  box->setCenter({0.0f, 0.5f, 0.0f});
  box->setEnabled(false);
  // The engine's bounds are empty while the collider is out of the world.
  EXPECT_TRUE(Near(box->bounds().size(), Vector3::zero()));

  // Worked out from the transform and the box fields instead of the physics state: the centre is
  // (1, 2, 3) plus the offset (0, 0.5, 0), and the x scale of 2 doubles the width.
  const Bounds b = ColliderHelper::GetStatelessBounds(box);
  EXPECT_TRUE(Near(b.center(), {1.0f, 2.5f, 3.0f}));
  EXPECT_TRUE(Near(b.size(), {2.0f, 1.0f, 1.0f}));

  box->gameObject()->SetActive(false);
  EXPECT_TRUE(Near(ColliderHelper::GetStatelessBounds(box).size(), {2.0f, 1.0f, 1.0f}));

  // Null is accepted and gives an empty box at the origin, so a caller has to tell that apart from
  // a real collider there.
  const Bounds none = ColliderHelper::GetStatelessBounds(nullptr);
  EXPECT_TRUE(Near(none.center(), Vector3::zero()));
  EXPECT_TRUE(Near(none.size(), Vector3::zero()));
}

TEST_F(ColliderHelperTest, GroundProbeSkipsThePassObjectAndKeepsTheLargestDistance) {
  BoxCollider* self = Box("Self", {0.0f, 3.0f, 0.0f});  // top at 3.5, nearer than the floor
  BoxCollider* floor = Floor();
  const Vector3 probe(0.0f, 5.0f, 0.0f);

  // The distance is both input and output: a hit can raise it but not lower it, so it has to be
  // reset before each independent probe.
  float fMax = 0.0f;
  EXPECT_EQ(ColliderHelper::fAboveGround(self->gameObject(), probe, fMax, 10.0f), floor);
  EXPECT_NEAR(fMax, 5.0f, 1e-4f);
  // Without a pass object the nearest hit wins.
  fMax = 0.0f;
  // A bare nullptr would not say whether the GameObject or the collider overload is meant, hence
  // the cast. The distance is 5 - 3.5 = 1.5, to the top of Self.
  EXPECT_EQ(ColliderHelper::fAboveGround(static_cast<GameObject*>(nullptr), probe, fMax, 10.0f), self);
  EXPECT_NEAR(fMax, 1.5f, 1e-4f);
  // The distance only grows.
  fMax = 7.0f;
  // The floor is still returned although its distance, 5, is below the 7 passed in. The return
  // value names the hit, while the distance is a running maximum over several probes.
  EXPECT_EQ(ColliderHelper::fAboveGround(self, probe, fMax, 10.0f), floor);
  EXPECT_EQ(fMax, 7.0f);
  // Nothing else within reach: none, and the distance is untouched.
  fMax = 0.25f;
  // A reach of 2 from y = 5 ends at y = 3, which touches only Self, and Self is skipped.
  EXPECT_EQ(ColliderHelper::fAboveGround(self, probe, fMax, 2.0f), nullptr);
  EXPECT_EQ(fMax, 0.25f);
}

TEST_F(ColliderHelperTest, GroundProbeFollowsTheTriggerRule) {
  BoxCollider* trigger = Box("Trigger", {0.0f, 3.0f, 0.0f});
  trigger->setIsTrigger(true);
  BoxCollider* floor = Floor();
  float fMax = 0.0f;
  // The trigger's top is 1.5 below the probe and the floor 5 below, so the collider returned shows
  // whether the trigger was seen. The distance carries over between the two calls and is not
  // checked.
  EXPECT_EQ(ColliderHelper::fAboveGround(static_cast<GameObject*>(nullptr), {0, 5, 0}, fMax, 10.0f, QTI::Ignore),
            floor);
  EXPECT_EQ(ColliderHelper::fAboveGround(static_cast<GameObject*>(nullptr), {0, 5, 0}, fMax, 10.0f, QTI::Collide),
            trigger);
}

TEST_F(ColliderHelperTest, DropToFloorMovesDownByTheLargestGroundDistance) {
  struct Case {
    const char* what;
    bool withFloor;
    bool withStep;  // a narrow step under the centre only
    float fMaxHeight;
    bool bDontMove;
    // The signed result: positive is a drop, negative a raise.
    float expected;
    float expectedY;  // of the box centre afterwards
  };
  // The unit body at y = 2.6 has its bottom at 2.1, so landing on the floor leaves its centre at
  // 0.5. The step's top is at y = 1, only 1.1 below the body, but it is 0.2 wide and the outer
  // probes miss it. They report 2.1, the larger value wins, and the body ends up overlapping the
  // step. With no ground found the result is -0.1 and the body rises to 2.7.
  const std::vector<Case> cases = {
      {"bottom 2.1 above the floor", true, false, 10.0f, false, 2.1f, 0.5f},
      {"asked not to move", true, false, 10.0f, true, 2.1f, 2.6f},
      {"the lowest ground of the five probes wins", true, true, 10.0f, false, 2.1f, 0.5f},
      {"nothing within reach raises by the probe lift", true, false, 1.0f, false, -0.1f, 2.7f},
      {"no floor at all", false, false, 10.0f, false, -0.1f, 2.7f},
  };
  for (const Case& c : cases) {
    // Empties the world between cases. A floor or body left from an earlier case would be hit by
    // the probes and spoil the "no floor" row.
    engine::Runtime::Shutdown();
    if (c.withFloor) Floor();
    if (c.withStep) Box("Step", {0.0f, 0.5f, 0.0f}, {0.2f, 1.0f, 0.2f});
    BoxCollider* body = Box("Body", {0.0f, 2.6f, 0.0f});
    // The body is passed as the object to skip as well as the one to move; otherwise the probes
    // could hit its own box.
    const float result = ColliderHelper::DropToFloor(ColliderHelper::GetStatelessBounds(body), body->gameObject(),
                                                     c.fMaxHeight, c.bDontMove);
    EXPECT_NEAR(result, c.expected, 1e-4f) << c.what;
    EXPECT_NEAR(body->transform()->position().y, c.expectedY, 1e-4f) << c.what;
  }
}

TEST_F(ColliderHelperTest, DropToFloorOfAColliderMovesItsRootWhenNoObjectIsGiven) {
  Floor();
  GameObject* root = GameObject::Create("Root");
  root->transform()->setPosition({0.0f, 3.0f, 0.0f});
  GameObject* child = GameObject::Create("Child");
  child->transform()->SetParent(root->transform(), false);
  child->transform()->setLocalPosition({0.0f, 0.5f, 0.0f});
  BoxCollider* box = child->AddComponent<BoxCollider>();  // bottom at 3

  // The child's box is centred at 3.5 with its bottom at 3. With no object given the root takes
  // the whole move, so the child's local offset must survive.
  EXPECT_NEAR(ColliderHelper::DropToFloor(box, nullptr, 10.0f, false), 3.0f, 1e-4f);
  EXPECT_NEAR(root->transform()->position().y, 0.0f, 1e-4f);
  EXPECT_NEAR(child->transform()->localPosition().y, 0.5f, 1e-6f);

  // A null collider or tile gives 0 and nothing is moved, even when an object to move is supplied.
  EXPECT_EQ(ColliderHelper::DropToFloor(static_cast<engine::Collider*>(nullptr), root, 10.0f, false), 0.0f);
  EXPECT_EQ(ColliderHelper::DropToFloor(static_cast<IsoTile*>(nullptr), 10.0f, false), 0.0f);
}

TEST_F(ColliderHelperTest, DropToFloorOfATileSnapsItToTheGrid) {
  Floor();
  engine::Ref<GameObject> bulk = Detached("Bulk");
  bulk->AddComponent<Grid>();
  engine::Ref<GameObject> tileObject = Detached("Tile", {0.0f, 2.0f, 0.0f}, bulk.get());
  IsoTile* tile = tileObject->AddComponent<IsoTile>();
  GridCoordinates* coordinates = tileObject->AddComponent<GridCoordinates>();
  BoxCollider* body = tileObject->AddComponent<BoxCollider>();
  // Lifts the box by half its height, so its bottom lies at the tile's origin and the drop equals
  // the tile's own height.
  body->setCenter({0.0f, 0.5f, 0.0f});
  tileObject->AddComponent<RegularCollider>();
  engine::Ref<GameObject> face = Detached("Face", Vector3::zero(), tileObject.get());
  face->AddComponent<Iso2DObject>()->_Type = Iso2DObject::Type::Side_Union;
  face->AddComponent<engine::SpriteRenderer>();
  Live(bulk);
  // The default grid has three steps to a unit of height, so y = 2 is coordinate 6.
  ASSERT_TRUE(Near(coordinates->_lastXYZ, {0.0f, 6.0f, 0.0f}));

  // Out of reach: raised by 0.1, then the snap puts it back on its cell.
  EXPECT_NEAR(ColliderHelper::DropToFloor(tile, 1.0f, false), -0.1f, 1e-4f);
  // The raise to 2.1 is coordinate 6.3, which rounds back to 6 and so to y = 2. The return value
  // still reports the raise before the snap.
  EXPECT_TRUE(Near(tileObject->transform()->localPosition(), {0.0f, 2.0f, 0.0f}));

  EXPECT_NEAR(ColliderHelper::DropToFloor(tile, 10.0f, false), 2.0f, 1e-4f);
  EXPECT_TRUE(Near(tileObject->transform()->localPosition(), Vector3::zero()));
  EXPECT_TRUE(Near(coordinates->_lastXYZ, Vector3::zero()));
}

TEST_F(ColliderHelperTest, IntersectTellsWhetherTheCornersStraddleThePlane) {
  struct Case {
    const char* what;
    Bounds bounds;
    engine::Plane plane;
    bool expected;
  };
  const engine::Plane ground(Vector3::up(), Vector3::zero());
  // The result is true only when some corner is strictly on the positive side and another is not.
  // For the last row x runs from -0.1 to 0.9 and y from -0.7 to 0.3, so x + y goes from -0.8 to
  // 1.2 and changes sign.
  const std::vector<Case> cases = {
      {"straddling y = 0", Bounds({0, 0, 0}, {1, 1, 1}), ground, true},
      {"entirely above", Bounds({0, 2, 0}, {1, 1, 1}), ground, false},
      {"entirely below", Bounds({5, -2, 5}, {1, 1, 1}), ground, false},
      // On the plane is not the positive side: resting on it counts as crossing.
      {"resting on it", Bounds({0, 0.5f, 0}, {1, 1, 1}), ground, true},
      {"hanging under it", Bounds({0, -0.5f, 0}, {1, 1, 1}), ground, false},
      {"tilted plane, clear of the box", Bounds({2, 2, 2}, {1, 1, 1}), engine::Plane({1, 1, 0}, Vector3::zero()),
       false},
      {"tilted plane through the box", Bounds({0.4f, -0.2f, 0}, {1, 1, 1}),
       engine::Plane({1, 1, 0}, Vector3::zero()), true},
  };
  for (const Case& c : cases) EXPECT_EQ(ColliderHelper::Intersect(c.bounds, c.plane), c.expected) << c.what;
}

}  // namespace
}  // namespace Velmora::Isometric::test
