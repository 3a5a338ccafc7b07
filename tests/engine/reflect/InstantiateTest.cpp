/*
 * Loads object trees and data assets from inline JSON, copies them with Instantiate and checks
 * what the copy owns and what it shares with its source. References that stay inside the copied
 * tree must lead into the copy, while references to outside objects and to assets keep their
 * targets. The second half follows the notices that records, components and tables receive as they
 * are loaded and copied. Both halves compare static logs from the scene fixtures, so each test
 * relies on its log being cleared before the step it measures.
 */
#include <gtest/gtest.h>

#include "SceneFixtures.h"
#include "engine/core/Debug.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneManager.h"
#include "engine/reflect/DocumentLoader.h"
#include "engine/reflect/Instantiate.h"

namespace reflect_scene_test {
namespace {

// The template's root refers to a leaf two levels below it, so a copy can only remap those
// references by knowing objects far from the one that holds them.
class InstantiateTest : public ::testing::Test {
 protected:
  // The types must be registered before the loader meets "Mover" and "Tint" by name. The log is
  // static and outlives each test, so it is cleared here before anything can write to it.
  void SetUp() override {
    EnsureSceneTestTypes();
    Mover::Log().clear();
    outside = GameObject::Create("Outside");
    std::string error;
    // Ids 2 and 3 name Leaf's transform and Leaf's Mover; the root's fields use them ahead of the
    // place where the text defines them.
    original = DocumentLoader(TypeRegistry::Global(), &resolver)
                   .LoadTemplate("t", R"({"root": {"name": "Root", "layer": 5, "tag": "Player",
          "transform": {"localPosition": [1, 0, 0]},
          "components": [{"type": "Mover", "fields": {"fSpeed": 4, "buddy": {"ref": 3}, "target": {"ref": 2},
                                                        "icon": {"asset": "ui/icon"}, "marks": {"leaf": {"ref": 2}}}},
                         {"type": "Tint", "fields": {"color": [0, 1, 0]}}],
          "children": [
            {"name": "A", "children": [
              {"name": "Leaf", "transform": {"id": 2}, "components": [{"id": 3, "type": "Mover", "enabled": false}]}]},
            {"name": "B", "active": false}]}})",
                                 &error);
    // A fatal failure here leaves SetUp at once and gtest skips the test body, so the template is
    // not used when it is null.
    ASSERT_NE(original, nullptr) << error;
    // Ids in the document refer to objects of the same tree, so the references that leave the tree
    // are set in code after loading.
    original->GetComponent<Mover>()->other = outside;
    original->GetComponent<Mover>()->marks["outside"] = Ref<Transform>(outside->transform());
  }
  // The fixture's members are destroyed after TearDown, so the original is still referenced while
  // the runtime shuts down.
  void TearDown() override { Runtime::Shutdown(); }

  // Makes a new Picture on every request, so equal icon pointers in a copy and its original cannot
  // come from a second lookup.
  TestResolver resolver;
  GameObject* outside = nullptr;
  Ref<GameObject> original;
};

// The log compared at the end has entries for the copy alone, which shows that loading the
// template ran no Awake. The root's entry already says buddy=Leaf, so references are in place
// before the first Awake, and Leaf's speed of 1 is what a Mover has when its document gives none.
TEST_F(InstantiateTest, CopyRemapsInternalReferencesAndKeepsExternalOnes) {
  GameObject* copy = Instantiate(original.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->name(), "Root(Clone)");
  EXPECT_EQ(copy->scene(), SceneManager::GetActiveScene());
  EXPECT_EQ(copy->layer(), 5);
  EXPECT_EQ(copy->tag(), "Player");
  EXPECT_EQ(copy->transform()->localPosition(), Vector3(1, 0, 0));
  // Fatal, because the next lines index both children.
  ASSERT_EQ(copy->transform()->childCount(), 2);
  EXPECT_EQ(copy->transform()->GetChild(0)->gameObject()->name(), "A");
  EXPECT_EQ(copy->transform()->GetChild(1)->gameObject()->name(), "B");
  EXPECT_FALSE(copy->transform()->GetChild(1)->gameObject()->activeSelf());
  Transform* leafCopy = copy->transform()->Find("A/Leaf");
  ASSERT_NE(leafCopy, nullptr);
  Transform* leafOriginal = original->transform()->Find("A/Leaf");

  Mover* m = copy->GetComponent<Mover>();
  Mover* o = original->GetComponent<Mover>();
  ASSERT_NE(m, nullptr);
  EXPECT_NE(m, o);
  EXPECT_EQ(m->fSpeed, 4.0f);
  EXPECT_EQ(m->target.get(), leafCopy);  // inside the tree: the copy
  EXPECT_EQ(m->buddy.get(), leafCopy->GetComponent<Mover>());
  EXPECT_NE(m->buddy.get(), leafOriginal->GetComponent<Mover>());
  EXPECT_EQ(m->other.get(), outside);        // outside the tree: kept
  // References held in a map are remapped the same way.
  EXPECT_EQ(m->marks.at("leaf").get(), leafCopy);
  EXPECT_EQ(m->marks.at("outside").get(), outside->transform());
  EXPECT_EQ(o->marks.at("leaf").get(), leafOriginal);
  EXPECT_EQ(m->icon.get(), o->icon.get());   // assets are shared
  EXPECT_FALSE(leafCopy->GetComponent<Mover>()->enabled());
  // The document gives three channels; the copy carries them with an alpha of 1.
  EXPECT_EQ(copy->GetComponent<Tint>()->color, Color(0, 1, 0, 1));

  // The original template is untouched and still detached.
  EXPECT_TRUE(original->isDetached());
  EXPECT_EQ(o->target.get(), leafOriginal);
  // Lifecycle ran once the whole copy existed; the disabled leaf got Awake only.
  EXPECT_EQ(Mover::Log(), (std::vector<std::string>{"Root(Clone):Awake speed=4 children=2 buddy=Leaf", "Root(Clone):OnEnable",
                                                    "Leaf:Awake speed=1 children=0"}));
}

