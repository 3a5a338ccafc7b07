/*
 * Checks when trigger notices are sent and to whom, by ticking the runtime one physics step at a
 * time. TriggerLog components write what they hear into the fixture's shared list, Step empties
 * that list and returns what one tick added, and the tests compare the exact lines. The order in
 * the list is therefore the order of delivery.
 */
#include "tests/engine/physics/PhysicsTest.h"

namespace engine::test {
namespace {

// Records trigger notices as "Enter:other".
class TriggerLog : public Behaviour {
  ENGINE_OBJECT(TriggerLog, Behaviour)

 public:
  // The list is borrowed. It belongs to the fixture, whose TearDown shuts the runtime down before
  // the list is destroyed.
  explicit TriggerLog(std::vector<std::string>* lines) : lines_(lines) {}
  void OnTriggerEnter(Collider* other) override { Add("Enter", other); }
  void OnTriggerStay(Collider* other) override { Add("Stay", other); }
  void OnTriggerExit(Collider* other) override { Add("Exit", other); }

 private:
  void Add(const char* kind, Collider* other) {
    // A destroyed collider's Exit still arrives, with the husk as `other`.
    const std::string name = other->IsAlive() ? other->gameObject()->name() : "destroyed";
    lines_->push_back(gameObject()->name() + "." + kind + ":" + name);
  }
  std::vector<std::string>* lines_;
};

// Holds the list that all listeners of one test share.
class TriggerTest : public PhysicsTest {
 protected:
  // Ticks by exactly one fixed time step and returns a copy, so a later Step cannot change a
  // result already taken.
  std::vector<std::string> Step() {
    lines.clear();
    Runtime::Tick(Time::fixedDeltaTime());
    return lines;
  }
  void Listen(Collider* collider) { collider->gameObject()->AddComponent<TriggerLog>(&lines); }

