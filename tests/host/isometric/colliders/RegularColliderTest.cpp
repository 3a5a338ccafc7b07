/*
 * Tests how a collider group hands out sorting orders to the sprites below it, and when it does
 * so. Hierarchies are built detached, made live in one go and then sorted by a direct call, by a
 * change of basis or child, or by running a frame. In these cases the order is 100 * (x + y - z)
 * of the group's reference point, so expected values follow from the positions. The remaining
 * tests cover the group's bounds, its standing-on-ground flag and its random placement.
 */
#include <string>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/SpriteRenderer.h"
#include "host/isometric/colliders/RegularCollider.h"
#include "host/isometric/sorting/ISOBasis.h"
#include "host/isometric/sorting/IsometricSortingOrder.h"  // complete types for IsoTile's members
#include "host/isometric/tiles/Iso2DObject.h"
#include "host/isometric/tiles/IsoTile.h"
#include "host/isometric/tiles/IsoTileBulk.h"
#include "host/isometric/tiles/TileSetSprites.h"
#include "tests/host/isometric/map/MapTestWorld.h"

namespace Velmora::Isometric::test {
namespace {

using engine::SpriteRenderer;

class RegularColliderTest : public MapTestWorld {
 protected:
  // A collider group (unit box centred on it) at `local`.
  static RegularCollider* Group(engine::Ref<GameObject>& object, const std::string& name, const Vector3& local,
                                GameObject* parent = nullptr) {
    // The object goes back through the parameter because a group without a parent is held only by
    // the caller's reference until it is made live. The returned pointer does not keep it alive.
    object = Detached(name, local, parent);
    object->AddComponent<engine::BoxCollider>();
    return object->AddComponent<RegularCollider>();
  }
  // Needs a parent: the local reference ends with this function, and the parent is what keeps the
  // new object.
  static SpriteRenderer* Sprite(const std::string& name, GameObject* parent,
                                Iso2DObject::Type type = Iso2DObject::Type::Overlay) {
    engine::Ref<GameObject> object = Detached(name, Vector3::zero(), parent);
    object->AddComponent<Iso2DObject>()->_Type = type;
    SpriteRenderer* renderer = object->AddComponent<SpriteRenderer>();
    // A marker that differs from the computed orders in these tests, so a sprite still at 5 has
    // not been sorted.
    renderer->setSortingOrder(5);
    return renderer;
  }
  static void Frame() { engine::Runtime::Tick(1.0f / 60.0f); }
};

TEST_F(RegularColliderTest, GroupGivesItsSpritesConsecutiveOrdersFromItsCentre) {
  AddMap();
  engine::Ref<GameObject> object;
  RegularCollider* group = Group(object, "Group", {7.0f, 0.0f, 0.0f});
  SpriteRenderer* a = Sprite("A", object.get());
  SpriteRenderer* aSub = Sprite("ASub", a->gameObject());
  Detached("NoSprite", Vector3::zero(), object.get());
  SpriteRenderer* b = Sprite("B", object.get());
  Live(object);

  // Only direct children get a slot, so ASub is not counted. Numbering still goes down into A
  // before B, giving 700, 701 and 702, and the empty slot uses up no number.
  ASSERT_EQ(group->Iso2Ds().size(), 3u);  // the plain child holds an empty slot
  EXPECT_EQ(group->Iso2Ds()[1], nullptr);
  EXPECT_EQ(group->CalcSortingOrder(true), 700);
  group->Update_SortingOrder(false);
  EXPECT_EQ(a->sortingOrder(), 700);
  EXPECT_EQ(aSub->sortingOrder(), 701);
  EXPECT_EQ(b->sortingOrder(), 702);
}

TEST_F(RegularColliderTest, NormalModeAndNoMapLeaveOrdersAlone) {
  engine::Ref<GameObject> object;
  RegularCollider* group = Group(object, "Group", {7.0f, 0.0f, 0.0f});
  SpriteRenderer* a = Sprite("A", object.get());
  Live(object);
  group->Update_SortingOrder(true);
  EXPECT_EQ(a->sortingOrder(), 5);

  // The flag is cleared before any frame has run with the map in place, so no sorting pass can
  // slip in. Both the direct call and the per-frame path must then leave the marker alone.
  IsoMap* map = AddMap();
  map->bUseIsometricSorting = false;
  group->Update_SortingOrder(true);
  Frame();
  EXPECT_EQ(a->sortingOrder(), 5);
}

TEST_F(RegularColliderTest, ChildGroupsAreSortedOnlyWhenAsked) {
  AddMap();
  engine::Ref<GameObject> outer;
  RegularCollider* group = Group(outer, "Outer", {1.0f, 0.0f, 0.0f});
  SpriteRenderer* own = Sprite("Own", outer.get());
  engine::Ref<GameObject> inner;
  RegularCollider* prop = Group(inner, "Prop", {2.0f, 0.0f, 0.0f}, outer.get());
  SpriteRenderer* propSprite = Sprite("PropSprite", inner.get());
  Live(outer);
  // Puts the marker back after the hierarchy went live, so an order given while enabling cannot be
  // taken for the result of the calls below.
  own->setSortingOrder(5);
  propSprite->setSortingOrder(5);

  EXPECT_EQ(prop->ParentRC(), group);
  EXPECT_EQ(group->ParentRC(), nullptr);
  group->Update_SortingOrder(false);
  EXPECT_EQ(own->sortingOrder(), 100);
  EXPECT_EQ(propSprite->sortingOrder(), 5);
  // The inner group is not numbered on from its parent. It sits at 1 + 2 = 3 in world space and
  // starts its own run at 300.
  group->Update_SortingOrder(true);
  EXPECT_EQ(propSprite->sortingOrder(), 300);  // by its own centre, (3, 0, 0)
}

TEST_F(RegularColliderTest, AnActivatedBasisDecidesTheOrder) {
  AddMap();
  engine::Ref<GameObject> object;
  RegularCollider* group = Group(object, "Group", {7.0f, 1.0f, 0.0f});
  SpriteRenderer* a = Sprite("A", object.get());
  Live(object);
  EXPECT_EQ(group->CalcSortingOrder(true), 800);

  // Adding the component is not enough: the group can find it but goes on sorting by its centre, 7
  // + 1 = 8, until SetUp adopts it. SetUp also re-sorts at once, with no frame needed.
  ISOBasis* basis = object->AddComponent<ISOBasis>();
  basis->isOnGroundObject = false;
  EXPECT_EQ(group->GetISOBasis(), basis);  // found on the object, not yet in use
  EXPECT_EQ(group->CalcSortingOrder(true), 800);
  EXPECT_EQ(group->SetUp(basis), basis);
  // The bottom centre of the box, (7, 0.5, 0).
  EXPECT_EQ(a->sortingOrder(), 750);
  // Passing false leaves the basis out of the calculation, so the centre counts again.
  EXPECT_EQ(group->CalcSortingOrder(false), 800);
  basis->bActivated = false;
  EXPECT_EQ(group->CalcSortingOrder(true), 800);
  // Switched back on before Remove, so that the 800 afterwards comes from dropping the basis and
  // not from its being inactive.
  basis->bActivated = true;
  group->Remove();
  EXPECT_EQ(a->sortingOrder(), 800);
}

TEST_F(RegularColliderTest, AMovedGroupIsReSortedNextFrame) {
  IsoMap* map = AddMap();
  engine::Ref<GameObject> object;
  Group(object, "Group", {1.0f, 0.0f, 0.0f});
  SpriteRenderer* a = Sprite("A", object.get());
  Live(object);
  Frame();
  EXPECT_EQ(a->sortingOrder(), 100);
  // The z coordinate counts negatively: 2 + 0 - (-1) = 3, hence 300. The frame also clears the
  // transform's changed flag, so an unmoved group does not look moved next time.
  object->transform()->setLocalPosition({2.0f, 0.0f, -1.0f});
  Frame();
  EXPECT_EQ(a->sortingOrder(), 300);
  EXPECT_FALSE(object->transform()->hasChanged());

  map->bUseIsometricSorting = false;
  // Would sort to 500 if the map still used isometric sorting.
  object->transform()->setLocalPosition({5.0f, 0.0f, 0.0f});
  Frame();
  EXPECT_EQ(a->sortingOrder(), 300);
}

TEST_F(RegularColliderTest, NewChildSpritesJoinTheGroup) {
  AddMap();
  engine::Ref<GameObject> object;
  RegularCollider* group = Group(object, "Group", {1.0f, 0.0f, 0.0f});
  Live(object);
  EXPECT_TRUE(group->Iso2Ds().empty());

  // Both components are in place before the object is parented, because parenting is what makes
  // the group collect and sort it. No frame or explicit update runs in between.
  engine::Ref<GameObject> late = GameObject::CreateDetached("Late");
  late->AddComponent<Iso2DObject>();
  SpriteRenderer* renderer = late->AddComponent<SpriteRenderer>();
  late->transform()->SetParent(object->transform(), false);
  ASSERT_EQ(group->Iso2Ds().size(), 1u);
  EXPECT_EQ(renderer->sortingOrder(), 100);
}

TEST_F(RegularColliderTest, BoundsWithoutABoxAreOneTileAtTheGroup) {
  engine::Ref<GameObject> bulk = Detached("Bulk");
  // The tile size differs from one, so the bounds below can only have got their size from the
  // grid.
  bulk->AddComponent<Grid>()->_TileSize = {2.0f, 2.0f, 2.0f};
  engine::Ref<GameObject> tile = Detached("Tile", {4.0f, 0.0f, 0.0f}, bulk.get());
  tile->AddComponent<IsoTile>();
  tile->AddComponent<GridCoordinates>();
  engine::Ref<GameObject> prop = Detached("Prop", {0.0f, 1.0f, 0.0f}, tile.get());
  RegularCollider* group = prop->AddComponent<RegularCollider>();
  Live(bulk);

  EXPECT_EQ(group->BC(), nullptr);
  EXPECT_EQ(group->Tile(), tile->GetComponent<IsoTile>());
  const engine::Bounds b = group->GetBounds();
  EXPECT_TRUE(Near(b.center(), {4.0f, 1.0f, 0.0f}));
  EXPECT_TRUE(Near(b.size(), {2.0f, 2.0f, 2.0f}));
  // Unlike GetBounds, this has no fallback and is empty without a box.
  EXPECT_TRUE(Near(group->GlobalBounds().size(), Vector3::zero()));

  engine::Ref<GameObject> loose = Detached("Loose", {1.0f, 2.0f, 3.0f});
  RegularCollider* lonely = loose->AddComponent<RegularCollider>();
  Live(loose);
  // With neither tile nor grid to ask, the size falls back to one unit.
  EXPECT_TRUE(Near(lonely->GetBounds().size(), Vector3::one()));
}

TEST_F(RegularColliderTest, StandingObjectsAreAttachmentsNotTheTileBody) {
  engine::Ref<GameObject> tile;
  RegularCollider* body = Group(tile, "Tile", Vector3::zero());
  tile->AddComponent<IsoTile>();
  Sprite("Top", tile.get(), Iso2DObject::Type::Side_Y);
  engine::Ref<GameObject> propObject;
  RegularCollider* prop = Group(propObject, "Prop", {0.0f, 1.0f, 0.0f}, tile.get());
  Sprite("Tree", propObject.get(), Iso2DObject::Type::Overlay);
  // A group without sprites has nothing standing on the tile, so it does not count as an
  // attachment even though it sits below one.
  engine::Ref<GameObject> emptyObject;
  RegularCollider* empty = Group(emptyObject, "Empty", Vector3::zero(), tile.get());
  Live(tile);

  EXPECT_FALSE(body->IsOnGroundObject());
  EXPECT_TRUE(prop->IsOnGroundObject());
  EXPECT_FALSE(empty->IsOnGroundObject());
  ISOBasis* basis = tile->AddComponent<ISOBasis>();
  body->SetUp(basis);
  EXPECT_TRUE(body->IsOnGroundObject());  // the basis's flag wins
  basis->isOnGroundObject = false;
  EXPECT_FALSE(body->IsOnGroundObject());
}

TEST_F(RegularColliderTest, RandomizeKeepsTheHeightAndStaysInRange) {
  engine::Ref<GameObject> object;
  RegularCollider* group = Group(object, "Group", {0.0f, 0.75f, 0.0f});
  Live(object);
  float scale = 1.0f;
  // Repeated because the result is random. The position is not reset between rounds, so staying
  // within 0.45 also shows that the offsets are set afresh and do not add up.
  for (int i = 0; i < 40; ++i) {
    // The random factor multiplies the current scale, so without this reset the range check would
    // fail after a few rounds.
    object->transform()->setLocalScale(Vector3::one());
    group->Randomize();
    const Vector3 p = object->transform()->localPosition();
    EXPECT_EQ(p.y, 0.75f);
    EXPECT_LE(std::abs(p.x), 0.45f);
    EXPECT_LE(std::abs(p.z), 0.45f);
    scale = object->transform()->localScale().x;
    EXPECT_GE(scale, 0.8f);
    EXPECT_LE(scale, 1.2f);
    EXPECT_EQ(object->transform()->localScale().y, scale);
    EXPECT_EQ(object->transform()->localScale().z, scale);
  }
  // The scale compounds; zero extents pin x and z.
  object->transform()->setLocalScale({1.0f, 2.0f, 3.0f});
  // Equal limits fix the factor at 2, which turns (1, 2, 3) into (2, 4, 6) and keeps the
  // proportions.
  group->Randomize({0.0f, 0.0f}, {2.0f, 2.0f}, 20);
  EXPECT_TRUE(Near(object->transform()->localPosition(), {0.0f, 0.75f, 0.0f}));
  EXPECT_TRUE(Near(object->transform()->localScale(), {2.0f, 4.0f, 6.0f}));
}

}  // namespace
}  // namespace Velmora::Isometric::test
