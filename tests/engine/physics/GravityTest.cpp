/*
 * Steps rigid bodies a known number of fixed steps and compares height and speed with the closed
 * form of the integration. The expected values count on one physics step for each Tick of
 * fixedDeltaTime. Gravity is shared by the tests, so it is put back after each.
 */
#include "tests/engine/physics/PhysicsTest.h"

namespace engine::test {
namespace {

class GravityTest : public PhysicsTest {
 protected:
  // The default is restored here because the first test reads gravity without setting it.
  void TearDown() override {
    Physics::setGravity({0, -9.81f, 0});
    PhysicsTest::TearDown();
  }
  static Rigidbody* Body(float height) {
    GameObject* object = GameObject::Create("body");
    object->transform()->setPosition({0, height, 0});
    return object->AddComponent<Rigidbody>();
  }
  static void Steps(int count) {
    for (int i = 0; i < count; ++i) Runtime::Tick(Time::fixedDeltaTime());
  }
};

TEST_F(GravityTest, DefaultsToEarthGravity) {
  EXPECT_EQ(Physics::gravity(), Vector3(0, -9.81f, 0));
}

TEST_F(GravityTest, OnlyFreeBodiesThatUseGravityFall) {
  const struct {
    bool kinematic, useGravity, active, falls;
  } cases[] = {{false, true, true, true},
               {true, true, true, false},
               {false, false, true, false},
               {false, true, false, false}};
  for (const auto& k : cases) {
    SCOPED_TRACE(testing::Message() << k.kinematic << k.useGravity << k.active);
    // Drops the previous case's body before the next one is made.
    Runtime::Shutdown();
    Rigidbody* body = Body(10);
    body->setIsKinematic(k.kinematic);
    body->setUseGravity(k.useGravity);
    body->gameObject()->SetActive(k.active);
    Steps(10);
    const float dt = Time::fixedDeltaTime();
    // Semi-implicit Euler: the speed grows first, then moves the body.
    const float fallen = k.falls ? 9.81f * dt * dt * (10 * 11 / 2) : 0.0f;
    // After n steps the fall is g * dt * dt * (1 + 2 + ... + n), and ten steps sum to 55. With a
    // dt of 0.02, say, that is a fall of about 0.216 and a speed of 1.962.
    EXPECT_NEAR(body->transform()->position().y, 10 - fallen, 1e-4f);
    EXPECT_NEAR(body->velocity().y, k.falls ? -9.81f * dt * 10 : 0.0f, 1e-4f);
  }
}

TEST_F(GravityTest, ChangingGravityTakesEffectAtTheNextStep) {
  Rigidbody* body = Body(0);
  Steps(5);
  const Vector3 speed = body->velocity();
  EXPECT_LT(speed.y, 0);

  Physics::setGravity(Vector3::zero());
  const float before = body->transform()->position().y;
  Steps(5);
  // Exact equality holds because a step without gravity adds nothing to the velocity.
  EXPECT_EQ(body->velocity(), speed);  // coasting
  EXPECT_NEAR(body->transform()->position().y, before + speed.y * 5 * Time::fixedDeltaTime(), 1e-4f);

  Physics::setGravity({4, 20, 0});
  Steps(5);
  // The body had no sideways speed, so x shows the new gravity alone, while y adds to the speed
  // kept from before.
  EXPECT_NEAR(body->velocity().x, 4 * 5 * Time::fixedDeltaTime(), 1e-4f);
  EXPECT_NEAR(body->velocity().y, speed.y + 20 * 5 * Time::fixedDeltaTime(), 1e-4f);
}

TEST_F(GravityTest, DestroyedBodiesLeaveTheStep) {
  Rigidbody* body = Body(0);
  Rigidbody* other = Body(0);
  Object::Destroy(body);
  Steps(3);  // a stale entry would be stepped (and read freed memory under ASan)
  // The other body still falls, which shows that the steps ran after the removal.
  EXPECT_LT(other->transform()->position().y, 0);
}

}  // namespace
}  // namespace engine::test
