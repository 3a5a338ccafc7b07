/*
 * Checks how an IsometricSortingOrder turns an object's place into a sorting order, hands it to
 * the renderers and override components below it, and tells its listeners. Sorted builds a
 * detached root and leaves its sorting component in so; a test adds children, calls Live and
 * compares the orders. In auto mode the expected order is 100 * (x + y - z) of the sorting point
 * plus any additions; in normal mode the scene's own orders stay until a reset. Frame drives the
 * per-frame pass, which reacts to moved transforms, while Update_SortingOrder(true) forces one.
 */
#include "host/isometric/sorting/IsometricSortingOrder.h"

#include <algorithm>
#include <string>
#include <vector>

#include "tests/host/isometric/sorting/SortingFixture.h"

namespace Velmora::Isometric::test {
namespace {

class SortingOrderTest : public SortingTest {
 protected:
  // A sorted object at `position` (x = 5 gives order 500).
  engine::Ref<GameObject> Sorted(const Vector3& position) {
    engine::Ref<GameObject> object = Detached("object", position);
    // Overwritten by each call, so a test with several objects has to keep the earlier pointer
    // itself.
    so = object->AddComponent<IsometricSortingOrder>();
    return object;
  }
  IsometricSortingOrder* so = nullptr;
};

TEST_F(SortingOrderTest, LooseSpritesTakeConsecutiveOrdersAndGroupSpritesAreLeftToTheirGroup) {
  engine::Ref<GameObject> object = Sorted({5, 0, 0});
  engine::SpriteRenderer* a = LooseSprite("a", object.get());
  // A group sits between the loose sprites: it must not take an index.
  engine::SpriteRenderer* grouped = GroupSprite("group", object.get(), {2, 0, 0});
  engine::SpriteRenderer* b = LooseSprite("b", object.get());
  engine::SpriteRenderer* c = LooseSprite("c", b->gameObject());
  Live(object);

  EXPECT_EQ(so->iLastSortingOrder, 500);
  EXPECT_TRUE(so->bLastISOMode);
  EXPECT_EQ(a->sortingOrder(), 500);
  EXPECT_EQ(b->sortingOrder(), 501);
  // Parents come before children: c hangs under b and follows it, and the group between a and b
  // leaves no gap.
  EXPECT_EQ(c->sortingOrder(), 502);
  const auto& dependents = so->DependentList();
  ASSERT_EQ(dependents.size(), 3u);
  EXPECT_TRUE(std::find(dependents.begin(), dependents.end(), grouped) == dependents.end());
  // The group sorted its sprite from its own box centre (7, 0, 0).
  EXPECT_EQ(grouped->sortingOrder(), 700);
}

TEST_F(SortingOrderTest, NormalModeLeavesTheMarkerAndTheSceneOrders) {
  map->bUseIsometricSorting = false;
  engine::Ref<GameObject> object = Sorted({5, 0, 0});
  engine::SpriteRenderer* loose = LooseSprite("loose", object.get());
  loose->setSortingOrder(42);
  engine::SpriteRenderer* grouped = GroupSprite("group", object.get(), {1, 0, 0});
  grouped->setSortingOrder(43);
  Live(object);
  so->Update_SortingOrder(true);

  // The smallest int is the marker for an order not yet computed, which
  // IsCorrupted_LastSortingOrder tests for.
  EXPECT_EQ(so->iLastSortingOrder, -2147483648);
  EXPECT_TRUE(so->IsCorrupted_LastSortingOrder());
  EXPECT_FALSE(so->bLastISOMode);
  EXPECT_EQ(loose->sortingOrder(), 42);
  EXPECT_EQ(grouped->sortingOrder(), 43);
  EXPECT_EQ(so->CalcSortingOrder(true), 0);
}

TEST_F(SortingOrderTest, ExternAddCountsWithoutABasisOnly) {
  engine::Ref<GameObject> object = Sorted({1, 0, 0});
  object->AddComponent<engine::BoxCollider>();
  Live(object);
  so->set_iExternAdd(25);
  // Position x = 1 gives 100, plus the 25; both forms agree while there is no basis.
  EXPECT_EQ(so->CalcSortingOrder(true), 125);
  EXPECT_EQ(so->CalcSortingOrder(false), 125);

  // The basis sits at the bottom centre of the unit box, plus the ground offset twice.
  ISOBasis* basis = so->SetUp(nullptr);
  ASSERT_NE(basis, nullptr);
  EXPECT_EQ(so->GetISOBasis(), basis);
  // The box centre gives 100, its bottom half a unit lower takes 50, and two ground offsets add 50
  // each; the 25 is left out.
  EXPECT_EQ(so->iLastSortingOrder, 100 - 50 + 50 + 50);
  EXPECT_EQ(so->CalcSortingOrder(true), 150);
  // Passing false leaves the basis out of the sum, so the extra 25 counts again.
  EXPECT_EQ(so->CalcSortingOrder(false), 125);

  basis->bActivated = false;
  EXPECT_EQ(so->CalcSortingOrder(true), 125);
  basis->bActivated = true;
  so->Remove();
  // Remove re-sorts at once, without the basis: 100 + 25.
  EXPECT_EQ(so->iLastSortingOrder, 125);
}

TEST_F(SortingOrderTest, OnlyMovedObjectsAreResortedEachFrame) {
  engine::Ref<GameObject> movingRoot = Sorted({1, 0, 0});
  IsometricSortingOrder* moving = so;
  engine::SpriteRenderer* movingSprite = LooseSprite("m", movingRoot.get());
  engine::Ref<GameObject> stillRoot = Sorted({2, 0, 0});
  engine::SpriteRenderer* stillSprite = LooseSprite("s", stillRoot.get());
  Live(movingRoot);
  Live(stillRoot);
  // These passes run before the tampering, so that changes made by the setup are already used up.
  Frame();
  Frame();
  // Tampered orders show who was recomputed.
  stillSprite->setSortingOrder(-7);
  movingRoot->transform()->setPosition({3, 0, 0});
  Frame();

  EXPECT_EQ(moving->iLastSortingOrder, 300);
  EXPECT_EQ(movingSprite->sortingOrder(), 300);
  // The pass consumes the changed mark; left set, the object would count as moved in the next
  // frame too.
  EXPECT_FALSE(movingRoot->transform()->hasChanged());
  EXPECT_EQ(stillSprite->sortingOrder(), -7);

  // A parent that moves moves the child: the child's transform has changed too.
  engine::Ref<GameObject> holder = Detached("holder");
  engine::Ref<GameObject> inner = Sorted({0, 1, 0});
  inner->transform()->SetParent(holder->transform(), false);
  Live(holder);
  Frame();
  holder->transform()->setPosition({0, 0, -1});
  Frame();
  // so is the inner object, now at world (0, 1, -1): 100 for y and another 100 for z, which counts
  // negatively.
  EXPECT_EQ(so->iLastSortingOrder, 200);
}

TEST_F(SortingOrderTest, AGroupOnTheSameObjectDoesNotHideTheMove) {
  // The body group is created first, so it sees the move first and clears
  // the transform's changed mark before the sorting component looks.
  engine::Ref<GameObject> tile = Detached("tile", {1, 0, 0});
  tile->AddComponent<engine::BoxCollider>();
  tile->AddComponent<RegularCollider>();
  engine::Ref<GameObject> face = Detached("face", Vector3::zero(), tile.get());
  face->AddComponent<Iso2DObject>();
  engine::SpriteRenderer* faceSprite = face->AddComponent<engine::SpriteRenderer>();
  so = tile->AddComponent<IsometricSortingOrder>();
  engine::SpriteRenderer* loose = LooseSprite("shadow", tile.get());
  Live(tile);
  Frame();
  tile->transform()->setPosition({4, 0, 0});
  Frame();
  EXPECT_EQ(faceSprite->sortingOrder(), 400);
  EXPECT_EQ(loose->sortingOrder(), 400);
  // All three must read 400; a component that relied on the changed mark alone would have stayed
  // at 100.
  EXPECT_EQ(so->iLastSortingOrder, 400);
}

TEST_F(SortingOrderTest, ChildrenChangesRebuildTheCaches) {
  engine::Ref<GameObject> object = Sorted({5, 0, 0});
  LooseSprite("a", object.get());
  GameObject* live = Live(object);
  engine::Ref<GameObject> later = Detached("later");
  engine::SpriteRenderer* added = later->AddComponent<engine::SpriteRenderer>();
  // Adding a direct child reaches the component without a Frame before the checks.
  later->transform()->SetParent(live->transform(), false);

  EXPECT_EQ(so->DependentList().size(), 2u);
  EXPECT_EQ(added->sortingOrder(), 501);

  // A deeper change is not announced; Corrupt_Child asks for the rebuild.
  engine::SpriteRenderer* deep = LooseSprite("deep", later.get());
  Frame();
  // deep hangs below later, two levels under the object, so the cached list still has two entries.
  EXPECT_EQ(so->DependentList().size(), 2u);
  so->Corrupt_Child(true);
  // Not forced: the request made by Corrupt_Child has to be enough for the rebuild.
  so->Update_SortingOrder(false);
  EXPECT_EQ(so->DependentList().size(), 3u);
  EXPECT_EQ(deep->sortingOrder(), 502);
}

TEST_F(SortingOrderTest, ParticleSystemsAreSortedByTheirOwnPosition) {
  engine::Ref<GameObject> object = Sorted({1, 0, 0});
  // World x is 1 + 1 = 2, so the system sorts from 200, not from the object's 100.
  engine::Ref<GameObject> fx = Detached("fx", {1, 0, 0}, object.get());
  auto* particles = fx->AddComponent<engine::ParticleSystemRenderer>();
  so->iParticleSortingAdd = 3;
  Live(object);
  so->set_iExternAdd(10);
  so->Update_SortingOrder(true);
  EXPECT_EQ(particles->sortingOrder(), 200 + 3 + 10);

  // Not moved: frame passes keep whatever order it has; a forced pass re-sorts.
  particles->setSortingOrder(5);
  Frame();
  Frame();
  EXPECT_EQ(particles->sortingOrder(), 5);
  so->Update_SortingOrder(true);
  EXPECT_EQ(particles->sortingOrder(), 213);

  // Moved on its own while the object stands still.
  fx->transform()->setLocalPosition({2, 0, 0});
  Frame();
  // World x is now 1 + 2 = 3: 300 + 3 + 10.
  EXPECT_EQ(particles->sortingOrder(), 313);
}

TEST_F(SortingOrderTest, ResetGivesConsecutiveOrdersInAutoModeAndOneOrderInNormalMode) {
  engine::Ref<GameObject> object = Sorted({5, 0, 0});
  engine::SpriteRenderer* a = LooseSprite("a", object.get());
  engine::SpriteRenderer* b = LooseSprite("b", object.get());
  auto* particles = Detached("fx", Vector3::zero(), object.get())->AddComponent<engine::ParticleSystemRenderer>();
  Live(object);
  particles->setSortingOrder(9);

  // In auto mode this leaves the particle system's order alone; in normal mode below, a call with
  // the same flag resets it too.
  so->Reset_SortingOrder(40, false);
  EXPECT_EQ(so->iLastSortingOrder, 40);
  EXPECT_EQ(a->sortingOrder(), 40);
  EXPECT_EQ(b->sortingOrder(), 41);
  EXPECT_EQ(particles->sortingOrder(), 9);

  map->bUseIsometricSorting = false;
  so->Reset_SortingOrder(0, false);
  EXPECT_EQ(a->sortingOrder(), 0);
  EXPECT_EQ(b->sortingOrder(), 0);
  EXPECT_EQ(particles->sortingOrder(), 0);
}

// Writes its name into a shared log when told.
class Listener : public engine::Behaviour, public IUpdateSortingOrder {
  ENGINE_OBJECT(Listener, engine::Behaviour)

