/*
 * Checks how game objects, components and scenes work together: attaching components, searching by
 * type, name, path and tag, layer names, and when hooks first run. Tests build small trees, either
 * live through Create or detached through CreateDetached and held by a Ref, then compare the
 * pointers that searches return. Logged refusals are read from a Debug::Capture opened before the
 * refused call, and hook order from Recorder components writing into the fixture's journal.
 */
#include <gmock/gmock.h>

#include "engine/core/LayerMask.h"
#include "engine/core/TagManager.h"
#include "tests/engine/core/CoreTest.h"

namespace engine::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class ObjectModelTest : public CoreTest {
 protected:
  // Tags are process-wide: the ones a test adds go with it.
  void TearDown() override {
    TagManager::ResetToBuiltIn();
    CoreTest::TearDown();
  }
  // Recorders hold a pointer to this. As a fixture member it outlives TearDown, so hooks that run
  // while CoreTest tears down can still write to it.
  Journal journal;
};

// Has no hooks or data; it serves as a type to search for.
class Marker : public Behaviour {
  ENGINE_OBJECT(Marker, Behaviour)
};

TEST_F(ObjectModelTest, EveryObjectStartsWithItsTransformAndRefusesASecond) {
  GameObject* object = GameObject::Create("a");
  ASSERT_NE(object->transform(), nullptr);
  EXPECT_EQ(object->GetComponentAt(0), object->transform());
  EXPECT_EQ(object->transform()->gameObject(), object);
  Debug::Capture capture;
  // The refusal returns null, logs an error and leaves the component count at 1.
  EXPECT_EQ(object->AddComponent<Transform>(), nullptr);
  EXPECT_EQ(object->componentCount(), 1);
  EXPECT_TRUE(capture.Contains("already has a Transform", LogType::Error));
}

TEST_F(ObjectModelTest, PrebuiltComponentsAttachOnceAndByTypeId) {
  GameObject* a = GameObject::Create("a");
  GameObject* b = GameObject::Create("b");
  Ref<Component> made(new Recorder(&journal, "m"));
  EXPECT_EQ(a->AddComponent(made), made.get());
  Debug::Capture capture;
  // A component belongs to one object. It is already on a, so b must refuse it and a must keep it.
  EXPECT_EQ(b->AddComponent(made), nullptr);
  EXPECT_TRUE(capture.Contains("already attached", LogType::Error));
  EXPECT_EQ(a->GetComponent(Recorder::StaticTypeId()), made.get());
  EXPECT_EQ(a->GetComponent<Behaviour>(), made.get());  // base classes match
  EXPECT_EQ(a->GetComponent<Marker>(), nullptr);
  // A search started from a component looks on its game object, here a.
  EXPECT_EQ(made->As<Component>()->GetComponent<Transform>(), a->transform());
}

TEST_F(ObjectModelTest, ComponentSearchesFollowTheHierarchyAndActiveFlags) {
  GameObject* root = GameObject::Create("root");
  Ref<GameObject> child = GameObject::CreateDetached("child");
  Ref<GameObject> grandchild = GameObject::CreateDetached("grandchild");
  child->transform()->SetParent(root->transform());
  grandchild->transform()->SetParent(child->transform());
  Marker* deep = grandchild->AddComponent<Marker>();
  Marker* top = root->AddComponent<Marker>();

  // A search begins with the object itself and then follows the hierarchy, downwards or upwards.
  // So root yields top before deep, although deep was added first.
  EXPECT_EQ(root->GetComponentInChildren<Marker>(), top);
  EXPECT_EQ(child->GetComponentInChildren<Marker>(), deep);
  EXPECT_EQ(grandchild->GetComponentInParent<Marker>(), deep);
  EXPECT_EQ(child->GetComponentInParent<Marker>(), top);
  std::vector<Marker*> all;
  root->GetComponentsInChildren(all);
  EXPECT_THAT(all, ElementsAre(top, deep));

  // This also hides deep: grandchild's own flag is untouched, but an inactive parent makes it
  // inactive in the hierarchy. Passing true to a search includes such objects.
  child->SetActive(false);
  all.clear();
  root->GetComponentsInChildren(all);
  EXPECT_THAT(all, ElementsAre(top));
  EXPECT_EQ(child->GetComponentInChildren<Marker>(), nullptr);
  EXPECT_EQ(child->GetComponentInChildren<Marker>(true), deep);
  all.clear();
  root->GetComponentsInChildren(all, true);
  EXPECT_THAT(all, ElementsAre(top, deep));
}

