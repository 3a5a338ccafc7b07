/*
 * Checks how an ISOBasis finds the point an object is sorted by, and how it shifts sprites in
 * depth for the ground offset. The first tests build an object, release it with Live and compare
 * its bounds, basis point, inherited offset and resulting order. GroundShiftTest adds a small
 * sprite tree and records its positions before any shift, so that later positions can be checked
 * against the start. It follows the shift calls through two lists: the selected transforms and the
 * shifts already applied.
 */
#include "host/isometric/sorting/ISOBasis.h"

#include <vector>

#include "tests/host/isometric/sorting/SortingFixture.h"

namespace Velmora::Isometric::test {
namespace {

class ISOBasisTest : public SortingTest {
 protected:
  // A sorted object with a solid box and a basis.
  ISOBasis* Standing(const std::string& name, const Vector3& local, const Vector3& size, GameObject* parent = nullptr) {
    engine::Ref<GameObject> object = Detached(name, local, parent);
    object->AddComponent<engine::BoxCollider>()->setSize(size);
    object->AddComponent<IsometricSortingOrder>();
    ISOBasis* basis = object->AddComponent<ISOBasis>();
    // A nested object is left detached: it goes live with its parent, which the caller releases
    // once the tree is complete.
    if (parent == nullptr) Live(object);
    return basis;
  }
};

void ExpectNear(const Vector3& a, const Vector3& b) {
  EXPECT_NEAR(a.x, b.x, 1e-5f);
  EXPECT_NEAR(a.y, b.y, 1e-5f);
  EXPECT_NEAR(a.z, b.z, 1e-5f);
}

TEST_F(ISOBasisTest, StandingTopLevelBasisCountsTheGroundOffsetTwice) {
  ISOBasis* basis = Standing("standing", {0, 1, 0}, {1, 2, 1});
  ExpectNear(basis->GetBounds().center(), {0, 1, 0});
  // The box is 2 high around y = 1, so its bottom is at y = 0; the ground offset of 0.5 lifts the
  // point to 0.5.
  ExpectNear(basis->getSortingOrderBasis(), {0, 0.5f, 0});
  ExpectNear(basis->GetOffsetViaParentRC(), {0, 0.5f, 0});
  // The offset enters a second time through GetOffsetViaParentRC: 0.5 + 0.5 = 1 unit of y, or 100.
  EXPECT_EQ(basis->CalcSortingOrder(), 100);

  auto* so = basis->GetComponent<IsometricSortingOrder>();
  so->SetUp(basis);
  EXPECT_EQ(so->iLastSortingOrder, 100);
  EXPECT_TRUE(so->IsOnGroundObject());

  // Clearing the flag takes away both halves and leaves the bare bottom centre at the origin.
  basis->isOnGroundObject = false;
  ExpectNear(basis->getSortingOrderBasis(), {0, 0, 0});
  EXPECT_EQ(basis->CalcSortingOrder(), 0);
  EXPECT_FALSE(so->IsOnGroundObject());
}

TEST_F(ISOBasisTest, NestedBasisInheritsItsParentsOffsetInsteadOfTheGroundOffset) {
  engine::Ref<GameObject> parent = Detached("parent", {0, 1, 0});
  parent->AddComponent<engine::BoxCollider>()->setSize({1, 2, 1});
  parent->AddComponent<IsometricSortingOrder>();
  parent->AddComponent<ISOBasis>();
  ISOBasis* child = Standing("child", {2, 0, 0}, {1, 2, 1}, parent.get());
  Live(parent);

  EXPECT_EQ(child->Parent(), parent->GetComponent<ISOBasis>());
  // Own point (2, 0, 0); the parent's point lies 0.5 below its centre and
  // its own ground offset lifts it back.
  ExpectNear(child->getSortingOrderBasis(), {2, 0, 0});
  ExpectNear(child->GetOffsetViaParentRC(), {0, 0, 0});
  // World centre (2, 1, 0), bottom (2, 0, 0), no offset left over: 2 * 100.
  EXPECT_EQ(child->CalcSortingOrder(), 200);
}

TEST_F(ISOBasisTest, BoundsComeFromTheGroupTheSolidCollidersOrTheTargets) {
  // No target: a zero box at the object.
  engine::Ref<GameObject> lone = Detached("lone", {1, 2, 3});
  ISOBasis* alone = lone->AddComponent<ISOBasis>();
  Live(lone);
  EXPECT_EQ(alone->GetBounds().center(), Vector3(1, 2, 3));
  EXPECT_EQ(alone->GetBounds().size(), Vector3::zero());

  // A collider group: its box, even while the collider is disabled.
  engine::Ref<GameObject> prop = Detached("prop", {3, 0, 0});
  auto* box = prop->AddComponent<engine::BoxCollider>();
  box->setSize({1, 2, 1});
  box->setEnabled(false);
  prop->AddComponent<RegularCollider>();
  ISOBasis* grouped = prop->AddComponent<ISOBasis>();
  grouped->isOnGroundObject = false;
  Live(prop);
  EXPECT_EQ(grouped->GetCollider(), box);
  ExpectNear(grouped->GetBounds().size(), {1, 2, 1});
  // The centre is at y = 0, so the bottom of the 2 high box is at -1 and costs 100. The ground
  // offset adds nothing, as the flag is off.
  EXPECT_EQ(grouped->CalcSortingOrder(), 300 - 100);

  // Solid colliders only: the trigger box does not widen the bounds.
  engine::Ref<GameObject> mixed = Detached("mixed", {0, 0, 0});
  mixed->AddComponent<engine::BoxCollider>()->setSize({2, 2, 2});
  auto* trigger = mixed->AddComponent<engine::BoxCollider>();
  trigger->setSize({8, 8, 8});
  // The trigger surrounds the solid box, so counting it would give a size of 8 rather than 2.
  trigger->setIsTrigger(true);
  mixed->AddComponent<IsometricSortingOrder>();
  ISOBasis* solid = mixed->AddComponent<ISOBasis>();
  Live(mixed);
  ExpectNear(solid->GetBounds().size(), {2, 2, 2});

  // No collider: the targets' bounds (here the renderers below).
  engine::Ref<GameObject> drawn = Detached("drawn", {1, 0, 0});
  drawn->AddComponent<IsometricSortingOrder>();
  LooseSprite("sprite", drawn.get(), {0, 2, 0});
  ISOBasis* fromTargets = drawn->AddComponent<ISOBasis>();
  Live(drawn);
  ExpectNear(fromTargets->GetBounds().center(), {1, 2, 0});
  // x and y of the centre give 100 + 200, and the ground offset of 0.5 adds 50 in the point and 50
  // again in the parent offset.
  EXPECT_EQ(fromTargets->CalcSortingOrder(), 100 + 200 + 50 + 50);
}

class GroundShiftTest : public ISOBasisTest {
 protected:
  // root (box) -> body (box) -> face (sprite); root -> deco (sprite) -> decoChild (sprite)
  void SetUp() override {
    ISOBasisTest::SetUp();
    engine::Ref<GameObject> r = Detached("root", {1, 0, 1});
    r->AddComponent<engine::BoxCollider>();
    engine::Ref<GameObject> body = Detached("body", Vector3::zero(), r.get());
    body->AddComponent<engine::BoxCollider>();
    face = Sprite("face", body.get());
    deco = Sprite("deco", r.get());
    decoChild = Sprite("decoChild", deco);
    basis = r->AddComponent<ISOBasis>();
    root = Live(r);
    // Taken after going live and before any setup call, these are the unshifted positions.
    facePos = face->transform()->position();
    decoPos = deco->transform()->position();
    childPos = decoChild->transform()->position();
  }
  // Adds no collider, which is what makes such an object a candidate for the shift. The parent's
  // tree holds it, so the raw pointer outlives the local Ref.
  static GameObject* Sprite(const std::string& name, GameObject* parent) {
    engine::Ref<GameObject> o = Detached(name, {0, 0.5f, 0}, parent);
    o->AddComponent<Iso2DObject>();
    o->AddComponent<engine::SpriteRenderer>();
    return o.get();
  }
  static bool Marked(GameObject* o) { return o->GetComponent<Iso2DObject>()->bGroundOffsetMark; }
  // Where a transform lands after a shift by f.
  static Vector3 Shifted(const Vector3& p, float f) { return p - IsoMap::vDepthFudge(f); }

