/*
 * Checks loading, unloading and switching of scenes, and what happens to the objects in them. A
 * TestSceneSource registered with SceneManager builds scenes from lists of names; the objects stay
 * asleep until a later Tick activates the scene and runs their hooks. The fixture listens to the
 * loaded and unloaded events and keeps them as strings, so tests can compare which scenes came and
 * went, and in which order.
 */
#include <gmock/gmock.h>

#include <map>

#include "engine/core/ISceneSource.h"
#include "tests/engine/core/CoreTest.h"

namespace engine::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Scenes as lists of object names; each object gets a Recorder labelled
// with its name. "child" objects are parented under the first one.
class TestSceneSource : public ISceneSource {
 public:
  explicit TestSceneSource(Journal* journal) : journal_(journal) {}
  // std::less<> lets count and find take a string_view directly, without building a std::string
  // first.
  std::map<std::string, std::vector<std::string>, std::less<>> scenes;
  std::vector<std::string> hooksDuringBuild;

  bool Has(std::string_view name) const override { return scenes.count(name) != 0; }
  bool Build(std::string_view name, Scene& scene) override {
    // The scene must not count as loaded while it is being filled, or the objects created below
    // would awake one by one in a half-built scene.
    EXPECT_FALSE(scene.isLoaded());
    // The journal may hold earlier lines; the remembered length separates them from those logged
    // during this build.
    const std::size_t before = journal_->lines.size();
    GameObject* first = nullptr;
    // Expects name to be a key of scenes, which is what Has reports.
    for (const std::string& objectName : scenes.find(name)->second) {
      GameObject* object = GameObject::Create(objectName, scene);
      object->AddComponent<Recorder>(journal_, objectName);
      // Tests for a prefix: "childA" matches, "a1" does not. A name with the prefix that comes
      // first in the list has no parent to go under and becomes the first object itself.
      if (objectName.rfind("child", 0) == 0 && first != nullptr) {
        object->transform()->SetParent(first->transform());
      } else if (first == nullptr) {
        first = object;
      }
    }
    hooksDuringBuild.assign(journal_->lines.begin() + static_cast<std::ptrdiff_t>(before), journal_->lines.end());
    return true;
  }

 private:
  Journal* journal_;
};

class SceneManagerTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    source.scenes = {{"A", {"a1", "childA"}}, {"B", {"b1"}}};
    SceneManager::AddSceneSource(&source);
    // Fixes the build indices used below: A is 0 and B is 1.
    SceneManager::SetBuildList({"A", "B"});
    loadedToken = SceneManager::sceneLoaded().Add([this](Scene scene, LoadSceneMode mode) {
      loaded.push_back(scene.name() + (mode == LoadSceneMode::Single ? ":single" : ":additive"));
      journal.Add("sceneLoaded " + scene.name());
    });
    unloadedToken = SceneManager::sceneUnloaded().Add([this](Scene scene) { unloaded.push_back(scene.name()); });
  }
  void TearDown() override {
    // The listeners capture this and the manager holds the address of source, so both must be
    // taken back before the fixture is destroyed.
    SceneManager::sceneLoaded().Remove(loadedToken);
    SceneManager::sceneUnloaded().Remove(unloadedToken);
    SceneManager::RemoveSceneSource(&source);
    SceneManager::SetBuildList({});
    CoreTest::TearDown();
  }

  Journal journal;
  // Declared after journal because it keeps a pointer to it: members are built in this order and
  // destroyed in reverse.
  TestSceneSource source{&journal};
  std::vector<std::string> loaded, unloaded;
  std::uint64_t loadedToken = 0, unloadedToken = 0;
};

TEST_F(SceneManagerTest, LoadBuildsWithoutHooksAndActivatesAtTheFrameBoundary) {
  // The scene is built within this call, so the handle is valid and has its root, but it is not
  // loaded until the next Tick.
  const Scene scene = SceneManager::LoadScene("A");
  ASSERT_TRUE(scene.IsValid());
  EXPECT_FALSE(scene.isLoaded());
  EXPECT_THAT(source.hooksDuringBuild, IsEmpty());
  EXPECT_EQ(scene.buildIndex(), 0);
  // Two objects but one root, since childA sits under a1.
  EXPECT_EQ(scene.rootCount(), 1);

  Time::setFixedDeltaTime(1.0f);
  Runtime::Tick(0.1f);
  EXPECT_TRUE(scene.isLoaded());
  EXPECT_EQ(SceneManager::GetActiveScene(), scene);
  // The event comes after Awake and OnEnable of the new objects, so listeners find them ready. No
  // Start or Update appears: activation closes the frame, and those wait for the next one.
  EXPECT_THAT(journal.Take(), ElementsAre("a1.Awake", "a1.OnEnable", "childA.Awake", "childA.OnEnable",
                                          "sceneLoaded A"));
  Runtime::Tick(0.1f);
  EXPECT_THAT(journal.Take(), ElementsAre("a1.Start", "childA.Start", "a1.Update", "childA.Update",
                                          "a1.LateUpdate", "childA.LateUpdate"));
  EXPECT_THAT(loaded, ElementsAre("A:single"));
}