TEST_F(ObjectModelTest, FindByNameAndPathSeesOnlyActiveObjects) {
  GameObject* ui = GameObject::Create("UI");
  Ref<GameObject> panel = GameObject::CreateDetached("Panel");
  Ref<GameObject> button = GameObject::CreateDetached("Button");
  panel->transform()->SetParent(ui->transform());
  button->transform()->SetParent(panel->transform());

  struct Case {
    const char* query;
    GameObject* expected;
  };
  // A name or a path without a leading slash may start at any depth, so Panel/Button finds the
  // button below UI. A leading slash ties the path to a scene root, and Panel is not one, so
  // /Panel/Button finds nothing.
  const Case cases[] = {
      {"UI", ui}, {"Button", button.get()}, {"UI/Panel/Button", button.get()}, {"Panel/Button", button.get()},
      {"/UI/Panel", panel.get()}, {"/Panel/Button", nullptr}, {"UI/Missing", nullptr}, {"Nothing", nullptr},
  };
  for (const Case& c : cases) EXPECT_EQ(GameObject::Find(c.query), c.expected) << c.query;

  panel->SetActive(false);
  EXPECT_EQ(GameObject::Find("Button"), nullptr);
  EXPECT_EQ(GameObject::Find("UI/Panel/Button"), nullptr);
  EXPECT_EQ(ui->transform()->Find("Panel/Button"), button->transform());  // Transform::Find sees inactive
}

TEST_F(ObjectModelTest, TagsAreCheckedAgainstTheTagList) {
  GameObject* player = GameObject::Create("p");
  GameObject* other = GameObject::Create("o");
  player->setTag("Player");
  EXPECT_TRUE(player->CompareTag("Player"));
  EXPECT_EQ(player->transform()->tag(), "Player");

  Debug::Capture capture;
  // An undefined tag is refused and the old one stays. After TagManager::Add the same name is
  // accepted.
  player->setTag("Enemy");
  EXPECT_EQ(player->tag(), "Player");
  EXPECT_TRUE(capture.Contains("Tag: Enemy is not defined.", LogType::Error));
  EXPECT_FALSE(other->CompareTag("Enemy"));

  TagManager::Add("Enemy");
  other->setTag("Enemy");
  EXPECT_EQ(GameObject::FindWithTag("Enemy"), other);
  EXPECT_THAT(GameObject::FindGameObjectsWithTag("Player"), ElementsAre(player));
  // Both objects carry other tags by now, so nothing is left to find.
  EXPECT_THAT(GameObject::FindGameObjectsWithTag("Untagged"), IsEmpty());
}

TEST_F(ObjectModelTest, LayersHaveDefaultNamesAndARange) {
  struct Case {
    int layer;
    const char* name;
  };
  // Layers 3 and 31 are in range but unnamed, while 32 is past the end; the name is empty in both
  // situations.
  for (const Case& c : {Case{0, "Default"}, Case{1, "TransparentFX"}, Case{2, "Ignore Raycast"}, Case{3, ""},
                        Case{4, "Water"}, Case{5, "UI"}, Case{31, ""}, Case{32, ""}}) {
    EXPECT_EQ(LayerMask::LayerToName(c.layer), c.name) << c.layer;
  }
  EXPECT_EQ(LayerMask::NameToLayer("Water"), 4);
  EXPECT_EQ(LayerMask::NameToLayer("Nope"), -1);
  // An unknown name adds no bit: Default gives 1 and UI gives 32, so the mask is 33.
  EXPECT_EQ(LayerMask::GetMask("Default", "UI", "Nope"), (1 << 0) | (1 << 5));
  ASSERT_TRUE(LayerMask::SetLayerName(8, "Tiles"));
  EXPECT_EQ(LayerMask::GetMask("Tiles"), 1 << 8);
  EXPECT_FALSE(LayerMask::SetLayerName(32, "Out"));

  GameObject* object = GameObject::Create("a");
  object->setLayer(8);
  Debug::Capture capture;
  // Out of range, so the object keeps layer 8 and one error is logged.
  object->setLayer(32);
  EXPECT_EQ(object->layer(), 8);
  EXPECT_EQ(capture.Count(LogType::Error), 1);
}

