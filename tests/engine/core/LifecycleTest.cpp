/*
 * Checks the order in which behaviour hooks run, from Awake on an active object to OnDestroy. The
 * tests attach Recorder components that write "label.Hook" lines into the fixture's journal, drive
 * frames through Runtime, and compare the lines in exact order. Take returns the lines and empties
 * the journal, so an expectation covers just what was logged since the previous Take or Clear.
 * Many tests set a fixed step of 1 s against 0.1 s frames, which keeps FixedUpdate lines out of
 * the expected lists.
 */
#include <gmock/gmock.h>

#include "engine/core/BehaviourRegistry.h"
#include "tests/engine/core/CoreTest.h"

namespace engine::test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

class LifecycleTest : public CoreTest {
 protected:
  // Returns a non-owning pointer. On an active object in a scene, Awake and OnEnable are already
  // in the journal when this returns, so tests interested in later hooks clear it first.
  Recorder* Add(GameObject* object, const std::string& label) {
    return object->AddComponent<Recorder>(&journal, label);
  }
  Journal journal;
};

TEST_F(LifecycleTest, AddedToActiveObjectAwakesAtOnceAndStartsBeforeFirstUpdate) {
  GameObject* object = GameObject::Create("a");
  Add(object, "a");
  EXPECT_THAT(journal.Take(), ElementsAre("a.Awake", "a.OnEnable"));
  Time::setFixedDeltaTime(1.0f);  // no fixed step in a 0.1 s frame
  Runtime::Tick(0.1f);
  EXPECT_THAT(journal.Take(), ElementsAre("a.Start", "a.Update", "a.LateUpdate"));
  Runtime::Tick(0.1f);
  EXPECT_THAT(journal.Take(), ElementsAre("a.Update", "a.LateUpdate"));
}

TEST_F(LifecycleTest, StartComesBeforeTheFirstFixedUpdate) {
  Add(GameObject::Create("a"), "a");
  journal.Clear();
  // A 0.1 s step in a 0.1 s frame gives exactly one FixedUpdate. Without it the test would prove
  // just that Start precedes Update.
  Time::setFixedDeltaTime(0.1f);
  Runtime::Tick(0.1f);
  EXPECT_THAT(journal.Take(), ElementsAre("a.Start", "a.FixedUpdate", "a.Update", "a.LateUpdate"));
}

TEST_F(LifecycleTest, InactiveObjectDefersAwakeUntilActivation) {
  GameObject* object = GameObject::Create("a");
  // Must come before Add, or the Recorder would awake at once. The Tick that follows shows that a
  // passing frame does not wake it either.
  object->SetActive(false);
  Add(object, "a");
  Runtime::Tick(0.1f);
  EXPECT_THAT(journal.lines, IsEmpty());
  object->SetActive(true);
  EXPECT_THAT(journal.Take(), ElementsAre("a.Awake", "a.OnEnable"));
}

TEST_F(LifecycleTest, DisabledComponentAwakesOnceButNeitherEnablesNorUpdates) {
  GameObject* object = GameObject::Create("a");
  // Built apart from the object so that it can be disabled before it is attached. Add would attach
  // it enabled and log OnEnable straight away.
  Ref<Recorder> recorder = MakeRef<Recorder>(&journal, "a");
  recorder->setEnabled(false);
  object->AddComponent(recorder);
  Runtime::RunFrames(2, 0.1f);
  // Awake depends on the object being active, not on the component's enabled flag. OnEnable, Start
  // and the updates need both.
  EXPECT_THAT(journal.Take(), ElementsAre("a.Awake"));
  EXPECT_FALSE(recorder->isActiveAndEnabled());

  recorder->setEnabled(true);
  Time::setFixedDeltaTime(1.0f);
  Runtime::Tick(0.1f);
  EXPECT_THAT(journal.Take(), ElementsAre("a.OnEnable", "a.Start", "a.Update", "a.LateUpdate"));
}

TEST_F(LifecycleTest, ReactivationEnablesAgainWithoutSecondAwakeOrStart) {
  Time::setFixedDeltaTime(1.0f);
  GameObject* object = GameObject::Create("a");
  Add(object, "a");
  Runtime::Tick(0.1f);
  journal.Clear();

  object->SetActive(false);
  // A whole frame passes while the object is inactive and adds no line between OnDisable and
  // OnEnable.
  Runtime::Tick(0.1f);
  object->SetActive(true);
  Runtime::Tick(0.1f);
  EXPECT_THAT(journal.Take(), ElementsAre("a.OnDisable", "a.OnEnable", "a.Update", "a.LateUpdate"));
}