TEST_F(SceneManagerTest, SingleLoadDestroysOldObjectsButKeepsSurvivors) {
  Ref<GameObject> old(GameObject::Create("old"));
  Ref<GameObject> survivor(GameObject::Create("survivor"));
  Ref<GameObject> survivorChild = GameObject::CreateDetached("survivorChild");
  survivorChild->transform()->SetParent(survivor->transform());
  const Scene untitled = SceneManager::GetActiveScene();

  Debug::Capture capture;
  // A child cannot be kept apart from its tree, so the request is met with a warning and the whole
  // tree is moved.
  SceneManager::DontDestroyOnLoad(survivorChild.get());  // a child: its root moves
  EXPECT_TRUE(capture.Contains("root", LogType::Warning));
  EXPECT_EQ(survivor->scene(), SceneManager::dontDestroyOnLoadScene());
  EXPECT_EQ(survivor->scene().name(), "DontDestroyOnLoad");

  SceneManager::LoadScene("A");
  Runtime::Tick(0.1f);
  EXPECT_FALSE(old->IsAlive());
  EXPECT_TRUE(survivor->IsAlive());
  EXPECT_TRUE(survivorChild->IsAlive());
  // Handles to an unloaded scene turn invalid, so a kept Scene has to be checked before use.
  EXPECT_FALSE(untitled.IsValid());
  EXPECT_THAT(unloaded, ElementsAre("Untitled"));

  // A second load shows that the survivor outlasts more than one change of scene.
  SceneManager::LoadScene("B");
  Runtime::Tick(0.1f);
  EXPECT_EQ(GameObject::Find("a1"), nullptr);
  EXPECT_NE(GameObject::Find("b1"), nullptr);
  EXPECT_EQ(GameObject::Find("survivor"), survivor.get());
  // The scene that holds the survivors is not included in this count.
  EXPECT_EQ(SceneManager::sceneCount(), 1);
  EXPECT_THAT(loaded, ElementsAre("A:single", "B:single"));
}

TEST_F(SceneManagerTest, AdditiveLoadKeepsBothScenesAndTheActiveOne) {
  SceneManager::LoadScene("A");
  Runtime::Tick(0.1f);
  const Scene b = SceneManager::LoadScene("B", LoadSceneMode::Additive);
  Runtime::Tick(0.1f);
  EXPECT_EQ(SceneManager::sceneCount(), 2);
  // An additive load does not change the active scene; that takes an explicit SetActiveScene.
  EXPECT_EQ(SceneManager::GetActiveScene().name(), "A");
  EXPECT_NE(GameObject::Find("a1"), nullptr);
  EXPECT_NE(GameObject::Find("b1"), nullptr);
  EXPECT_THAT(loaded, ElementsAre("A:single", "B:additive"));

  EXPECT_TRUE(SceneManager::SetActiveScene(b));
  Ref<AsyncOperation> unload = SceneManager::UnloadSceneAsync("A");
  ASSERT_TRUE(unload);
  Runtime::Tick(0.1f);
  EXPECT_TRUE(unload->isDone());
  EXPECT_EQ(GameObject::Find("a1"), nullptr);
  Debug::Capture capture;
  // Refusal is reported by an empty Ref, so callers must test the result before using the
  // operation.
  EXPECT_FALSE(SceneManager::UnloadSceneAsync(b));  // the last loaded scene stays
  EXPECT_TRUE(capture.Contains("last loaded scene", LogType::Warning));
}

