/*
 * Checks the transform hierarchy: change flags, world values derived from ancestors, reparenting,
 * sibling order, notices to components and scene membership. Tests build small trees with Make or
 * GameObject::Create, change one transform and then read the others, since an edit high in the
 * tree must show in the transforms below it. Rotations are multiples of 90 degrees about y, so the
 * expected positions can be worked out by hand: +z turns into +x, and +x into -z.
 */
#include <gmock/gmock.h>

#include "tests/engine/core/CoreTest.h"

namespace engine::test {
namespace {

using ::testing::ElementsAre;

// Compares each component with a tolerance, because rotations leave small rounding errors. The
// label tells apart the many calls within one test.
void ExpectNear(const Vector3& actual, const Vector3& expected, const char* what) {
  EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
  EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
  EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}

class TransformTest : public CoreTest {
 protected:
  // Without a parent the object stays a root of the active scene. Passing false to SetParent keeps
  // the local values as they are, so a child's local pose does not depend on where its parent
  // stands at that moment.
  Transform* Make(const char* name, Transform* parent = nullptr) {
    Transform* t = GameObject::Create(name)->transform();
    if (parent != nullptr) t->SetParent(parent, false);
    return t;
  }
  // Recorder components get a pointer to this journal, so notices from several objects end up in
  // one list, in the order they were raised.
  Journal journal;
};

TEST_F(TransformTest, HasChangedReachesDescendantsAndIsClearedPerTransform) {
  Transform* root = Make("root");
  Transform* child = Make("child", root);
  Transform* grandchild = Make("grandchild", child);
  // Building the tree sets flags too, so they are cleared before the change under test.
  for (Transform* t : {root, child, grandchild}) t->setHasChanged(false);

  root->setLocalPosition(Vector3(1, 0, 0));
  EXPECT_TRUE(root->hasChanged());
  EXPECT_TRUE(child->hasChanged());
  EXPECT_TRUE(grandchild->hasChanged());

  // Clearing is local: neither the parent nor the child of this transform loses its own flag.
  child->setHasChanged(false);
  EXPECT_FALSE(child->hasChanged());
  EXPECT_TRUE(root->hasChanged());
  EXPECT_TRUE(grandchild->hasChanged());

  root->setHasChanged(false);
  grandchild->setHasChanged(false);
  // A change travels down only, so the root stays unflagged.
  child->setLocalScale(Vector3(2, 2, 2));
  EXPECT_FALSE(root->hasChanged());
  EXPECT_TRUE(child->hasChanged());
  EXPECT_TRUE(grandchild->hasChanged());

  // Moving the root again after the child read its flag flags it again.
  child->setHasChanged(false);
  grandchild->setHasChanged(false);
  root->setLocalPosition(Vector3(2, 0, 0));
  EXPECT_TRUE(grandchild->hasChanged());
}

TEST_F(TransformTest, ReparentingFlagsTheMovedSubtree) {
  Transform* a = Make("a");
  Transform* b = Make("b");
  Transform* child = Make("child", a);
  Transform* grandchild = Make("grandchild", child);
  for (Transform* t : {a, b, child, grandchild}) t->setHasChanged(false);
  // The old and new parents stay unflagged, because gaining or losing a child does not change
  // their own pose.
  child->SetParent(b);
  EXPECT_TRUE(child->hasChanged());
  EXPECT_TRUE(grandchild->hasChanged());
  EXPECT_FALSE(a->hasChanged());
  EXPECT_FALSE(b->hasChanged());
}

// World values are read, then an ancestor is changed, then they are read again. The first reads
// matter: without them there would be no cached values that could go stale.
TEST_F(TransformTest, WorldValuesFollowAncestorsThroughTheCache) {
  Transform* root = Make("root");
  Transform* middle = Make("middle", root);
  Transform* leaf = Make("leaf", middle);
  root->setLocalPosition(Vector3(10, 0, 0));
  root->setLocalRotation(Quaternion::Euler(0, 90, 0));
  middle->setLocalPosition(Vector3(0, 0, 1));
  middle->setLocalScale(Vector3(2, 2, 2));
  leaf->setLocalPosition(Vector3(0, 0, 1));

  // Rotating 90 degrees about y turns +z into +x.
  ExpectNear(middle->position(), Vector3(11, 0, 0), "middle");
  // The leaf's local z of 1 is doubled by the middle's scale and turned into +x, so it lies 2
  // beyond the middle: 11 + 2 = 13.
  ExpectNear(leaf->position(), Vector3(13, 0, 0), "leaf");
  ExpectNear(leaf->lossyScale(), Vector3(2, 2, 2), "leaf scale");
  ExpectNear(leaf->forward(), Vector3(1, 0, 0), "leaf forward");

  root->setLocalPosition(Vector3(0, 5, 0));  // read through the cache after a change above
  ExpectNear(leaf->position(), Vector3(3, 5, 0), "leaf after root moved");
  // The -90 degrees cancel the root's 90, so the leaf's offset of 2 now points along world +z from
  // the middle at (1,5,0), giving (1,5,2).
  middle->setLocalRotation(Quaternion::Euler(0, -90, 0));
  ExpectNear(leaf->position(), Vector3(1, 5, 2), "leaf after middle turned");
  ExpectNear(leaf->InverseTransformPoint(leaf->TransformPoint(Vector3(1, 2, 3))), Vector3(1, 2, 3), "round trip");
  // TransformVector applies rotation and scale, TransformDirection rotation only. The leaf's world
  // rotation is now identity, so the scale of 2 is the sole difference between the two results.
  ExpectNear(leaf->TransformVector(Vector3(1, 0, 0)), Vector3(2, 0, 0), "vector scaled");
  ExpectNear(leaf->TransformDirection(Vector3(1, 0, 0)), Vector3(1, 0, 0), "direction unscaled");
}

TEST_F(TransformTest, ReparentKeepsWorldPoseOrLocalValuesOnRequest) {
  struct Case {
    bool worldPositionStays;
    Vector3 expectedLocal;
    Vector3 expectedWorld;
  };
  // Parent at (10,0,0), turned 90 degrees about y, scaled 2; child at (10,0,4).
  const Case cases[] = {
      {true, Vector3(-2, 0, 0), Vector3(10, 0, 4)},
      {false, Vector3(10, 0, 4), Vector3(18, 0, -20)},
  };
  for (const Case& c : cases) {
    Runtime::Shutdown();
    Transform* parent = Make("parent");
    parent->setLocalPosition(Vector3(10, 0, 0));
    parent->setLocalRotation(Quaternion::Euler(0, 90, 0));
    parent->setLocalScale(Vector3(2, 2, 2));
    Transform* child = Make("child");
    child->setLocalPosition(Vector3(10, 0, 4));
    child->SetParent(parent, c.worldPositionStays);
    ExpectNear(child->localPosition(), c.expectedLocal, c.worldPositionStays ? "stays: local" : "keeps: local");
    ExpectNear(child->position(), c.expectedWorld, c.worldPositionStays ? "stays: world" : "keeps: world");
    // The parent's matrix must be the left factor: a local point goes through the child's own TRS
    // first and then through the parent.
    const Matrix4x4 expected = parent->localToWorldMatrix() *
                               Matrix4x4::TRS(child->localPosition(), child->localRotation(), child->localScale());
    EXPECT_EQ(child->localToWorldMatrix(), expected);
    // Keeping the world pose also keeps the world scale of 1, so the local scale has to shrink to
    // one half. Otherwise the child takes on the parent's scale of 2.
    ExpectNear(child->lossyScale(), c.worldPositionStays ? Vector3(1, 1, 1) : Vector3(2, 2, 2), "scale");
  }
}

TEST_F(TransformTest, CyclesAreRefused) {
  Transform* a = Make("a");
  Transform* b = Make("b", a);
  Transform* c = Make("c", b);
  Debug::Capture capture;
  // c lies below a, so this would close a loop; a transform as its own parent is the shortest
  // loop. Both calls return false, change nothing and log one warning each.
  EXPECT_FALSE(a->SetParent(c));
  EXPECT_FALSE(a->SetParent(a));
  EXPECT_EQ(a->parent(), nullptr);
  EXPECT_EQ(capture.Count(LogType::Warning), 2);
  EXPECT_TRUE(c->IsChildOf(a));
  // IsChildOf counts a transform as a child of itself.
  EXPECT_TRUE(a->IsChildOf(a));
  EXPECT_FALSE(a->IsChildOf(c));
  EXPECT_EQ(c->root(), a);
}

TEST_F(TransformTest, SiblingOrderCanBeRearranged) {
  Transform* parent = Make("parent");
  Transform* a = Make("a", parent);
  Transform* b = Make("b", parent);
  Transform* c = Make("c", parent);
  auto order = [parent] {
    std::vector<std::string> names;
    for (int i = 0; i < parent->childCount(); ++i) names.push_back(parent->GetChild(i)->gameObject()->name());
    return names;
  };
  c->SetAsFirstSibling();
  EXPECT_THAT(order(), ElementsAre("c", "a", "b"));
  // The index is the final place after the move: c leaves [c, a, b] and goes in at 1 of [a, b],
  // giving [a, c, b].
  c->SetSiblingIndex(1);
  EXPECT_THAT(order(), ElementsAre("a", "c", "b"));
  a->SetAsLastSibling();
  EXPECT_THAT(order(), ElementsAre("c", "b", "a"));
  EXPECT_EQ(b->GetSiblingIndex(), 1);

  // Roots keep an order in their scene too.
  Transform* other = Make("other");
  other->SetAsFirstSibling();
  EXPECT_EQ(other->GetSiblingIndex(), 0);
  // Moving the other root to the front pushes this one from 0 to 1.
  EXPECT_EQ(parent->GetSiblingIndex(), 1);
}

TEST_F(TransformTest, ParentingRaisesParentAndChildrenNotices) {
  GameObject* oldParent = GameObject::Create("old");
  GameObject* newParent = GameObject::Create("new");
  GameObject* child = GameObject::Create("child");
  Ref<GameObject> grandchild = GameObject::CreateDetached("grandchild");
  grandchild->transform()->SetParent(child->transform());
  child->transform()->SetParent(oldParent->transform());
  oldParent->AddComponent<Recorder>(&journal, "old");
  newParent->AddComponent<Recorder>(&journal, "new");
  child->AddComponent<Recorder>(&journal, "child");
  grandchild->AddComponent<Recorder>(&journal, "grand");
  // Drops whatever the setup recorded, so that only the notices of the next SetParent are
  // compared.
  journal.Clear();

  // The moved object hears first, then its descendants, then the old parent and last the new one.
  // Moving the child to another parent notifies the grandchild too, although its direct parent
  // stays the same.
  child->transform()->SetParent(newParent->transform());
  EXPECT_THAT(journal.Take(), ElementsAre("child.ParentChanged", "grand.ParentChanged", "old.ChildrenChanged",
                                          "new.ChildrenChanged"));
}

TEST_F(TransformTest, DetachChildrenKeepsWorldPosesAsRoots) {
  Transform* parent = Make("parent");
  parent->setLocalPosition(Vector3(5, 0, 0));
  Transform* a = Make("a", parent);
  a->setLocalPosition(Vector3(1, 0, 0));
  Make("b", parent);
  parent->DetachChildren();
  EXPECT_EQ(parent->childCount(), 0);
  EXPECT_EQ(a->parent(), nullptr);
  ExpectNear(a->position(), Vector3(6, 0, 0), "a");
  // The former parent and both of its children are now roots.
  EXPECT_EQ(SceneManager::GetActiveScene().rootCount(), 3);
}

TEST_F(TransformTest, ParentingAcrossScenesMovesTheObject) {
  Scene other = SceneManager::CreateScene("other");
  GameObject* parent = GameObject::Create("parent", other);
  GameObject* child = GameObject::Create("child");
  Ref<GameObject> grandchild = GameObject::CreateDetached("grandchild");
  grandchild->transform()->SetParent(child->transform());
  // The child takes on its new parent's scene and brings the grandchild along. It was the only
  // root of the active scene, which is therefore left empty.
  child->transform()->SetParent(parent->transform());
  EXPECT_EQ(child->scene(), other);
  EXPECT_EQ(grandchild->scene(), other);
  EXPECT_EQ(SceneManager::GetActiveScene().rootCount(), 0);
  // Unparenting makes the child a root of the scene it is in now; it does not go back to the
  // active scene.
  child->transform()->SetParent(nullptr);
  EXPECT_EQ(child->scene(), other);
  EXPECT_EQ(other.rootCount(), 2);
}

TEST_F(TransformTest, MovesAndTurns) {
  Transform* t = Make("t");
  t->setRotation(Quaternion::Euler(0, 90, 0));
  t->Translate(Vector3(0, 0, 1));  // local forward is world +x
  ExpectNear(t->position(), Vector3(1, 0, 0), "translate self");
  t->Translate(Vector3(0, 0, 1), Space::World);
  ExpectNear(t->position(), Vector3(1, 0, 1), "translate world");
  t->LookAt(Vector3(1, 0, 5));
  ExpectNear(t->forward(), Vector3(0, 0, 1), "look at");
  t->Rotate(Vector3(0, 1, 0), 90.0f, Space::World);
  ExpectNear(t->forward(), Vector3(1, 0, 0), "rotate");
  // Half a turn about the world origin takes the position from (1,0,1) to (-1,0,-1).
  t->RotateAround(Vector3(0, 0, 0), Vector3(0, 1, 0), 180.0f);
  ExpectNear(t->position(), Vector3(-1, 0, -1), "rotate around");
}

}  // namespace
}  // namespace engine::test
