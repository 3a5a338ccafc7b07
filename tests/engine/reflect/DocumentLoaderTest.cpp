/*
 * Checks how JSON documents become scenes, templates and data assets, and what is reported when
 * they are wrong. The first test goes the whole way, from a file on disk through a scene source
 * and SceneManager to a ticked scene, while the others call the loader directly with text.
 * Failures are compared by their full message, so the path to the faulty value is part of what is
 * tested. Mover's shared log and construction counter show when objects were created and when
 * their lifecycle began.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "SceneFixtures.h"
#include "engine/core/Debug.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneManager.h"
#include "engine/reflect/DocumentLoader.h"
#include "engine/reflect/JsonSceneSource.h"

namespace reflect_scene_test {
namespace {

// Shuts the runtime down after each test, so a loaded scene does not stay for the next one.
class DocumentLoaderTest : public ::testing::Test {
 protected:
  // The test types must be registered before a document can name them, and Mover's log is shared
  // between tests, so it is emptied here.
  void SetUp() override {
    EnsureSceneTestTypes();
    Debug::SetConsoleOutput(false);
    Mover::Log().clear();
  }
  void TearDown() override {
    Runtime::Shutdown();
    Debug::SetConsoleOutput(true);
  }
  TestResolver resolver;
  // Holds a pointer to the resolver. Members are built in order and destroyed in reverse, so the
  // resolver must stay declared above the loader.
  DocumentLoader loader{TypeRegistry::Global(), &resolver};
};

// Covers the forms a scene may use: vectors as arrays or as x/y/z objects, an enum by name or
// number, and components with or without an id. Root's Mover refers to ids 21, 22 and 30, which
// all appear further down, so references cannot be resolved in a single pass from top to bottom.
const char* kLevel = R"({
  "name": "level",
  "objects": [
    {"id": 1, "name": "Root", "layer": "UI", "tag": "Player",
     "transform": {"localPosition": [1, 2, 3], "localScale": {"x": 2, "y": 2, "z": 2}},
     "components": [
       {"id": 2, "type": "Mover", "fields": {
          "fSpeed": 3, "mood": "Angry", "offset": [0.5, 0, -1], "words": ["a", "b"],
          "target": {"ref": 21}, "other": {"ref": 30}, "buddy": {"ref": 22},
          "icon": {"asset": "ui/icon"}}},
       {"type": "Test.Scene.Tint", "fields": {"color": [1, 0.5, 0]}}
     ],
     "children": [
       {"name": "Mid", "children": [
          {"name": "Leaf", "transform": {"id": 21, "localRotation": [0, 90, 0]},
           "components": [{"id": 22, "type": "Mover", "fields": {"fSpeed": 5}}]}]},
       {"name": "Sleeper", "active": false, "components": [{"type": "Mover", "enabled": true}]}
     ]},
    {"id": 30, "name": "Second", "components": [{"type": "Mover", "enabled": false, "fields": {"mood": 1}}]}
  ]
})";

// Carries the sample level through the same calls a running program would make, then compares the
// tree, the field values and the order of the lifecycle calls.
TEST_F(DocumentLoaderTest, SceneLoadsThroughSourceWithFieldsSetBeforeLifecycle) {
  const std::filesystem::path folder = std::filesystem::path(CORVANE_BINARY_DIR) / "reflect-scenes";
  std::filesystem::create_directories(folder);
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before the source looks for it.
  std::ofstream(folder / "level.json") << kLevel;
  JsonSceneSource source(folder.string(), TypeRegistry::Global(), &resolver);
  SceneManager::AddSceneSource(&source);
  ASSERT_TRUE(source.Has("level"));
  // A name that leads out of the folder must not count as one of the source's scenes.
  EXPECT_FALSE(source.Has("../level"));

  SceneManager::LoadScene("level");
  Runtime::Tick(1.0f / 60);
  // Removed only after the tick, so the source is registered during the load and the first frame.
  // It is a local variable and must not stay registered beyond the test.
  SceneManager::RemoveSceneSource(&source);

  Scene scene = SceneManager::GetSceneByName("level");
  ASSERT_TRUE(scene.isLoaded());
  std::vector<GameObject*> roots = scene.GetRootGameObjects();
  // An ASSERT, because the lines below index both roots. Root objects keep the order of the
  // document.
  ASSERT_EQ(roots.size(), 2u);
  GameObject* root = roots[0];
  EXPECT_EQ(root->name(), "Root");
  EXPECT_EQ(roots[1]->name(), "Second");
  // The layer is given by name in the document, and "UI" resolves to number 5.
  EXPECT_EQ(root->layer(), 5);
  EXPECT_EQ(root->tag(), "Player");
  EXPECT_EQ(root->transform()->localPosition(), Vector3(1, 2, 3));
  EXPECT_EQ(root->transform()->localScale(), Vector3(2, 2, 2));
  ASSERT_EQ(root->transform()->childCount(), 2);
  EXPECT_EQ(root->transform()->GetChild(0)->gameObject()->name(), "Mid");
  EXPECT_EQ(root->transform()->GetChild(1)->gameObject()->name(), "Sleeper");
  Transform* leaf = root->transform()->Find("Mid/Leaf");
  ASSERT_NE(leaf, nullptr);
  // Three numbers for a rotation are read as Euler angles in degrees.
  EXPECT_EQ(leaf->localRotation(), Quaternion::Euler(0, 90, 0));
  EXPECT_FALSE(root->transform()->GetChild(1)->gameObject()->activeSelf());

  Mover* mover = root->GetComponent<Mover>();
  ASSERT_NE(mover, nullptr);
  EXPECT_EQ(mover->fSpeed, 3.0f);
  EXPECT_EQ(mover->mood, Mood::Angry);
  EXPECT_EQ(mover->offset, Vector3(0.5f, 0, -1));
  EXPECT_EQ(mover->words, (std::vector<std::string>{"a", "b"}));
  // The same reference form leads to three kinds of target: a transform through the id in its own
  // block, an object, and a component.
  EXPECT_EQ(mover->target.get(), leaf);
  EXPECT_EQ(mover->other.get(), roots[1]);
  EXPECT_EQ(mover->buddy.get(), leaf->GetComponent<Mover>());
  ASSERT_NE(mover->icon, nullptr);
  EXPECT_EQ(mover->icon->name(), "ui/icon");
  // The document gives three numbers for the colour, and alpha becomes 1.
  EXPECT_EQ(root->GetComponent<Tint>()->color, Color(1, 0.5f, 0, 1));
  Mover* second = roots[1]->GetComponent<Mover>();
  EXPECT_FALSE(second->enabled());
  // The document says 1 here, so an enum is accepted by number as well as by name.
  EXPECT_EQ(second->mood, Mood::Busy);

  // Awake saw the finished tree, in hierarchy order; the inactive object and
  // the disabled component are not enabled.
  std::vector<std::string> awakes, enables;
  // Splits the log in two. A line that is not an Awake goes to the second list, so an unexpected
  // lifecycle line would fail the comparison there.
  for (const std::string& line : Mover::Log()) {
    (line.find(":Awake") != std::string::npos ? awakes : enables).push_back(line);
  }
  // Root already sees its buddy by name, so references are set before the first Awake. Second
  // wakes although its Mover is disabled, while Sleeper, whose object is inactive, does not.
  // Second's speed of 1 is what remains when the document sets none.
  EXPECT_EQ(awakes, (std::vector<std::string>{"Root:Awake speed=3 children=2 buddy=Leaf", "Leaf:Awake speed=5 children=0",
                                              "Second:Awake speed=1 children=0"}));
  EXPECT_EQ(enables, (std::vector<std::string>{"Root:OnEnable", "Leaf:OnEnable"}));
}

// A single fault anywhere must reject the whole document, and the message must give the path to
// the fault and, where it applies, what was expected.
TEST_F(DocumentLoaderTest, MalformedSceneIsRejectedWholeWithPathAndExpectation) {
  struct Case {
    const char* objects;  // the "objects" array of a scene named "s"
    const char* error;
  };
  // Each row has one fault. In the first row a valid object comes before the bad one, so a loader
  // that built objects as it read would leave that one behind.
  const std::vector<Case> cases = {
      {R"([{"name": "A"}, {"components": [{"type": "Mover", "fields": {"fSpeed": "fast"}}]}])",
       R"(scene "s": objects[1].components[0].fields.fSpeed: expected number, got string)"},
      {R"([{"children": [{"nmae": "B"}]}])", R"(scene "s": objects[0].children[0].nmae: unknown key)"},
      {R"([{"components": [{"type": "Mover", "fields": {"fSpeeed": 1}}]}])",
       R"(scene "s": objects[0].components[0].fields.fSpeeed: unknown field of Mover)"},
      {R"([{"components": [{"type": "Mover", "fields": {"pings": 1}}]}])",
       R"(scene "s": objects[0].components[0].fields.pings: unknown field of Mover)"},  // not serialised
      {R"([{"components": [{"type": "Mover", "fields": {"target": {"ref": 7}}}]}])",
       R"(scene "s": objects[0].components[0].fields.target: no object with id 7 in this document)"},
      {R"([{"id": 1, "components": [{"type": "Mover", "fields": {"target": {"ref": 1}}}]}])",
       R"(scene "s": objects[0].components[0].fields.target: id 1 is a GameObject, expected Transform)"},
      {R"([{"components": [{"type": "Mover", "fields": {"mood": "Sleepy"}}]}])",
       R"(scene "s": objects[0].components[0].fields.mood: "Sleepy" is not a member of Mood)"},
      {R"([{"components": [{"type": "Mover", "fields": {"words": ["a", 2]}}]}])",
       R"(scene "s": objects[0].components[0].fields.words[1]: expected string, got number)"},
      {R"([{"components": [{"type": "Mover", "fields": {"offset": [1, 2]}}]}])",
       R"(scene "s": objects[0].components[0].fields.offset: expected Vector3 ([x, y, z] or {"x", "y", "z"}), got array)"},
      {R"([{"components": [{"type": "Mover", "fields": {"icon": {"asset": "missing/x"}}}]}])",
       R"(scene "s": objects[0].components[0].fields.icon: asset "missing/x": no asset at this address)"},
      {R"([{"id": 4}, {"id": 4}])", R"(scene "s": objects[1].id: id 4 is used twice)"},
      {R"([{"layer": "Nowhere"}])", R"(scene "s": objects[0].layer: unknown layer "Nowhere")"},
      {R"([{"tag": "NoSuchTag"}])", R"(scene "s": objects[0].tag: unknown tag "NoSuchTag")"},
      {R"([{"active": 1}])", R"(scene "s": objects[0].active: expected boolean, got number)"},
      {R"([{"components": [{"type": "Tint", "enabled": false}]}])",
       R"(scene "s": objects[0].components[0].enabled: Tint cannot be disabled)"},
      {R"([{"components": [{"type": "EntryTable"}]}])",
       R"(scene "s": objects[0].components[0].type: EntryTable is not a component)"},
  };
  for (const Case& c : cases) {
    // Compared after the call to show that a document is checked in full before any Mover is
    // constructed.
    const int before = Mover::constructed;
    std::vector<Ref<GameObject>> roots;
    std::string error;
    // The rows hold only the array, and the enclosing object is added here.
    const std::string text = std::string(R"({"objects": )") + c.objects + "}";
    EXPECT_FALSE(loader.BuildSceneRoots("s", text, roots, &error)) << c.objects;
    EXPECT_EQ(error, c.error);
    EXPECT_TRUE(roots.empty());
    EXPECT_EQ(Mover::constructed, before) << "created components for " << c.objects;
  }
  std::vector<Ref<GameObject>> roots;
  std::string error;
  // Text cut off in the middle fails in the parser, before there is any path to report.
  EXPECT_FALSE(loader.BuildSceneRoots("s", "{\"objects\": [", roots, &error));
  // Searching backwards from position 0 only matches at the start, so this tests the prefix and
  // leaves the exact byte open.
  EXPECT_EQ(error.rfind("scene \"s\": invalid JSON at byte", 0), 0u) << error;
}

// An unknown component type is milder than the faults above: the component is left out with a
// warning and the rest of the object still loads. Its fields are not checked, since there is no
// type to check them against.
TEST_F(DocumentLoaderTest, UnknownComponentTypeIsSkippedWithWarningAndItsReferencesReadNull) {
  // Must exist before the load, or the warning would go unrecorded.
  Debug::Capture capture;
  std::vector<Ref<GameObject>> roots;
  std::string error;
  ASSERT_TRUE(loader.BuildSceneRoots("s", R"({"objects": [{"name": "A", "components": [
      {"id": 5, "type": "LostScript", "fields": {"anything": 1}},
      {"type": "Mover", "fields": {"buddy": {"ref": 5}, "fSpeed": 2}}]}]})",
                                     roots, &error))
      << error;
  ASSERT_EQ(roots.size(), 1u);
  EXPECT_TRUE(capture.Contains(R"(scene "s": objects[0].components[0]: unknown component type "LostScript", skipped)",
                               LogType::Warning));
  EXPECT_EQ(roots[0]->componentCount(), 2);  // transform and Mover
  Mover* mover = roots[0]->GetComponent<Mover>();
  // Id 5 was declared, so a reference to it is valid and reads as null. An id that appears
  // nowhere, such as 7 in the malformed cases, is an error.
  EXPECT_EQ(mover->buddy, nullptr);
  EXPECT_EQ(mover->fSpeed, 2.0f);
  EXPECT_TRUE(Mover::Log().empty());  // detached: no lifecycle yet
}

// Both kinds of document return null on failure and put the reason in the error string, which the
// checks below read straight after each failing call.
TEST_F(DocumentLoaderTest, TemplateAndDataAssetDocumentsLoad) {
  std::string error;
  Ref<GameObject> tree = loader.LoadTemplate(
      "bullet", R"({"root": {"name": "Bullet", "children": [{"name": "Trail"}],
                   "components": [{"type": "Mover", "fields": {"fSpeed": 9}}]}})",
      &error);
  ASSERT_NE(tree, nullptr) << error;
  // A template stays outside any scene, so the caller's Ref is what holds the tree.
  EXPECT_TRUE(tree->isDetached());
  EXPECT_EQ(tree->transform()->childCount(), 1);
  EXPECT_EQ(tree->GetComponent<Mover>()->fSpeed, 9.0f);
  EXPECT_EQ(loader.LoadTemplate("t", R"({"root": {"name": 3}})", &error), nullptr);
  EXPECT_EQ(error, R"(template "t": root.name: expected string, got number)");

  // The first entry has no type and the second names it. Both must load, so the type can be taken
  // from the field that holds the list.
  Ref<DataAsset> asset = loader.LoadDataAsset(
      "table", R"({"type": "EntryTable", "fields": {
          "entries": [{"fields": {"level": 2, "desc": "two"}}, {"type": "Entry", "fields": {"level": 3}}],
          "icon": {"asset": "ui/table"}}})",
      &error);
  ASSERT_NE(asset, nullptr) << error;
  auto* table = asset->As<EntryTable>();
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->name(), "table");
  // One load must leave this counter at exactly 1.
  EXPECT_EQ(table->loads, 1);
  ASSERT_EQ(table->entries.size(), 2u);
  EXPECT_EQ(table->entries[0]->level, 2);
  EXPECT_EQ(table->entries[0]->desc, "two");
  EXPECT_EQ(table->entries[1]->level, 3);
  EXPECT_EQ(table->icon->name(), "ui/table");

  // Mover is a registered type, but a component, so being known to the registry is not enough for
  // a data asset.
  EXPECT_EQ(loader.LoadDataAsset("d", R"({"type": "Mover"})", &error), nullptr);
  EXPECT_EQ(error, R"(data asset "d": type: "Mover" is not a registered data asset class)");
  EXPECT_EQ(loader.LoadDataAsset("d", R"({"type": "EntryTable", "fields": {"entries": [{"fields": {"level": "x"}}]}})", &error),
            nullptr);
  // The path goes through the nested entry. The level field asks for an integer, where fSpeed
  // above asks for a number.
  EXPECT_EQ(error, R"(data asset "d": fields.entries[0].fields.level: expected integer, got string)");
}

}  // namespace
}  // namespace reflect_scene_test