// Passing a component copies the game object that holds it, and the answer is the matching
// component on the new object. Only the copy's top object gets the "(Clone)" suffix.
TEST_F(InstantiateTest, ComponentOriginalReturnsTheCopysComponent) {
  Mover* leafMover = original->transform()->Find("A/Leaf")->GetComponent<Mover>();
  GameObject* parent = GameObject::Create("Parent");
  parent->transform()->setPosition(Vector3(10, 0, 0));
  Mover* copy = Instantiate(leafMover, parent->transform(), false);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, leafMover);
  EXPECT_EQ(copy->gameObject()->name(), "Leaf(Clone)");
  EXPECT_EQ(copy->transform()->parent(), parent->transform());
  EXPECT_EQ(copy->transform()->childCount(), 0);

  // Placement variants: local pose kept, world pose kept, explicit pose.
  GameObject* local = Instantiate(original.get(), parent->transform(), false);
  // The parent stands at x = 10 and the template's root has local x = 1, so keeping the local pose
  // puts the copy at 10 + 1 = 11.
  EXPECT_EQ(local->transform()->position(), Vector3(11, 0, 0));
  GameObject* world = Instantiate(original.get(), parent->transform(), true);
  // Keeping the world pose leaves x at 1 although the parent is at 10, which makes the local x -9.
  EXPECT_EQ(world->transform()->position(), Vector3(1, 0, 0));
  GameObject* posed = Instantiate(original.get(), Vector3(0, 5, 0), Quaternion::Euler(0, 90, 0), parent->transform());
  // An explicit pose is taken in world space: the parent's offset of 10 is not added.
  EXPECT_EQ(posed->transform()->position(), Vector3(0, 5, 0));
  EXPECT_EQ(posed->transform()->rotation(), Quaternion::Euler(0, 90, 0));

  // The error below is expected, so it is kept off the console while the capture still records it.
  Debug::SetConsoleOutput(false);
  Debug::Capture capture;
  // The cast gives the null pointer a type, which picks the GameObject form of the call.
  EXPECT_EQ(Instantiate(static_cast<GameObject*>(nullptr)), nullptr);
  EXPECT_TRUE(capture.Contains("Instantiate: the object to copy is null or destroyed", LogType::Error));
  Debug::SetConsoleOutput(true);
}

TEST_F(InstantiateTest, DataAssetCopyDuplicatesRecordsAndSharesAssets) {
  std::string error;
  Ref<DataAsset> asset = DocumentLoader(TypeRegistry::Global(), &resolver)
                             .LoadDataAsset("table", R"({"type": "EntryTable", "fields": {
          "entries": [{"fields": {"level": 2, "desc": "two"}}], "icon": {"asset": "ui/t"}}})",
                                            &error);
  ASSERT_NE(asset, nullptr) << error;
  auto* table = asset->As<EntryTable>();
  Ref<EntryTable> copy = Instantiate(table);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->name(), "table(Clone)");
  ASSERT_EQ(copy->entries.size(), 1u);
  // Records belong to their table, so the copy needs its own; the icon is an asset and stays the
  // same object.
  EXPECT_NE(copy->entries[0].get(), table->entries[0].get());
  EXPECT_EQ(copy->entries[0]->desc, "two");
  EXPECT_EQ(copy->icon.get(), table->icon.get());
  // Writing through the copy would change the original's level of 2 if the record were shared.
  copy->entries[0]->level = 9;
  EXPECT_EQ(table->entries[0]->level, 2);
  EXPECT_EQ(copy->loads, 1);
}