  GameObject* root = nullptr;
  GameObject* face = nullptr;
  GameObject* deco = nullptr;
  GameObject* decoChild = nullptr;
  ISOBasis* basis = nullptr;
  Vector3 facePos, decoPos, childPos;
};

TEST_F(GroundShiftTest, SetupShiftsTheTopmostColliderlessTransformsOnce) {
  basis->AutoSetup_DepthTransforms();
  // face has a collider above it but none itself, and deco has none either; decoChild is left out
  // because deco already carries it along.
  ASSERT_EQ(basis->transforms.size(), 2u);
  EXPECT_EQ(basis->transforms[0].get(), face->transform());
  EXPECT_EQ(basis->transforms[1].get(), deco->transform());
  ExpectNear(face->transform()->position(), Shifted(facePos, 0.5f));
  ExpectNear(deco->transform()->position(), Shifted(decoPos, 0.5f));
  // The child moves with its parent only.
  ExpectNear(decoChild->transform()->position(), Shifted(childPos, 0.5f));
  EXPECT_TRUE(Marked(face) && Marked(deco) && Marked(decoChild));
  // Towards the viewer: the default view direction points into the scene.
  EXPECT_GT(face->transform()->position().y, facePos.y);

  // A second setup must not add to the first, or deco would end up shifted by 1.0.
  basis->AutoSetup_DepthTransforms();
  ExpectNear(deco->transform()->position(), Shifted(decoPos, 0.5f));

  // The new amount replaces the old: the result lies 1.0 from the start, not 1.5.
  map->fOnGroundOffset = 1.0f;
  basis->UpdateDepth_Transforms();
  ExpectNear(deco->transform()->position(), Shifted(decoPos, 1.0f));
  ASSERT_EQ(basis->_depthedTrasforms.size(), 2u);
  EXPECT_FLOAT_EQ(basis->_depthedTrasforms[1]->_f, 1.0f);

  // Clearing undoes the shift as well as the bookkeeping, and also unmarks decoChild, which was
  // not in the list itself.
  basis->Clear_DepthTransforms();
  ExpectNear(face->transform()->position(), facePos);
  ExpectNear(deco->transform()->position(), decoPos);
  EXPECT_FALSE(Marked(face) || Marked(deco) || Marked(decoChild));
  EXPECT_TRUE(basis->_depthedTrasforms.empty());
  EXPECT_TRUE(basis->transforms.empty());
}

TEST_F(GroundShiftTest, TransformsDroppedFromTheSelectionAreShiftedBack) {
  basis->AutoSetup_DepthTransforms();
  // Entry 1 is deco. Its shift is still on record, which is how the check knows what to take back.
  basis->transforms.erase(basis->transforms.begin() + 1);
  basis->CheckDepth_Transform();
  ExpectNear(deco->transform()->position(), decoPos);
  ExpectNear(face->transform()->position(), Shifted(facePos, 0.5f));
  ASSERT_EQ(basis->_depthedTrasforms.size(), 1u);

  // The last recorded shift now belongs to a destroyed object; reverting still has to empty the
  // list.
  engine::Object::DestroyImmediate(face);
  basis->RevertDepth_Transforms(false);
  EXPECT_TRUE(basis->_depthedTrasforms.empty());
}

TEST_F(GroundShiftTest, MarkedSpritesAreTakenAsAlreadyShiftedByTheGlobalOffset) {
  // A stored map: the sprites were shifted and marked when it was authored.
  for (GameObject* o : {face, deco, decoChild}) o->GetComponent<Iso2DObject>()->bGroundOffsetMark = true;
  map->bUseGroundObjectOffset = true;
  basis->AutoSetup_DepthTransforms();
  // No movement: another 0.5 would shift sprites twice that were stored in their shifted place.
  ExpectNear(face->transform()->position(), facePos);
  ExpectNear(deco->transform()->position(), decoPos);
  ASSERT_EQ(basis->_depthedTrasforms.size(), 2u);
  // The amount is recorded all the same, so a later change or revert has the 0.5 to work from.
  EXPECT_FLOAT_EQ(basis->_depthedTrasforms[0]->_f, 0.5f);
}

TEST_F(GroundShiftTest, NothingMovesWithoutAMap) {
  // Without a map there is no offset to apply, and nothing may be recorded that a revert would
  // later take back. The fixture's map pointer must not be used after this.
  engine::Object::DestroyImmediate(map->gameObject());
  basis->AutoSetup_DepthTransforms();
  ExpectNear(deco->transform()->position(), decoPos);
  EXPECT_TRUE(basis->_depthedTrasforms.empty());
}

}  // namespace
}  // namespace Velmora::Isometric::test
