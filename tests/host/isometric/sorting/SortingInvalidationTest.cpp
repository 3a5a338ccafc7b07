// Sorting components and collider groups re-sort from transform notices
// rather than by polling: these cases change poses in every way that must
// reach them, and check that nothing else is re-sorted.
#include <functional>
#include <string>

#include "host/isometric/sorting/IsometricSortingOrderUtility.h"
#include "tests/host/isometric/sorting/SortingFixture.h"

namespace Velmora::Isometric::test {
namespace {

// The expected order is computed afresh from the world position, so the checks need no literal
// orders and read nothing a component has cached.
int OrderAt(const engine::Transform* t) { return IsometricSortingOrderUtility::IsometricSortingOrder(t->position()); }

// Members are public because the case lambdas reach them through a SortingInvalidationTest&, where
// protected access to the fields would not compile. The pointers own nothing and are set again by
// each Build.
class SortingInvalidationTest : public SortingTest {
 public:
  // holder -> tile (sorting component, a loose shadow, a prop group one up);
  // `other` stands apart. Everything is sorted once.
  void Build() {
    engine::Ref<GameObject> holderObject = Detached("holder");
    engine::Ref<GameObject> tileObject = Detached("tile", {1, 0, 0}, holderObject.get());
    so = tileObject->AddComponent<IsometricSortingOrder>();
    shadow = LooseSprite("shadow", tileObject.get());
    propSprite = GroupSprite("prop", tileObject.get(), {0, 1, 0});
    engine::Ref<GameObject> otherObject = Detached("other", {0, 0, 5});
    // Live comes only after the tree is complete, so the components are first enabled with shadow
    // and prop already in place. The tile then stands at (1, 0, 0) and the prop at (1, 1, 0).
    holder = Live(holderObject)->transform();
    other = Live(otherObject)->transform();
    tile = tileObject->transform();
    prop = propSprite->transform()->parent();
    group = prop->GetComponent<RegularCollider>();
    Frame();
  }
  // The loose shadow takes the tile's order, while the prop's sprite takes that of its group's own
  // position, so the two can be told apart.
  void ExpectSortedWhereTheyStand(const std::string& what) const {
    EXPECT_EQ(so->iLastSortingOrder, OrderAt(tile)) << what;
    EXPECT_EQ(shadow->sortingOrder(), OrderAt(tile)) << what;
    EXPECT_EQ(propSprite->sortingOrder(), OrderAt(prop)) << what;
  }
  // Writes a marker straight to the renderers without touching a transform. A later re-sort
  // overwrites it, so a surviving -7 means that sprite was left alone.
  void Tamper() const {
    shadow->setSortingOrder(-7);
    propSprite->setSortingOrder(-7);
  }

  engine::Transform* holder = nullptr;
  engine::Transform* other = nullptr;
  engine::Transform* tile = nullptr;
  engine::Transform* prop = nullptr;
  IsometricSortingOrder* so = nullptr;
  RegularCollider* group = nullptr;
  engine::SpriteRenderer* shadow = nullptr;
  engine::SpriteRenderer* propSprite = nullptr;
};

TEST_F(SortingInvalidationTest, OrdersFollowEveryKindOfChangeByTheNextFrame) {
  struct Case {
    std::string what;
    std::function<void(SortingInvalidationTest&)> change;
  };
  // Re-parenting passes false, which keeps the local pose, so the world position jumps: under
  // `other` the tile goes from (1, 0, 0) to (1, 0, 5).
  const Case cases[] = {
      {"ancestor moved", [](auto& t) { t.holder->setPosition({0, 0, -2}); }},
      {"re-parented", [](auto& t) { t.tile->SetParent(t.other, false); }},
      {"prop re-parented to another object", [](auto& t) { t.prop->SetParent(t.other, false); }},
      {"moved while the sorting component was off",
       [](auto& t) {
         t.so->setEnabled(false);
         t.holder->setPosition({3, 0, 0});
         t.so->setEnabled(true);
       }},
      {"moved while the group was off",
       [](auto& t) {
         t.group->setEnabled(false);
         t.prop->setLocalPosition({0, 2, 0});
         t.group->setEnabled(true);
       }},
      {"moved while inactive",
       [](auto& t) {
         t.tile->gameObject()->SetActive(false);
         t.holder->setPosition({0, 1, 0});
         t.tile->gameObject()->SetActive(true);
       }},
      {"moved again after a frame",
       [](auto& t) {
         t.holder->setPosition({2, 0, 0});
         // The frame between the moves uses up the first notice, so the second move has to raise a
         // new one.
         t.Frame();
         t.holder->setPosition({4, 0, 0});
       }},
      {"changed marks cleared by someone else",
       [](auto& t) {
         t.holder->setPosition({0, 0, 3});
         // Clearing the marks before the frame shows that the re-sort does not depend on
         // hasChanged.
         for (engine::Transform* each : {t.holder, t.tile, t.prop}) each->setHasChanged(false);
       }},
  };
  for (const Case& c : cases) {
    SetUp();  // a fresh world per case
    // Repoints every member, since those of the previous case refer to its old world.
    Build();
    // Every change moves the objects it reaches to a place of another order.
    c.change(*this);
    Frame();
    ExpectSortedWhereTheyStand(c.what);
  }
}

TEST_F(SortingInvalidationTest, FramesWithoutMovesReSortNothingAndAPropMovesAlone) {
  Build();
  Tamper();
  Frame();
  Frame();
  EXPECT_EQ(shadow->sortingOrder(), -7);
  EXPECT_EQ(propSprite->sortingOrder(), -7);

  // Only the prop moves, to (1, 1, 2); the tile stays put, so the shadow must keep its marker.
  prop->setLocalPosition({0, 1, 2});
  Frame();
  EXPECT_EQ(propSprite->sortingOrder(), OrderAt(prop));
  EXPECT_EQ(shadow->sortingOrder(), -7);
  EXPECT_FALSE(prop->hasChanged());
}

TEST_F(SortingInvalidationTest, ComponentsDestroyedWhileWaitingAreDropped) {
  Build();
  engine::SpriteRenderer* otherSprite = GroupSprite("lone", other->gameObject(), {0, 0, 0});
  Frame();
  Tamper();
  holder->setPosition({0, 0, -4});
  other->setPosition({0, 0, 9});
  // Both moves are still waiting for a frame here. From now on so, prop, group and propSprite
  // dangle and must not be read.
  engine::Object::DestroyImmediate(so);
  engine::Object::DestroyImmediate(prop->gameObject());
  Frame();
  Frame();
  EXPECT_EQ(shadow->sortingOrder(), -7);  // its sorting component is gone
  // The surviving group, now at (0, 0, 9), must still be sorted although others waiting with it
  // were destroyed.
  EXPECT_EQ(otherSprite->sortingOrder(), OrderAt(otherSprite->transform()->parent()));
}

}  // namespace
}  // namespace Velmora::Isometric::test
