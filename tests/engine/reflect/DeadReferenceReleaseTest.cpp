#include <gtest/gtest.h>

#include "SceneFixtures.h"
#include "engine/core/Runtime.h"

namespace reflect_scene_test {
namespace {

class DeadReferenceReleaseTest : public ::testing::Test {
 protected:
  void SetUp() override { EnsureSceneTestTypes(); }
  void TearDown() override { Runtime::Shutdown(); }
};

// Destroyed components that refer to each other through registered fields
// are freed at the end of the frame, as if they had no such references.
TEST_F(DeadReferenceReleaseTest, DestroyedObjectsThatReferToEachOtherAreFreed) {
  enum class Shape { Self, Pair, AcrossObjects };
  for (const Shape shape : {Shape::Self, Shape::Pair, Shape::AcrossObjects}) {
    SCOPED_TRACE(static_cast<int>(shape));
    const int freedBefore = Mover::freed;
    GameObject* a = GameObject::Create("A");
    GameObject* b = shape == Shape::AcrossObjects ? GameObject::Create("B") : a;
    Mover* first = a->AddComponent<Mover>();
    Mover* second = shape == Shape::Self ? first : b->AddComponent<Mover>();
    first->buddy = Ref<Mover>(second);
    second->buddy = Ref<Mover>(first);
    const int made = shape == Shape::Self ? 1 : 2;

    Object::DestroyImmediate(a);
    if (b != a) Object::DestroyImmediate(b);
    Runtime::Tick(0.02f);
    EXPECT_EQ(Mover::freed - freedBefore, made);
  }
}

// A destroyed object someone still holds keeps its memory but lets go of
// the objects it referred to; a live object's references are untouched.
TEST_F(DeadReferenceReleaseTest, OnlyDestroyedObjectsLoseTheirReferences) {
  GameObject* dead = GameObject::Create("Dead");
  GameObject* live = GameObject::Create("Live");
  Ref<Mover> held(dead->AddComponent<Mover>());
  Mover* keeper = live->AddComponent<Mover>();
  held->buddy = Ref<Mover>(keeper);
  held->target = Ref<Transform>(live->transform());
  held->marks["live"] = Ref<Transform>(live->transform());
  keeper->buddy = held;

  Object::DestroyImmediate(dead);
  Runtime::Tick(0.02f);
  EXPECT_EQ(held->buddy, nullptr);
  EXPECT_EQ(held->target, nullptr);
  EXPECT_TRUE(held->marks.empty());
  EXPECT_EQ(keeper->buddy, held);
  EXPECT_TRUE(live->IsAlive());
}

}  // namespace
}  // namespace reflect_scene_test