TEST_F(ObjectModelTest, FindObjectsOfTypeWalksLoadedScenesInHierarchyOrder) {
  GameObject* a = GameObject::Create("a");
  GameObject* b = GameObject::Create("b");
  Marker* first = a->AddComponent<Marker>();
  Marker* second = b->AddComponent<Marker>();
  Marker* disabled = b->AddComponent<Marker>();
  // A disabled component is skipped by default, just like one on an inactive object, and passing
  // true brings it back.
  disabled->setEnabled(false);
  Ref<GameObject> detached = GameObject::CreateDetached("d");
  detached->AddComponent<Marker>();  // in no scene: never found

  EXPECT_EQ(Object::FindObjectOfType<Marker>(), first);
  EXPECT_THAT(Object::FindObjectsOfType<Marker>(), ElementsAre(first, second));
  EXPECT_THAT(Object::FindObjectsOfType<Marker>(true), ElementsAre(first, second, disabled));
  a->SetActive(false);
  EXPECT_EQ(Object::FindObjectOfType<Marker>(), second);
  std::vector<Object*> objects;
  // Searching for the GameObject type lists the objects themselves. The true flag lets in a,
  // switched off above, while the detached object stays out.
  Object::FindObjectsByType(GameObject::StaticTypeId(), objects, true);
  EXPECT_THAT(objects, ElementsAre(a, b));
}

TEST_F(ObjectModelTest, DetachedTreesRunNoHooksUntilAdopted) {
  Ref<GameObject> root = GameObject::CreateDetached("root");
  Ref<GameObject> child = GameObject::CreateDetached("child");
  Ref<GameObject> grandchild = GameObject::CreateDetached("grandchild");
  Ref<GameObject> sibling = GameObject::CreateDetached("sibling");
  child->transform()->SetParent(root->transform());
  sibling->transform()->SetParent(root->transform());
  grandchild->transform()->SetParent(child->transform());
  sibling->AddComponent<Recorder>(&journal, "s");
  grandchild->AddComponent<Recorder>(&journal, "g");
  root->AddComponent<Recorder>(&journal, "r");
  child->AddComponent<Recorder>(&journal, "c");
  // Puts sibling ahead of child. The recorders were added in the order s, g, r, c, so the order
  // expected after adoption can only come from the hierarchy.
  sibling->transform()->SetAsFirstSibling();
  Runtime::RunFrames(2, 0.1f);
  EXPECT_THAT(journal.lines, IsEmpty());
  EXPECT_TRUE(root->isDetached());
  EXPECT_FALSE(grandchild->scene().IsValid());

  // Adoption goes from parent to children in sibling order, and an object's Awake and OnEnable
  // both run before the next object's turn: r, s, c, then g below c.
  ASSERT_TRUE(SceneManager::Adopt(root.get(), SceneManager::GetActiveScene()));
  EXPECT_THAT(journal.Take(), ElementsAre("r.Awake", "r.OnEnable", "s.Awake", "s.OnEnable", "c.Awake",
                                          "c.OnEnable", "g.Awake", "g.OnEnable"));
  EXPECT_EQ(grandchild->scene(), SceneManager::GetActiveScene());
  EXPECT_EQ(SceneManager::GetActiveScene().rootCount(), 1);
}

TEST_F(ObjectModelTest, ParentingADetachedRootUnderALiveObjectReleasesIt) {
  GameObject* live = GameObject::Create("live");
  Ref<GameObject> built = GameObject::CreateDetached("built");
  built->AddComponent<Recorder>(&journal, "b");
  EXPECT_THAT(journal.lines, IsEmpty());
  // The tree goes live as part of this call. ParentChanged comes last, so a component hears of its
  // new parent after its own Awake and OnEnable.
  built->transform()->SetParent(live->transform());
  EXPECT_THAT(journal.Take(), ElementsAre("b.Awake", "b.OnEnable", "b.ParentChanged"));
  EXPECT_EQ(built->scene(), live->scene());
  Debug::Capture capture;
  EXPECT_FALSE(SceneManager::Adopt(built.get(), live->scene()));  // no longer detached
}

TEST_F(ObjectModelTest, DroppedDetachedTreesAreFreed) {
  Ref<GameObject> root = GameObject::CreateDetached("root");
  Ref<GameObject> child = GameObject::CreateDetached("child");
  child->transform()->SetParent(root->transform());
  // Holding a Ref keeps the recorder's memory valid, so IsAlive can still be asked after the tree
  // is gone.
  Ref<Recorder> recorder(child->AddComponent<Recorder>(&journal, "c"));
  // Dropping the root's handle ends the whole tree, even though child and recorder have Refs of
  // their own: those keep the memory, not the life of the object.
  root = nullptr;
  EXPECT_FALSE(child->IsAlive());
  EXPECT_FALSE(recorder->IsAlive());
  EXPECT_THAT(journal.lines, IsEmpty());  // never live: no hooks
}

}  // namespace
}  // namespace engine::test