TEST_F(LifecycleTest, ParentActivationWakesTheWholeTreeInHierarchyOrder) {
  GameObject* root = GameObject::Create("root");
  root->SetActive(false);
  Ref<GameObject> child = GameObject::CreateDetached("child");
  child->transform()->SetParent(root->transform());
  Ref<GameObject> grandchild = GameObject::CreateDetached("grandchild");
  grandchild->transform()->SetParent(child->transform());
  // Components are added in the order g, r, c, so the expected r, c, g must come from the tree and
  // not from the order of adding. Each component gets its OnEnable right after its own Awake,
  // before the next one awakes.
  Add(grandchild.get(), "g");
  Add(root, "r");
  Add(child.get(), "c");
  EXPECT_FALSE(grandchild->activeInHierarchy());
  EXPECT_THAT(journal.lines, IsEmpty());

  root->SetActive(true);
  EXPECT_TRUE(grandchild->activeInHierarchy());
  EXPECT_THAT(journal.Take(),
              ElementsAre("r.Awake", "r.OnEnable", "c.Awake", "c.OnEnable", "g.Awake", "g.OnEnable"));
}

TEST_F(LifecycleTest, UpdatesRunInCreationOrderNotHierarchyOrder) {
  Time::setFixedDeltaTime(1.0f);
  // Created first and later made the parent, yet its Recorder is added after the one on the other
  // object. Hierarchy order would run 2 before 1 and 3; the order of adding gives 1, 2, 3.
  GameObject* second = GameObject::Create("second");
  GameObject* first = GameObject::Create("first");
  Add(first, "1");
  Add(second, "2");
  first->transform()->SetParent(second->transform());
  Add(first, "3");
  journal.Clear();
  Runtime::Tick(0.1f);
  // Each phase passes over all three behaviours before the next phase begins, so no Update runs
  // until the last Start is done.
  EXPECT_THAT(journal.Take(), ElementsAre("1.Start", "2.Start", "3.Start", "1.Update", "2.Update", "3.Update",
                                          "1.LateUpdate", "2.LateUpdate", "3.LateUpdate"));
}

TEST_F(LifecycleTest, DestroyInsideUpdateLetsTheFrameFinishThenTearsDown) {
  Time::setFixedDeltaTime(1.0f);
  GameObject* a = GameObject::Create("a");
  GameObject* b = GameObject::Create("b");
  Recorder* ra = Add(a, "a");
  Add(b, "b");
  // Destruction ends the object's life but not its memory while a Ref remains, so IsAlive can
  // still be asked below.
  Ref<GameObject> keepB(b);
  Runtime::Tick(0.1f);
  journal.Clear();

  // Set after the first frame so that Start is out of the way. Since a updates before b, b still
  // has its Update to come when Destroy is called, and gets it. The callback stays set, so the
  // last Tick calls Destroy on the dead b again, which adds no lines.
  ra->onUpdate = [b](Recorder&) { Object::Destroy(b); };
  Runtime::Tick(0.1f);
  EXPECT_THAT(journal.Take(), ElementsAre("a.Update", "b.Update", "a.LateUpdate", "b.LateUpdate", "b.OnDisable",
                                          "b.OnDestroy"));
  EXPECT_FALSE(keepB->IsAlive());
  Runtime::Tick(0.1f);
  EXPECT_THAT(journal.Take(), ElementsAre("a.Update", "a.LateUpdate"));
}

TEST_F(LifecycleTest, DestroyImmediateOfALaterBehaviourSkipsItSafely) {
  Time::setFixedDeltaTime(1.0f);
  GameObject* a = GameObject::Create("a");
  GameObject* b = GameObject::Create("b");
  Recorder* ra = Add(a, "a");
  Recorder* rb = Add(b, "b");
  Runtime::Tick(0.1f);
  journal.Clear();
  ra->onUpdate = [b](Recorder&) { Object::DestroyImmediate(b); };
  rb->onDestroy = [a](Recorder&) { Object::DestroyImmediate(a); };  // and the caller, mid-hook
  Runtime::Tick(0.1f);
  // There is no b.Update and no LateUpdate for either: both behaviours leave while the Update pass
  // is still running, and the rest of the frame passes them over.
  EXPECT_THAT(journal.Take(),
              ElementsAre("a.Update", "b.OnDisable", "b.OnDestroy", "a.OnDisable", "a.OnDestroy"));
  Runtime::Tick(0.1f);
  EXPECT_THAT(journal.lines, IsEmpty());
}

TEST_F(LifecycleTest, ComponentAddedDuringUpdateStartsNextFrame) {
  Time::setFixedDeltaTime(1.0f);
  GameObject* object = GameObject::Create("a");
  Recorder* first = Add(object, "a");
  Runtime::Tick(0.1f);
  journal.Clear();
  first->onUpdate = [this](Recorder& self) {
    self.onUpdate = nullptr;
    self.gameObject()->AddComponent<Recorder>(&journal, "late");
  };
  Runtime::Tick(0.1f);
  // The new component awakes in the middle of the Update phase but gets neither Update nor
  // LateUpdate in this frame. In the next one its Start precedes every Update, including that of
  // the older component.
  EXPECT_THAT(journal.Take(), ElementsAre("a.Update", "late.Awake", "late.OnEnable", "a.LateUpdate"));
  Runtime::Tick(0.1f);
  EXPECT_THAT(journal.Take(), ElementsAre("late.Start", "a.Update", "late.Update", "a.LateUpdate", "late.LateUpdate"));
}

