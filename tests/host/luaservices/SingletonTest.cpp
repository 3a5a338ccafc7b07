/*
 * Checks three singleton bases: how an instance is found, created, replaced and forgotten.
 * MonoSingleton takes a component already in the scene or creates an object under a shared "Boot"
 * object, and either way it ends up in the scene that survives scene changes. Singleton also finds
 * or creates, but stays in the active scene, and a flag on the derived class turns creation off.
 * ASingleton manages a plain class that needs no game object. The small classes at the top count
 * their calls or set that flag, so the tests can observe each path.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"
#include "host/luaservices/ASingleton.h"
#include "host/luaservices/MonoSingleton.h"
#include "host/luaservices/Singleton.h"
#include "tests/support/EmptyWorldTest.h"
#include "engine/core/TypeIds.h"

namespace singleton_test {

// Counts its Init and Dispose calls, so a test can tell a reused instance from one that was set up
// twice.
class AudioHub : public Corvane::MonoSingleton<AudioHub> {
  ENGINE_OBJECT(AudioHub, Corvane::MonoSingleton<AudioHub>)

 public:
  void Init() override { ++inits; }
  void Dispose() override { ++disposals; }
  int inits = 0;
  int disposals = 0;
};

// A second, empty MonoSingleton type, needed to show that different singletons share one "Boot"
// object yet have separate base types.
class SaveHub : public Corvane::MonoSingleton<SaveHub> {
  ENGINE_OBJECT(SaveHub, Corvane::MonoSingleton<SaveHub>)
};

class WorldRoot : public Corvane::Singleton<WorldRoot> {
  ENGINE_OBJECT(WorldRoot, Corvane::Singleton<WorldRoot>)
};

class TemplateRoot : public Corvane::Singleton<TemplateRoot> {
  ENGINE_OBJECT(TemplateRoot, Corvane::Singleton<TemplateRoot>)

 public:
  // With this flag set, Instance() returns null instead of creating an object when none has been
  // placed.
  static constexpr bool kCreatedFromTemplate = true;
};

// No component and no ENGINE_OBJECT: ASingleton creates it directly and calls its Init.
class Counter : public Corvane::ASingleton<Counter> {
 public:
  void Init() { ++inits; }
  int inits = 0;
};

class SingletonTest : public engine::test::EmptyWorldTest {
 protected:
  // Counts exact name matches, which reveals a duplicate that a search returning a single object
  // would hide.
  static int CountNamed(const char* name) {
    int count = 0;
    for (engine::GameObject* o : engine::Object::FindObjectsOfType<engine::GameObject>(true))
      if (o->name() == name) ++count;
    return count;
  }
};

TEST_F(SingletonTest, MonoSingletonCreatesBootOnceAndPlacesEverySingletonUnderIt) {
  engine::Runtime::Tick(0.016f);
  AudioHub* audio = AudioHub::Instance();
  SaveHub* save = SaveHub::Instance();
  ASSERT_NE(audio, nullptr);
  ASSERT_NE(save, nullptr);
  EXPECT_EQ(AudioHub::Instance(), audio);
  // Instance() has run twice by now, but Init only belongs to the creation.
  EXPECT_EQ(audio->inits, 1);

  engine::GameObject* boot = engine::GameObject::Find("Boot");
  ASSERT_NE(boot, nullptr);
  EXPECT_EQ(CountNamed("Boot"), 1);
  EXPECT_EQ(audio->gameObject()->name(), "AudioHub");
  EXPECT_EQ(audio->transform()->parent(), boot->transform());
  EXPECT_EQ(save->transform()->parent(), boot->transform());
  EXPECT_EQ(boot->scene(), engine::SceneManager::dontDestroyOnLoadScene());
}

TEST_F(SingletonTest, MonoSingletonPrefersAComponentOfTheSceneAndKeepsItAlive) {
  engine::GameObject* placed = engine::GameObject::Create("Placed");
  AudioHub* hub = placed->AddComponent<AudioHub>();
  EXPECT_EQ(AudioHub::Instance(), hub);
  // No "Boot" object appears, because the placed component was found and nothing had to be
  // created.
  EXPECT_EQ(engine::GameObject::Find("Boot"), nullptr);
  EXPECT_EQ(placed->scene(), engine::SceneManager::dontDestroyOnLoadScene());
}

TEST_F(SingletonTest, MonoSingletonDestroySelfDisposesForgetsAndDestroysTheObject) {
  AudioHub* hub = AudioHub::Instance();
  const int firstId = hub->GetInstanceID();
  hub->DestroySelf();
  // The counter can still be read here: Dispose runs within DestroySelf, while the object is
  // checked to be gone only after the next tick.
  EXPECT_EQ(hub->disposals, 1);
  // instanceOrNull reports without creating; Instance() would make a new hub at this point and
  // hide whether the old one was forgotten.
  EXPECT_EQ(AudioHub::instanceOrNull(), nullptr);
  engine::Runtime::Tick(0.016f);
  EXPECT_EQ(CountNamed("AudioHub"), 0);
  // Memory may be reused, so tell the instances apart by id.
  AudioHub* again = AudioHub::Instance();
  ASSERT_NE(again, nullptr);
  EXPECT_NE(again->GetInstanceID(), firstId);
}

TEST_F(SingletonTest, SingletonIsFoundOrCreatedNamedAfterItsType) {
  engine::GameObject* placed = engine::GameObject::Create("Map");
  WorldRoot* root = placed->AddComponent<WorldRoot>();
  EXPECT_EQ(WorldRoot::Instance(), root);

  // Destroying the object must also clear the remembered instance, or the next call would return a
  // dead component.
  engine::Object::DestroyImmediate(placed);
  WorldRoot* made = WorldRoot::Instance();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->gameObject()->name(), "WorldRoot");
  // A scene singleton is not moved into the kept-alive scene.
  EXPECT_EQ(made->gameObject()->scene(), engine::SceneManager::GetActiveScene());
}

TEST_F(SingletonTest, SecondSingletonIsDestroyedAtOnceWithItsObjectAndLogged) {
  WorldRoot* first = engine::GameObject::Create("A")->AddComponent<WorldRoot>();
  engine::Debug::Capture capture;
  engine::GameObject* second = engine::GameObject::Create("B");
  // Adding the component is enough to trigger the check; Instance() has not been called for either
  // object. The newcomer loses, and its whole game object goes with it.
  second->AddComponent<WorldRoot>();
  EXPECT_FALSE(second->IsAlive());
  EXPECT_EQ(WorldRoot::Instance(), first);
  EXPECT_TRUE(capture.Contains("There is already a Singleton Instance.", engine::LogType::Error));

  // Assigning the current instance or nothing is not an error.
  capture.Clear();
  WorldRoot::setInstance(first);
  WorldRoot::setInstance(nullptr);
  EXPECT_EQ(capture.Count(engine::LogType::Error), 0);
  EXPECT_TRUE(first->IsAlive());
}

TEST_F(SingletonTest, TemplateSingletonIsNeverCreatedOnDemand) {
  EXPECT_EQ(TemplateRoot::Instance(), nullptr);
  EXPECT_EQ(CountNamed("TemplateRoot"), 0);
  TemplateRoot* placed = engine::GameObject::Create("Map")->AddComponent<TemplateRoot>();
  EXPECT_EQ(TemplateRoot::Instance(), placed);
}

TEST_F(SingletonTest, ASingletonCreatesOnFirstUseAndReleaseForgets) {
  Counter* first = Counter::instance();
  EXPECT_EQ(Counter::instance(), first);
  EXPECT_EQ(first->inits, 1);
  // A count of 1 afterwards proves a new object, since Init on the old one would have made it 2.
  // Addresses are not compared because memory may be reused.
  Counter::Release();
  Counter* second = Counter::instance();
  EXPECT_EQ(second->inits, 1);
}

// Each template instantiation registers its own type between the derived class and Behaviour. The
// name joins base and derived class, with "::" written as "_", so singleton_test::AudioHub ends in
// singleton_test_AudioHub.
TEST_F(SingletonTest, EachSingletonBaseIsItsOwnTypeNamedAfterTheDerivedClass) {
  using engine::TypeIds;
  const engine::TypeId audioBase = Corvane::MonoSingleton<AudioHub>::StaticTypeId();
  EXPECT_EQ(TypeIds::NameOf(audioBase), "MonoSingleton_singleton_test_AudioHub");
  EXPECT_NE(audioBase, Corvane::MonoSingleton<SaveHub>::StaticTypeId());
  EXPECT_EQ(TypeIds::NameOf(Corvane::Singleton<WorldRoot>::StaticTypeId()), "Singleton_singleton_test_WorldRoot");
  EXPECT_TRUE(TypeIds::IsA(AudioHub::StaticTypeId(), audioBase));
  EXPECT_TRUE(TypeIds::IsA(audioBase, engine::Behaviour::StaticTypeId()));
  EXPECT_FALSE(TypeIds::IsA(SaveHub::StaticTypeId(), audioBase));
}

}  // namespace singleton_test
