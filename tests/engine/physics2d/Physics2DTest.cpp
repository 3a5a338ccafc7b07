/*
 * Checks the 2D physics world: trigger and collision notices, the rules for which colliders pair
 * up, and point, circle and box queries. Box and Circle put a NoticeLog on each object they build,
 * the logs write to one shared list, and Step returns what a single fixed tick added to it. Notice
 * tests compare the exact lines and so fix the delivery order too, while the shape and query tests
 * need no tick.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics2d/BoxCollider2D.h"
#include "engine/physics2d/CircleCollider2D.h"
#include "engine/physics2d/Collision2D.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/physics2d/Physics2DTypes.h"
#include "engine/physics2d/Physics2DWorld.h"
#include "engine/physics2d/Rigidbody2D.h"

namespace engine::test {
namespace {

using Lines = std::vector<std::string>;

// Records 2D notices as "self.Kind:other".
class NoticeLog : public Behaviour {
  ENGINE_OBJECT(NoticeLog, Behaviour)

 public:
  // Borrows the fixture's list, which stays alive until after TearDown has shut the runtime down.
  explicit NoticeLog(Lines* lines) : lines_(lines) {}
  // Declares no per-frame hooks. The physics notices must arrive all the same, as the tests below
  // rely on them.
  std::uint32_t UsedHooks() const override { return FrameHooks::None; }
  void OnTriggerEnter2D(Collider2D* other) override { Add("TriggerEnter", other); }
  void OnTriggerStay2D(Collider2D* other) override { Add("TriggerStay", other); }
  void OnTriggerExit2D(Collider2D* other) override { Add("TriggerExit", other); }
  void OnCollisionEnter2D(Collision2D* c) override { Hit("CollisionEnter", c); }
  void OnCollisionStay2D(Collision2D* c) override { Hit("CollisionStay", c); }
  void OnCollisionExit2D(Collision2D* c) override { Hit("CollisionExit", c); }
  // The collision object from the latest collision notice, not owned. Tests read contacts from it
  // and compare its address between steps.
  Collision2D* last = nullptr;

 private:
  // Asks whether the other collider is alive before reaching for its object, because an Exit can
  // arrive after the collider was destroyed.
  void Add(const char* kind, Collider2D* other) {
    const std::string name = other->IsAlive() ? other->gameObject()->name() : "destroyed";
    lines_->push_back(gameObject()->name() + "." + kind + ":" + name);
  }
  // Each receiver gets the collision from its own side: collider() is its own and otherCollider()
  // is the one written to the log.
  void Hit(const char* kind, Collision2D* c) {
    last = c;
    // The receiver's own collider, or one below its body.
    EXPECT_TRUE(c->collider()->transform()->IsChildOf(transform()));
    Add(kind, c->otherCollider());
  }
  Lines* lines_;
};

// Does for the 2D world what PhysicsTest does for the 3D one, with builders that also attach a
// log.
class Physics2DTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsurePhysics2DTypesRegistered();
    Debug::SetConsoleOutput(false);
    Runtime::Shutdown();
    Physics2DWorld::Instance().ClearState();
    Physics2D::setQueriesHitTriggers(true);
  }
  // Clears the ignore flag of each pair of the 32 layers, so a test that stops early at a failed
  // ASSERT does not pass its layer rules on.
  void TearDown() override {
    Runtime::Shutdown();
    Physics2DWorld::Instance().ClearState();
    for (int a = 0; a < 32; ++a)
      for (int b = 0; b < 32; ++b) Physics2D::IgnoreLayerCollision(a, b, false);
    Debug::SetConsoleOutput(true);
  }
  // The size is the full edge length. The log is attached here, so each box made this way reports
  // its notices without further setup.
  BoxCollider2D* Box(const std::string& name, const Vector2& at, const Vector2& size = Vector2(1, 1)) {
    GameObject* o = GameObject::Create(name);
    o->transform()->setPosition(Vector3(at.x, at.y, 0));
    auto* box = o->AddComponent<BoxCollider2D>();
    box->setSize(size);
    o->AddComponent<NoticeLog>(&lines);
    return box;
  }
  // Same as Box, but with a radius before any scaling by the transform.
  CircleCollider2D* Circle(const std::string& name, const Vector2& at, float radius) {
    GameObject* o = GameObject::Create(name);
    o->transform()->setPosition(Vector3(at.x, at.y, 0));
    auto* circle = o->AddComponent<CircleCollider2D>();
    circle->setRadius(radius);
    o->AddComponent<NoticeLog>(&lines);
    return circle;
  }
  // One tick of one fixed step. Clearing first means the result holds this step's notices only.
  Lines Step() {
    lines.clear();
    Runtime::Tick(Time::fixedDeltaTime());
    return lines;
  }
  Lines lines;
};

TEST_F(Physics2DTest, TriggerEnterStayExitOnBothSidesInOrder) {
  BoxCollider2D* zone = Box("zone", {0, 0}, {2, 2});
  zone->setIsTrigger(true);
  CircleCollider2D* hero = Circle("hero", {5, 0}, 0.5f);
  Rigidbody2D* body = hero->gameObject()->AddComponent<Rigidbody2D>();
  // Kinematic, so only the test moves the hero between steps.
  body->setIsKinematic(true);

  EXPECT_EQ(Step(), (Lines{}));
  body->MovePosition({1.4f, 0});  // touches at 1.5
  EXPECT_FLOAT_EQ(hero->transform()->position().x, 5.0f);  // applied at the physics step
  EXPECT_EQ(Step(), (Lines{"zone.TriggerEnter:hero", "hero.TriggerEnter:zone"}));
  EXPECT_EQ(Step(), (Lines{"zone.TriggerStay:hero", "hero.TriggerStay:zone"}));
  hero->transform()->setPosition({1.51f, 0, 0});
  EXPECT_EQ(Step(), (Lines{"zone.TriggerExit:hero", "hero.TriggerExit:zone"}));
  EXPECT_EQ(Step(), (Lines{}));

  hero->transform()->setPosition({0, 0, 0});
  EXPECT_EQ(Step(), (Lines{"zone.TriggerEnter:hero", "hero.TriggerEnter:zone"}));
  hero->setEnabled(false);
  hero->setEnabled(true);  // back within the step: still the same pair
  EXPECT_EQ(Step(), (Lines{"zone.TriggerStay:hero", "hero.TriggerStay:zone"}));
  Object::Destroy(hero->gameObject());
  Step();  // destroyed at the end of this frame
  // The hero's log was destroyed with it, so the zone alone reports the Exit, and the pair is gone
  // in the step after.
  EXPECT_EQ(Step(), (Lines{"zone.TriggerExit:destroyed"}));
  EXPECT_EQ(Step(), (Lines{}));
}

TEST_F(Physics2DTest, CollisionNoticesCarryBothSidesAndTheContact) {
  BoxCollider2D* wall = Box("wall", {0, 0}, {2, 2});
  // The crate spans x 0.3 to 1.3 and y 0 to 1 against a wall reaching 1 on both axes. The overlap
  // is 0.7 along x and 1 along y, so the shorter way out, and with it the normal, is along x.
  BoxCollider2D* crate = Box("crate", {0.8f, 0.5f}, {1, 1});
  crate->gameObject()->AddComponent<Rigidbody2D>()->setVelocity({1, 0});
  EXPECT_EQ(Step(), (Lines{"wall.CollisionEnter:crate", "crate.CollisionEnter:wall"}));
  Collision2D* seenByCrate = crate->GetComponent<NoticeLog>()->last;
  ASSERT_NE(seenByCrate, nullptr);
  EXPECT_EQ(seenByCrate->gameObject(), wall->gameObject());
  // The wall has no body, so the crate sees none on the other side.
  EXPECT_EQ(seenByCrate->otherRigidbody(), nullptr);
  EXPECT_EQ(seenByCrate->rigidbody(), crate->attachedRigidbody());
  // This is the other side's velocity minus the receiver's own: 0 - 1 = -1.
  EXPECT_NEAR(seenByCrate->relativeVelocity().x, -1.0f, 1e-6f);
  // An ASSERT, because the next line reads contact 0.
  ASSERT_EQ(seenByCrate->contactCount(), 1);
  ContactPoint2D* contact = seenByCrate->GetContact(0);
  EXPECT_NEAR(contact->normal.x, 1.0f, 1e-5f);  // pushes the crate out of the wall, along +x
  EXPECT_NEAR(contact->normal.y, 0.0f, 1e-5f);
  // The crate moved 1/50 before the test: overlap 0.7 - 0.02.
  EXPECT_NEAR(contact->separation, -(0.7f - Time::fixedDeltaTime()), 1e-4f);
  // The wall holds its own view of the same contact, with the normal reversed.
  EXPECT_EQ(wall->GetComponent<NoticeLog>()->last->GetContact(0)->normal.x, -contact->normal.x);

  EXPECT_EQ(Step(), (Lines{"wall.CollisionStay:crate", "crate.CollisionStay:wall"}));
  EXPECT_EQ(crate->GetComponent<NoticeLog>()->last, seenByCrate);  // one object per pair and side
  crate->setIsTrigger(true);  // the pair ends as a collision and begins as a trigger
  // Within one step the collision's Exit lines come before the trigger's Enter lines.
  EXPECT_EQ(Step(), (Lines{"wall.CollisionExit:crate", "crate.CollisionExit:wall", "wall.TriggerEnter:crate",
                           "crate.TriggerEnter:wall"}));
}

// Works through the reasons why overlapping colliders stay silent, then shows that a pair is
// opened and closed as those reasons change.
TEST_F(Physics2DTest, PairRulesBodiesLayersAndSimulation) {
  // Two colliders without a body never meet.
  Box("a", {0, 0});
  Box("b", {0.5f, 0});
  EXPECT_EQ(Step(), (Lines{}));
  // Two colliders of one body never meet each other.
  GameObject* car = GameObject::Create("car");
  car->AddComponent<Rigidbody2D>();
  // Front spans 9.5 to 10.5 and back 10 to 11, so they overlap and only the shared body keeps them
  // apart.
  BoxCollider2D* front = Box("front", {10, 0});
  BoxCollider2D* back = Box("back", {10.5f, 0});
  front->transform()->SetParent(car->transform());
  back->transform()->SetParent(car->transform());
  EXPECT_EQ(Step(), (Lines{}));

  // A body's object hears about its child colliders.
  car->AddComponent<NoticeLog>(&lines);
  // The cone starts at 10.7, inside back (up to 11) and clear of front (up to 10.5), so exactly
  // one pair forms.
  BoxCollider2D* cone = Box("cone", {11.2f, 0});
  // A side's own object hears first, then the object that carries its body, then the other side.
  EXPECT_EQ(Step(), (Lines{"back.CollisionEnter:cone", "car.CollisionEnter:cone", "cone.CollisionEnter:back"}));
  EXPECT_EQ(Step(), (Lines{"back.CollisionStay:cone", "car.CollisionStay:cone", "cone.CollisionStay:back"}));

  cone->gameObject()->setLayer(8);
  // Only back changes layer, which is enough because front takes no part in the pair.
  back->gameObject()->setLayer(9);
  Physics2D::IgnoreLayerCollision(8, 9);
  // The arguments are swapped on purpose: the rule holds in both directions.
  EXPECT_TRUE(Physics2D::GetIgnoreLayerCollision(9, 8));
  EXPECT_EQ(Step(), (Lines{"back.CollisionExit:cone", "car.CollisionExit:cone", "cone.CollisionExit:back"}));
  Physics2D::IgnoreLayerCollision(8, 9, false);
  car->GetComponent<Rigidbody2D>()->setSimulated(false);
  // The layer rule is lifted, so the silence comes from the unsimulated body. There is no Exit
  // either, since the pair had already ended.
  EXPECT_EQ(Step(), (Lines{}));
  car->GetComponent<Rigidbody2D>()->setSimulated(true);
  // The pair starts again with Enter, not Stay.
  EXPECT_EQ(Step(), (Lines{"back.CollisionEnter:cone", "car.CollisionEnter:cone", "cone.CollisionEnter:back"}));
}

// A unit box turned by 45 degrees reaches 0.707 along x, so 0.7 is inside. The point (0.45, 0.45)
// is 0.636 from the centre, beyond the face, which is now 0.5 away in that direction.
TEST_F(Physics2DTest, ShapesFollowRotationAndScale) {
  struct Case {
    const char* what;
    float angle;
    Vector3 scale;
    Vector2 probe;
    bool inside;
  } cases[] = {
      {"corner of the plain box", 0, {1, 1, 1}, {0.49f, 0.49f}, true},
      {"past the corner", 0, {1, 1, 1}, {0.55f, 0.55f}, false},
      {"turned 45 degrees reaches further along x", 45, {1, 1, 1}, {0.7f, 0}, true},
      {"turned 45 degrees loses its corner", 45, {1, 1, 1}, {0.45f, 0.45f}, false},
      {"scaled along x", 0, {3, 1, 1}, {1.4f, 0}, true},
      {"scaled, still thin along y", 0, {3, 1, 1}, {0, 0.6f}, false},
  };
  BoxCollider2D* box = Box("box", {0, 0});
  for (const Case& c : cases) {
    // Angle and scale are both set for each case, so nothing carries over from the one before.
    box->transform()->setEulerAngles({0, 0, c.angle});
    box->transform()->setLocalScale(c.scale);
    EXPECT_EQ(box->OverlapPoint(c.probe), c.inside) << c.what;
    // The world query must agree with the collider's own test; it compares as false when the point
    // is outside.
    EXPECT_EQ(Physics2D::OverlapPoint(c.probe) == box, c.inside) << c.what;
  }
  CircleCollider2D* circle = Circle("ball", {5, 0}, 0.5f);
  // The larger scale sets the radius, 0.5 * 2 = 1, and the offset is scaled as well, 1 * 2 = 2.
  // The circle therefore covers y from 1 to 3.
  circle->transform()->setLocalScale({1, 2, 1});
  circle->setOffset({0, 1});
  EXPECT_TRUE(circle->OverlapPoint({5, 2.9f}));  // centre at y 2, radius 1
  EXPECT_FALSE(circle->OverlapPoint({5, 0.9f}));
  EXPECT_NEAR(circle->bounds().size().x, 2.0f, 1e-5f);
}

// The sensor lies within the floor's area around x = 2, so each query there has two candidates
// until a filter removes one.
TEST_F(Physics2DTest, QueriesFilterLayersAndTriggers) {
  BoxCollider2D* floor = Box("floor", {0, 0}, {10, 1});
  BoxCollider2D* sensor = Box("sensor", {2, 0}, {1, 1});
  sensor->setIsTrigger(true);
  sensor->gameObject()->setLayer(5);
  sensor->transform()->setPosition({2, 0, -1});  // nearer: lower z wins

  EXPECT_EQ(Physics2D::OverlapPoint({2, 0}), sensor);
  // The mask admits layer 0 only, so the floor is returned although the sensor is nearer.
  EXPECT_EQ(Physics2D::OverlapPoint({2, 0}, 1 << 0), floor);
  EXPECT_EQ(Physics2D::OverlapPointAll({2, 0}).size(), 2u);
  Physics2D::setQueriesHitTriggers(false);
  // With triggers switched off the sensor drops out and the floor behind it is found.
  EXPECT_EQ(Physics2D::OverlapPoint({2, 0}), floor);
  Physics2D::setQueriesHitTriggers(true);
  EXPECT_EQ(Physics2D::OverlapCircle({2, 0.95f}, 0.5f), sensor);  // reaches down to 0.45
  EXPECT_EQ(Physics2D::OverlapCircleAll({2, 0.95f}, 0.5f).size(), 2u);
  // The circle's lowest point is 1.1 - 0.5 = 0.6, above both tops at 0.5.
  EXPECT_EQ(Physics2D::OverlapCircle({2, 1.1f}, 0.5f), nullptr);
  EXPECT_EQ(Physics2D::OverlapBoxAll({4, 0}, {0.5f, 0.5f}, 30).size(), 1u);
  // Turned, the box reaches left to 4.95 and down to 0.25, so its bounds overlap the floor's. Its
  // nearest side is still 0.03 from the floor's corner at (5, 0.5), so a test on bounds alone
  // would wrongly report a hit.
  EXPECT_EQ(Physics2D::OverlapBox({5.3f, 0.6f}, {0.5f, 0.5f}, 45), nullptr);  // the turned corner falls short
  floor->setEnabled(false);
  EXPECT_EQ(Physics2D::OverlapBox({4, 0}, {0.5f, 0.5f}, 30), nullptr);
  // A disabled collider has empty bounds, just as queries no longer find it.
  EXPECT_EQ(floor->bounds().size(), Vector3(0, 0, 0));
}

}  // namespace
}  // namespace engine::test