TEST_F(LifecycleTest, DestroyingATreeDisablesAllThenDestroysAllAndLeavesHusks) {
  GameObject* root = GameObject::Create("root");
  Ref<GameObject> child = GameObject::CreateDetached("child");
  child->transform()->SetParent(root->transform());
  Add(root, "r");
  Ref<Recorder> childRecorder(Add(child.get(), "c"));
  Ref<GameObject> inactive = GameObject::CreateDetached("inactive");
  inactive->SetActive(false);
  Add(inactive.get(), "i");  // never awoken: gets no OnDestroy
  inactive->transform()->SetParent(root->transform());
  journal.Clear();

  // Keeps the memory behind root valid, because root is read and destroyed again further down.
  Ref<GameObject> keepRoot(root);
  Object::DestroyImmediate(root);
  // Teardown makes two passes over the tree, so c is disabled before r sees OnDestroy.
  EXPECT_THAT(journal.Take(), ElementsAre("r.OnDisable", "c.OnDisable", "r.OnDestroy", "c.OnDestroy"));
  EXPECT_FALSE(keepRoot->IsAlive());
  EXPECT_FALSE(child->IsAlive());
  EXPECT_FALSE(childRecorder->IsAlive());
  // A dead object that is still referenced has its links cut: a component loses its gameObject and
  // an object its transform, so holders must expect null here.
  EXPECT_EQ(childRecorder->gameObject(), nullptr);
  EXPECT_EQ(keepRoot->transform(), nullptr);
  EXPECT_EQ(SceneManager::GetActiveScene().rootCount(), 0);

  Object::Destroy(root);  // twice: harmless
  Object::DestroyImmediate(root);
  Runtime::Tick(0.1f);
  EXPECT_THAT(journal.lines, IsEmpty());
}

TEST_F(LifecycleTest, DestroyingAComponentLeavesTheObjectAndRefusesTheTransform) {
  Time::setFixedDeltaTime(1.0f);
  GameObject* object = GameObject::Create("a");
  Recorder* recorder = Add(object, "a");
  journal.Clear();
  Debug::Capture capture;
  Object::Destroy(object->transform());
  Object::DestroyImmediate(object->transform());
  // One error from each of the two calls; the delayed form is refused just like the immediate one.
  EXPECT_EQ(capture.Count(LogType::Error), 2);
  EXPECT_TRUE(object->transform()->IsAlive());

  // Destroyed before its first frame, the recorder still gets Start, Update and LateUpdate, and is
  // torn down when that frame ends.
  Object::Destroy(recorder);
  EXPECT_EQ(object->GetComponent<Recorder>(), recorder);  // until the end of the frame
  Runtime::Tick(0.1f);
  EXPECT_EQ(object->GetComponent<Recorder>(), nullptr);
  EXPECT_TRUE(object->IsAlive());
  EXPECT_THAT(journal.Take(), ElementsAre("a.Start", "a.Update", "a.LateUpdate", "a.OnDisable", "a.OnDestroy"));
}

TEST_F(LifecycleTest, DelayedDestroyWaitsForScaledTime) {
  GameObject* object = GameObject::Create("a");
  Ref<GameObject> keep(object);
  // Two frames reach 0.2 s, short of the delay; the third reaches 0.3 s and destroys the object.
  Object::Destroy(object, 0.25f);
  Runtime::RunFrames(2, 0.1f);
  EXPECT_TRUE(keep->IsAlive());
  Runtime::Tick(0.1f);
  EXPECT_FALSE(keep->IsAlive());
}

TEST_F(LifecycleTest, FrameListsHoldOnlyBehavioursUsingTheHook) {
  // The hooks a type uses are worked out at compile time, so a type without LateUpdate costs
  // nothing in that list.
  static_assert(DetectFrameHooks<UpdateOnly>() == FrameHooks::Update);
  static_assert(DetectFrameHooks<Recorder>() == FrameHooks::All);
  GameObject* object = GameObject::Create("a");
  UpdateOnly* only = object->AddComponent<UpdateOnly>();
  Runtime::RunFrames(3, 0.1f);
  EXPECT_EQ(only->updates, 3);
  const BehaviourRegistry& lists = BehaviourRegistry::instance();
  // The registry is shared by all behaviours, so a count of 1 also means that nothing else is
  // listed.
  EXPECT_EQ(lists.listedCount(FrameHooks::Update), 1u);
  EXPECT_EQ(lists.listedCount(FrameHooks::LateUpdate), 0u);
  EXPECT_EQ(lists.listedCount(FrameHooks::FixedUpdate), 0u);
  only->setEnabled(false);
  // Checked without a Tick in between: disabling takes the behaviour off the list at once.
  EXPECT_EQ(lists.listedCount(FrameHooks::Update), 0u);
}

}  // namespace
}  // namespace engine::test