// Stored and in-memory forms meet through the notices: nested records hear
// before their holder, the checking pass hears nothing, and a copy stores
// the original's in-memory values before rebuilding its own.
class SerializationNoticesTest : public ::testing::Test {
 protected:
  // The notices are cleared before the load, so the load's own notices are what the first test
  // compares. No resolver is given because these documents name no assets.
  void SetUp() override {
    EnsureSceneTestTypes();
    Flat::Notices().clear();
    std::string error;
    Ref<DataAsset> asset = DocumentLoader(TypeRegistry::Global(), nullptr)
                               .LoadDataAsset("flat", R"({"type": "FlatTable", "fields": {"items": [
          {"fields": {"stored": 3, "inner": {"fields": {"stored": 4}}}}, {"fields": {"stored": 5}}]}})",
                                              &error);
    ASSERT_NE(asset, nullptr) << error;
    table = asset.Cast<FlatTable>();
  }
  void TearDown() override { Runtime::Shutdown(); }
  Ref<FlatTable> table;
};

// The live values are not in the document; they are filled from the stored ones as each record
// hears its notice. The inner record (4) reports before its holder (3), and the table comes after
// all its items.
TEST_F(SerializationNoticesTest, DocumentRebuildsEveryRecordBeforeItsHolder) {
  ASSERT_EQ(table->items.size(), 2u);
  EXPECT_EQ(table->items[0]->live, 3);
  EXPECT_EQ(table->items[0]->inner->live, 4);
  EXPECT_EQ(table->items[1]->live, 5);
  EXPECT_EQ(Flat::Notices(),
            (std::vector<std::string>{"after 4", "after 3", "after 5", "table after", "table loaded"}));
}

// The first item is valid, yet no "after 1" appears: the fault in the second item is found before
// any record is notified.
TEST_F(SerializationNoticesTest, RefusedDocumentNotifiesNothing) {
  Flat::Notices().clear();
  std::string error;
  EXPECT_EQ(DocumentLoader(TypeRegistry::Global(), nullptr)
                .LoadDataAsset("bad", R"({"type": "FlatTable", "fields": {"items": [
          {"fields": {"stored": 1}}, {"fields": {"stored": "two"}}]}})",
                               &error),
            nullptr);
  EXPECT_NE(error.find("items[1].fields.stored"), std::string::npos) << error;
  EXPECT_TRUE(Flat::Notices().empty());
}

TEST_F(SerializationNoticesTest, CopyStoresTheOriginalsLiveValues) {
  // The stored values are still 3 and 4 here, so a copy that skipped the notice before storing
  // would come out with the old numbers.
  table->items[0]->live = 9;  // changed in memory only
  table->items[0]->inner->live = 8;
  Flat::Notices().clear();
  Ref<FlatTable> copy = Instantiate(table.get());
  ASSERT_NE(copy, nullptr);
  // Copying also writes to the original: its stored value is brought up to date from the live one.
  EXPECT_EQ(table->items[0]->stored, 9);
  ASSERT_EQ(copy->items.size(), 2u);
  EXPECT_NE(copy->items[0].get(), table->items[0].get());
  EXPECT_EQ(copy->items[0]->live, 9);
  EXPECT_EQ(copy->items[0]->inner->live, 8);
  EXPECT_EQ(copy->items[1]->live, 5);
  // Holders store before the records inside them and rebuild after them, and one item finishes
  // both steps before the next begins.
  EXPECT_EQ(Flat::Notices(), (std::vector<std::string>{"table before", "before 9", "before 8", "after 8", "after 9",
                                                       "before 5", "after 5", "table after", "table loaded"}));
}

// Loading a template gives only the notices after reading; copying it also makes the original's
// holder and record store their values first.
TEST_F(SerializationNoticesTest, ComponentsHearThemInTemplatesAndCopies) {
  Flat::Notices().clear();
  std::string error;
  Ref<GameObject> root = DocumentLoader(TypeRegistry::Global(), nullptr)
                             .LoadTemplate("holder", R"({"root": {"name": "H", "components": [
          {"type": "FlatHolder", "fields": {"flat": {"fields": {"stored": 2}}}}]}})",
                                           &error);
  ASSERT_NE(root, nullptr) << error;
  EXPECT_EQ(root->GetComponent<FlatHolder>()->flat->live, 2);
  EXPECT_EQ(Flat::Notices(), (std::vector<std::string>{"after 2", "holder after"}));
  Flat::Notices().clear();
  GameObject* copy = Instantiate(root.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetComponent<FlatHolder>()->flat->live, 2);
  EXPECT_EQ(Flat::Notices(), (std::vector<std::string>{"holder before", "before 2", "after 2", "holder after"}));
}

}  // namespace
}  // namespace reflect_scene_test
