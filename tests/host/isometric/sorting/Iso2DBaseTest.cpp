/*
 * Checks how Iso2DBase hands sorting orders down a chain of sprites. Update_SortingOrder numbers a
 * sprite and its children from a start value and returns the value for the next sprite, which
 * Chain passes from a to b. The map's mode decides whether the numbers count up.
 */
#include "host/isometric/sorting/Iso2DBase.h"

#include "tests/host/isometric/sorting/SortingFixture.h"

namespace Velmora::Isometric::test {
namespace {

class Iso2DBaseTest : public SortingTest {
 protected:
  // holder -> a (-> a1), b: the chain of a collider group's sprites.
  void SetUp() override {
    SortingTest::SetUp();
    engine::Ref<GameObject> holder = Detached("holder");
    a = Sprite("a", holder.get());
    a1 = Sprite("a1", a->gameObject());
    b = Sprite("b", holder.get());
    Live(holder);
  }
  static Iso2DBase* Sprite(const std::string& name, GameObject* parent) {
    engine::Ref<GameObject> o = Detached(name, Vector3::zero(), parent);
    o->AddComponent<engine::SpriteRenderer>();
    return o->AddComponent<Iso2DObject>();
  }
  int Chain(int start) {
    const int afterA = a->Update_SortingOrder(start, false);
    return b->Update_SortingOrder(afterA, false);
  }
  static int Order(Iso2DBase* s) { return s->sprr()->sortingOrder(); }

  Iso2DBase* a = nullptr;
  Iso2DBase* a1 = nullptr;
  Iso2DBase* b = nullptr;
};

TEST_F(Iso2DBaseTest, ParentsBeforeChildrenInAutoMode) {
  // Three sprites from 700 use 700 to 702, so 703 is the next free order.
  EXPECT_EQ(Chain(700), 703);
  EXPECT_EQ(Order(a), 700);
  EXPECT_EQ(Order(a1), 701);
  EXPECT_EQ(Order(b), 702);
  ASSERT_EQ(a->ChildIso2Ds().size(), 1u);
  EXPECT_EQ(a->ChildIso2Ds()[0].get(), a1);
}

TEST_F(Iso2DBaseTest, NormalModeGivesTheWholeChainOneOrder) {
  map->bUseIsometricSorting = false;
  // Nothing is counted up here, so the start value comes back unchanged.
  EXPECT_EQ(Chain(5), 5);
  EXPECT_EQ(Order(a), 5);
  EXPECT_EQ(Order(a1), 5);
  EXPECT_EQ(Order(b), 5);
}

TEST_F(Iso2DBaseTest, DestroyedChildrenAreSkipped) {
  // Fills the child list first, so that it still holds a1 when a1 is destroyed.
  a->ChildIso2Ds();
  engine::Object::DestroyImmediate(a1->gameObject());
  EXPECT_EQ(a->Update_SortingOrder(10, false), 11);
  EXPECT_EQ(Order(a), 10);
}

}  // namespace
}  // namespace Velmora::Isometric::test