TEST_F(SceneManagerTest, AsyncLoadWaitsAtNinetyPercentUntilActivationIsAllowed) {
  Ref<AsyncOperation> operation = SceneManager::LoadSceneAsync("A");
  ASSERT_TRUE(operation);
  // Set before the first frame runs, so the load can build the scene but not activate it.
  operation->setAllowSceneActivation(false);
  int completedFrame = -1;
  operation->completed().Add([&](AsyncOperation*) { completedFrame = Time::frameCount(); });
  EXPECT_FLOAT_EQ(operation->progress(), 0.0f);

  Runtime::RunFrames(4, 0.1f);
  // Progress stops at 0.9 for as long as activation is held back; the last tenth stands for
  // activation itself.
  EXPECT_FLOAT_EQ(operation->progress(), 0.9f);
  EXPECT_FALSE(operation->isDone());
  EXPECT_FALSE(SceneManager::GetSceneByName("A").isLoaded());
  EXPECT_THAT(source.hooksDuringBuild, IsEmpty());
  EXPECT_THAT(loaded, IsEmpty());

  operation->setAllowSceneActivation(true);
  Runtime::Tick(0.1f);
  EXPECT_TRUE(operation->isDone());
  EXPECT_FLOAT_EQ(operation->progress(), 1.0f);
  // Four frames were spent waiting, so activation falls in the fifth, and the completed event is
  // raised in that same frame.
  EXPECT_EQ(completedFrame, 5);
  EXPECT_TRUE(SceneManager::GetSceneByName("A").isLoaded());
  // Further frames show that the loaded event is not raised again.
  Runtime::RunFrames(2, 0.1f);
  EXPECT_THAT(loaded, ElementsAre("A:single"));
}

TEST_F(SceneManagerTest, TimeSinceLevelLoadRestartsWithASingleLoad) {
  Runtime::RunFrames(3, 0.1f);
  EXPECT_NEAR(Time::timeSinceLevelLoad(), 0.3f, 1e-5f);
  SceneManager::LoadScene("B", LoadSceneMode::Additive);
  Runtime::Tick(0.1f);
  // The additive load leaves the clock running: 0.3 s plus one frame.
  EXPECT_NEAR(Time::timeSinceLevelLoad(), 0.4f, 1e-5f);
  SceneManager::LoadScene("A");
  Runtime::Tick(0.1f);
  // The single load takes effect at the end of the frame, after its 0.1 s was counted, so the
  // clock reads 0 here and 0.1 after the next Tick.
  EXPECT_NEAR(Time::timeSinceLevelLoad(), 0.0f, 1e-5f);
  Runtime::Tick(0.1f);
  EXPECT_NEAR(Time::timeSinceLevelLoad(), 0.1f, 1e-5f);
}

TEST_F(SceneManagerTest, AsyncLoadSpansAtLeastOneFrame) {
  Ref<AsyncOperation> operation = SceneManager::LoadSceneAsync("B", LoadSceneMode::Additive);
  Runtime::Tick(0.1f);
  EXPECT_FALSE(operation->isDone());
  // Activation is allowed from the start, yet the first frame ends at 0.9; the scene becomes
  // active in the second.
  EXPECT_FLOAT_EQ(operation->progress(), 0.9f);
  Runtime::Tick(0.1f);
  EXPECT_TRUE(operation->isDone());
  EXPECT_THAT(loaded, ElementsAre("B:additive"));
}

TEST_F(SceneManagerTest, UnknownScenesAreReportedAndNothingChanges) {
  Debug::Capture capture;
  EXPECT_FALSE(SceneManager::LoadScene("Missing").IsValid());
  EXPECT_FALSE(SceneManager::LoadSceneAsync("Missing"));
  // The build list has two entries, so 7 is out of range. Each of the three failed calls logs one
  // error.
  EXPECT_FALSE(SceneManager::LoadScene(7).IsValid());
  EXPECT_EQ(capture.Count(LogType::Error), 3);
  Runtime::Tick(0.1f);
  EXPECT_EQ(SceneManager::sceneCount(), 1);
  EXPECT_EQ(SceneManager::GetActiveScene().name(), "Untitled");
  EXPECT_THAT(loaded, IsEmpty());
}

TEST_F(SceneManagerTest, LoadByBuildIndexAndMoveObjectsBetweenScenes) {
  const Scene b = SceneManager::LoadScene(1, LoadSceneMode::Additive);
  Runtime::Tick(0.1f);
  EXPECT_EQ(b.name(), "B");
  EXPECT_EQ(SceneManager::GetSceneByBuildIndex(1), b);

  GameObject* mover = GameObject::Create("mover");
  ASSERT_TRUE(SceneManager::MoveGameObjectToScene(mover, b));
  EXPECT_EQ(mover->scene(), b);
  // The root b1 from the build plus the moved object.
  EXPECT_EQ(b.rootCount(), 2);
  Ref<GameObject> child = GameObject::CreateDetached("child");
  child->transform()->SetParent(mover->transform());
  Debug::Capture capture;
  // Only roots can be moved. Unlike DontDestroyOnLoad, which moves the root instead, this call
  // fails with an error.
  EXPECT_FALSE(SceneManager::MoveGameObjectToScene(child.get(), SceneManager::GetActiveScene()));
  EXPECT_EQ(capture.Count(LogType::Error), 1);
}

}  // namespace
}  // namespace engine::test