 public:
  // No frame hooks: the log fills only through the sorting component's callbacks, which keeps its
  // entries countable.
  std::uint32_t UsedHooks() const override { return engine::FrameHooks::None; }
  void UpdateSortingOrder() override { log->push_back(gameObject()->name()); }
  // Not owned; it has to be set before the first callback, which writes through it.
  std::vector<std::string>* log = nullptr;
};

// Takes the object's order as is.
class Follower : public engine::Behaviour, public IOverrideSortingOrder {
  ENGINE_OBJECT(Follower, engine::Behaviour)

 public:
  std::uint32_t UsedHooks() const override { return engine::FrameHooks::None; }
  int sortingOrder() const override { return order; }
  void setSortingOrder(int value) override { order = value; }
  int order = 0;
};

TEST_F(SortingOrderTest, CallbacksAreToldOncePerCallInRegistrationOrder) {
  std::vector<std::string> log;
  engine::Ref<GameObject> object = Sorted({1, 0, 0});
  GameObject* live = Live(object);
  auto listen = [&](const char* name) {
    Listener* l = GameObject::Create(name)->AddComponent<Listener>();
    l->log = &log;
    return l;
  };
  Listener* b = listen("b");
  Listener* a = listen("a");
  Listener* gone = listen("gone");
  so->AddUpdateCallBack(b);
  so->AddUpdateCallBack(a);
  so->AddUpdateCallBack(b);
  so->AddUpdateCallBack(gone);
  // Destroyed while still registered: the next round has to skip it.
  engine::Object::DestroyImmediate(gone->gameObject());

  so->Update_Transform_SortingOrder();
  // b was added twice but is told once, and keeps its first place ahead of a.
  EXPECT_EQ(log, (std::vector<std::string>{"b", "a"}));

  so->RemoveUpdateCallBack(b);
  so->RemoveUpdateCallBack(b);
  log.clear();
  live->transform()->setPosition({2, 0, 0});
  Frame();
  // The second frame sees no move, so a is told once in all.
  Frame();
  EXPECT_EQ(log, (std::vector<std::string>{"a"}));
}

TEST_F(SortingOrderTest, OverrideComponentsTakeTheObjectOrder) {
  engine::Ref<GameObject> object = Sorted({3, 0, 0});
  LooseSprite("a", object.get());
  // Sits on a child, so the override has to be found below the object, not just on it.
  Follower* follower = Detached("mask", Vector3::zero(), object.get())->AddComponent<Follower>();
  Live(object);
  EXPECT_EQ(follower->order, 300);
  so->Reset_SortingOrder(12, false);
  EXPECT_EQ(follower->order, 12);
}

TEST_F(SortingOrderTest, BoundsUniteTheRenderersOrFallBackToOneTile) {
  engine::Ref<GameObject> empty = Sorted({4, 0, 0});
  Live(empty);
  engine::Bounds fallback = so->GetBounds();
  EXPECT_EQ(fallback.center(), Vector3(4, 0, 0));
  // With no renderer below, the box is one grid tile around the object, here of the default size
  // one.
  EXPECT_EQ(fallback.size(), Vector3::one());

  map->gameObject()->GetComponent<Grid>()->_TileSize = Vector3(2, 3, 2);
  // The fallback follows the grid's current tile size, so a changed value shows at the next call.
  EXPECT_EQ(so->GetBounds().size(), Vector3(2, 3, 2));
}

}  // namespace
}  // namespace Velmora::Isometric::test