  std::vector<std::string> lines;
};

// Follows one pair through its whole life. The mover is kinematic, so it goes only where the test
// puts it, and the zone spans -1 to 1.
TEST_F(TriggerTest, EnterStayExitAcrossStepsUntilDestroyed) {
  BoxCollider* zone = Box("zone", {0, 0, 0}, {2, 2, 2});
  zone->setIsTrigger(true);
  BoxCollider* mover = Box("mover", {5, 0, 0});
  mover->gameObject()->AddComponent<Rigidbody>()->setIsKinematic(true);
  Listen(zone);
  Listen(mover);

  EXPECT_TRUE(Step().empty());
  mover->GetComponent<Rigidbody>()->MovePosition({0.5f, 0, 0});
  EXPECT_EQ(mover->transform()->position().x, 5.0f);  // applied at the physics step
  // At x = 0.5 the mover overlaps the zone, and the trigger's side is told first.
  EXPECT_EQ(Step(), (Names{"zone.Enter:mover", "mover.Enter:zone"}));
  EXPECT_EQ(Step(), (Names{"zone.Stay:mover", "mover.Stay:zone"}));
  // Setting the transform directly takes effect without MovePosition, and the next step sees the
  // pair as ended.
  mover->transform()->setPosition({5, 0, 0});
  EXPECT_EQ(Step(), (Names{"zone.Exit:mover", "mover.Exit:zone"}));
  EXPECT_TRUE(Step().empty());

  mover->transform()->setPosition({0, 0, 0});
  EXPECT_EQ(Step(), (Names{"zone.Enter:mover", "mover.Enter:zone"}));
  Object::Destroy(mover->gameObject());
  Step();  // destroyed at the end of this frame
  // One line only: the mover's own log went away with its object, so just the zone is left to hear
  // the Exit.
  EXPECT_EQ(Step(), (Names{"zone.Exit:destroyed"}));
  EXPECT_TRUE(Step().empty());
}

// Nothing is moved by the test, so each Enter and Exit comes from switching a collider. Only the
// zone listens, which gives one line per step.
TEST_F(TriggerTest, DisablingEitherColliderEndsThePair) {
  BoxCollider* zone = Box("zone", {0, 0, 0}, {2, 2, 2});
  zone->setIsTrigger(true);
  BoxCollider* body = Box("body", {0, 0, 0});
  body->gameObject()->AddComponent<Rigidbody>();
  Listen(zone);

  EXPECT_EQ(Step(), (Names{"zone.Enter:body"}));
  body->setEnabled(false);
  EXPECT_EQ(Step(), (Names{"zone.Exit:body"}));
  body->setEnabled(true);
  EXPECT_EQ(Step(), (Names{"zone.Enter:body"}));
  zone->gameObject()->SetActive(false);
  zone->gameObject()->SetActive(true);  // off and on within one step: the pair continues
  EXPECT_EQ(Step(), (Names{"zone.Stay:body"}));
  zone->setEnabled(false);
  EXPECT_EQ(Step(), (Names{"zone.Exit:body"}));
}

// A pair is notified when at least one side is a trigger, at least one has a body, and their
// layers are not set to ignore each other. The last row meets the first two conditions and fails
// on the third alone.
TEST_F(TriggerTest, PairRuleNeedsATriggerAndABody) {
  const struct {
    bool triggerA, triggerB, bodyA, bodyB, ignoreLayers;
    bool notified;
  } cases[] = {
      {true, false, false, true, false, true},   {true, false, true, false, false, true},
      {true, true, true, false, false, true},    {true, false, false, false, false, false},
      {false, false, true, true, false, false},  {true, false, false, true, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.triggerA << c.triggerB << c.bodyA << c.bodyB << c.ignoreLayers);
    // Each row needs a fresh world, or the colliders and pairs of the row before would add notices
    // of their own.
    Runtime::Shutdown();
    PhysicsWorld::Instance().ClearTriggerState();
    BoxCollider* a = Box("a", {0, 0, 0}, Vector3::one(), 0);
    // The boxes overlap from x = 0 to 0.5, so overlap is never the reason for silence.
    BoxCollider* b = Box("b", {0.5f, 0, 0}, Vector3::one(), 8);
    a->setIsTrigger(c.triggerA);
    b->setIsTrigger(c.triggerB);
    if (c.bodyA) a->gameObject()->AddComponent<Rigidbody>();
    if (c.bodyB) b->gameObject()->AddComponent<Rigidbody>();
    Physics::IgnoreLayerCollision(0, 8, c.ignoreLayers);
    Listen(a);
    Listen(b);
    const std::vector<std::string> notices = Step();
    // Both sides listen, so a notified pair gives two Enter lines.
    EXPECT_EQ(notices.size(), c.notified ? 2u : 0u);
  }
  // The fixture does not reset the layer table, so the test puts it back itself.
  Physics::IgnoreLayerCollision(0, 8, false);
}

// Both children belong to the root's body, so they overlap fully and still stay silent, although
// one is a trigger.
TEST_F(TriggerTest, CollidersOfOneBodyDoNotTriggerEachOther) {
  GameObject* root = GameObject::Create("root");
  root->AddComponent<Rigidbody>();
  BoxCollider* part = Box("part", {0, 0, 0});
  part->setIsTrigger(true);
  part->transform()->SetParent(root->transform());
  BoxCollider* other = Box("other", {0, 0, 0});
  other->transform()->SetParent(root->transform());
  root->AddComponent<TriggerLog>(&lines);
  Listen(other);
  EXPECT_TRUE(Step().empty());

  // A static collider outside the body does trigger, and the body's object hears it.
  Box("wall", {0.5f, 0, 0});
  // The wall overlaps both children, but only the pair with the trigger part counts. The part has
  // no log, so the line comes from the root, which carries the body.
  EXPECT_EQ(Step(), (Names{"root.Enter:wall"}));
}

}  // namespace
}  // namespace engine::test
