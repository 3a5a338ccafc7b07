/*
 * Drives a CharacterController against boxes, ramps, triggers and other controllers, and checks
 * where it ends up, which collision flags Move returns and what its callbacks report. The fixture
 * lays a floor with its top at y = 0, and Character places a capsule on it and settles it with a
 * short downward move. Tests with a table of cases shut the runtime down and build the scene again
 * for each case, so no case inherits colliders from the one before. Walker makes moves from inside
 * the frame loop, and HitLog records the callbacks.
 */
#include <cmath>

#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/ControllerColliderHit.h"
#include "tests/engine/physics/PhysicsTest.h"

namespace engine::test {
namespace {

// The gap the controller keeps to whatever it touches. No test sets it, so it must equal the
// controller's default; nearly all expected resting positions are a surface plus or minus this
// value.
constexpr float kSkin = 0.08f;
constexpr float kFrame = 1.0f / 60.0f;

// Moves its controller by a fixed offset every Update, or at a speed through
// SimpleMove, so the moves run inside the frame loop.
class Walker : public Behaviour {
  ENGINE_OBJECT(Walker, Behaviour)

 public:
  std::uint32_t UsedHooks() const override { return FrameHooks::Update; }
  void Update() override {
    auto* controller = GetComponent<CharacterController>();
    if (simple) {
      controller->SimpleMove(motion);
    } else {
      controller->Move(motion);
    }
  }
  // An offset per frame when passed to Move, but a velocity in units per second when simple is
  // set.
  Vector3 motion;
  bool simple = false;
};

// A copy of one reported hit, name included, so that a test can examine it after the callback has
// returned.
struct SeenHit {
  std::string collider;
  Vector3 point, normal, direction;
  float length;
};

// Goes on the character or on a trigger zone, so both sides of a trigger event can be compared.
// Entries keep the order in which the callbacks came.
class HitLog : public Behaviour {
  ENGINE_OBJECT(HitLog, Behaviour)

 public:
  void OnControllerColliderHit(ControllerColliderHit* hit) override {
    hits.push_back({hit->gameObject()->name(), hit->point(), hit->normal(), hit->moveDirection(), hit->moveLength()});
  }
  void OnTriggerEnter(Collider* other) override { triggers.push_back("Enter:" + other->gameObject()->name()); }
  void OnTriggerExit(Collider* other) override { triggers.push_back("Exit:" + other->gameObject()->name()); }
  std::vector<SeenHit> hits;
  std::vector<std::string> triggers;
};

class CharacterControllerTest : public PhysicsTest {
 protected:
  void SetUp() override {
    PhysicsTest::SetUp();
    // Runtime::Shutdown removes this floor too, so a test that calls it between cases has to add
    // the floor again.
    Box("floor", {0, -0.5f, 0}, {40, 1, 40});
  }
  void TearDown() override {
    // Layer ignoring is a global physics setting that would outlast the scene, so it is cleared
    // even if a test stopped halfway.
    Physics::IgnoreLayerCollision(0, 8, false);
    PhysicsTest::TearDown();
  }

  // A 2-high, 0.5-radius capsule whose object sits at its feet, standing on the floor.
  static CharacterController* Character(const Vector3& feet = {0, 0, 0}) {
    GameObject* object = GameObject::Create("character");
    object->transform()->setPosition(feet + Vector3(0, kSkin, 0));
    auto* controller = object->AddComponent<CharacterController>();
    // Half of the 2-unit height, which puts the capsule's bottom at the object's origin. Feet
    // relies on this when it returns the plain transform position.
    controller->setCenter({0, 1, 0});
    controller->Move({0, -0.2f, 0});  // settle onto the ground
    return controller;
  }
  static Vector3 Feet(const CharacterController* c) { return c->transform()->position(); }
  // Combines the flags of all steps, so a contact made in just one of them still shows in the
  // result.
  static CollisionFlags WalkSteps(CharacterController* c, const Vector3& step, int steps) {
    CollisionFlags all = CollisionFlags::None;
    for (int i = 0; i < steps; ++i) all |= c->Move(step);
    return all;
  }
  // A ramp whose top face leaves the floor at x = 1 and rises towards +x.
  static void Ramp(float degrees) {
    const float a = degrees * Mathf::Deg2Rad;
    // Places the centre so that the low end of the top face lands exactly on (1, 0). From that
    // corner the centre is 5 along the slope, (cos a, sin a), and 0.5 against the face's normal,
    // (-sin a, cos a). The surface height at x is therefore (x - 1) * tan a.
    BoxCollider* ramp = Box("ramp", {1 + 5 * std::cos(a) + 0.5f * std::sin(a), 5 * std::sin(a) - 0.5f * std::cos(a), 0},
                            {10, 1, 6});
    ramp->transform()->setRotation(Quaternion::Euler(0, 0, degrees));
  }
};

TEST_F(CharacterControllerTest, SettlesOnTheFloorAndReportsBelow) {
  CharacterController* c = Character({0, 0, 0});
  EXPECT_TRUE(c->isGrounded());
  EXPECT_EQ(c->collisionFlags(), CollisionFlags::Below);
  EXPECT_NEAR(Feet(c).y, kSkin, 2e-3f);
}

TEST_F(CharacterControllerTest, SlidesAlongAWallKeepingTheMotionAlongIt) {
  // Wall face at z = 2; the motion leaves at `degrees` from the wall's normal.
  const struct {
    float degrees;
    bool reachesWall;
  } cases[] = {{0, true}, {45, true}, {80, true}, {85, false}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.degrees);
    Runtime::Shutdown();
    Box("floor", {0, -0.5f, 0}, {40, 1, 40});
    Box("wall", {0, 1, 2.5f}, {40, 2, 1});
    CharacterController* c = Character();
    const float a = k.degrees * Mathf::Deg2Rad;
    // The capsule can go as far as z = 2 - 0.5 - 0.08 = 1.42. At 80 degrees the motion asks for z
    // = 12 * cos 80 = 2.08 and meets the wall; at 85 degrees it asks for 1.05 and ends short of
    // it.
    const Vector3 motion = Vector3(std::sin(a), 0, std::cos(a)) * 12.0f;
    const CollisionFlags flags = c->Move(motion);
    EXPECT_EQ(HasFlag(flags, CollisionFlags::Sides), k.reachesWall);
    EXPECT_TRUE(HasFlag(flags, CollisionFlags::Below));
    const Vector3 feet = Feet(c);
    EXPECT_NEAR(feet.x, motion.x, 0.02f);  // the part along the wall is kept whole
    EXPECT_NEAR(feet.z, k.reachesWall ? 2 - 0.5f - kSkin : motion.z, 0.02f);
    EXPECT_NEAR(feet.y, kSkin, 0.01f);
  }
}

TEST_F(CharacterControllerTest, ClimbsStepsUpToStepOffsetOnly) {
  // The heights 0.28 and 0.33 bracket the 0.3 offset closely. The last case shows that an offset
  // of 0 refuses even a 0.1 step, while 0.45 passes once the offset is raised to 0.5.
  const struct {
    float height, stepOffset;
    bool climbed;
  } cases[] = {{0.1f, 0.3f, true},  {0.28f, 0.3f, true},  {0.33f, 0.3f, false},
               {0.6f, 0.3f, false}, {0.45f, 0.5f, true}, {0.1f, 0.0f, false}};
  for (const auto& k : cases) {
    SCOPED_TRACE(testing::Message() << k.height << " with stepOffset " << k.stepOffset);
    Runtime::Shutdown();
    Box("floor", {0, -0.5f, 0}, {40, 1, 40});
    Box("step", {3, k.height / 2, 0}, {4, k.height, 6});  // from x = 1 to 5
    CharacterController* c = Character();
    c->setStepOffset(k.stepOffset);
    // 60 steps of 0.05 add up to 3 units, so a character that climbs without losing any motion
    // stands at x = 3, in the middle of the step.
    const CollisionFlags flags = WalkSteps(c, {0.05f, 0, 0}, 60);
    const Vector3 feet = Feet(c);
    if (k.climbed) {
      EXPECT_NEAR(feet.y, k.height + kSkin, 0.01f);
      EXPECT_NEAR(feet.x, 3.0f, 0.01f);
      EXPECT_TRUE(c->isGrounded());
    } else {
      // Held at the step's edge or face: a low edge meets the round bottom
      // further on than a face meets the side.
      EXPECT_NEAR(feet.y, kSkin, 0.01f);
      EXPECT_LT(feet.x, 0.9f);
      // The 0.6 step rises above the centre of the round bottom, at 0.08 + 0.5 = 0.58, so its face
      // meets the capsule's side at x = 1 - 0.5 - 0.08 = 0.42. That is the earliest possible stop.
      EXPECT_GT(feet.x, 1 - 0.5f - kSkin - 0.01f);
      EXPECT_TRUE(HasFlag(flags, CollisionFlags::Sides));
    }
  }
}

TEST_F(CharacterControllerTest, StaysOnTheGroundOverDropsUpToStepOffset) {
  // The step offset is left at its default here, so that default has to lie between 0.28 and 0.5
  // for these cases to hold.
  const struct {
    float drop;
    bool followsGround;
  } cases[] = {{0.1f, true}, {0.28f, true}, {0.5f, false}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.drop);
    Runtime::Shutdown();
    Box("upper", {-5, -0.5f, 0}, {10, 1, 10});  // ends at x = 0
    Box("lower", {5, -0.5f - k.drop, 0}, {10, 1, 10});
    CharacterController* c = Character({-1, 0, 0});
    WalkSteps(c, {0.05f, 0, 0}, 40);  // to x = 1: off the upper floor
    EXPECT_EQ(c->isGrounded(), k.followsGround);
    if (k.followsGround) {
      EXPECT_NEAR(Feet(c).y, kSkin - k.drop, 0.01f);
    } else {
      // Move has no gravity: the capsule left the ground where its round bottom,
      // rolling over the edge, met it at the slope limit.
      const float rolled = 0.5f * (1 - std::cos(45 * Mathf::Deg2Rad));
      // Rolled is 0.5 * (1 - cos 45) = 0.146, which puts the feet near 0.08 - 0.146 = -0.066. The
      // two checks allow a little more room above than below, because the capsule may leave the
      // edge slightly before the limit but must not sink further.
      EXPECT_NEAR(Feet(c).y, kSkin - rolled, 0.05f);
      EXPECT_GT(Feet(c).y, kSkin - rolled - 0.01f);
    }
  }
}

TEST_F(CharacterControllerTest, SlopesSteeperThanTheLimitAreWalls) {
  // The same 50 degree ramp is a wall at a limit of 45 and a path at 60, and 30 degrees is refused
  // at 25, so it is the limit that decides and not the angle alone.
  const struct {
    float degrees;
    float slopeLimit;
    bool climbed;
  } cases[] = {{20, 45, true}, {40, 45, true}, {50, 45, false}, {60, 45, false}, {50, 60, true}, {30, 25, false}};
  for (const auto& k : cases) {
    SCOPED_TRACE(testing::Message() << k.degrees << " against " << k.slopeLimit);
    Runtime::Shutdown();
    Box("floor", {0, -0.5f, 0}, {40, 1, 40});
    Ramp(k.degrees);
    CharacterController* c = Character();
    c->setSlopeLimit(k.slopeLimit);
    // The small downward part keeps the capsule pressed to the ground; without it, nothing in Move
    // would pull it back down. Over 80 steps the motion asks for 4 units along x.
    for (int i = 0; i < 80; ++i) c->Move({0.05f, -0.02f, 0});
    const Vector3 feet = Feet(c);
    if (k.climbed) {
      // On the ramp's face: the capsule's lowest point rests on the slope.
      EXPECT_GT(feet.x, 3.0f);
      const float surface = (feet.x - 1) * std::tan(k.degrees * Mathf::Deg2Rad);
      // A loose lower bound. The round bottom touches the slope uphill of the feet, so the feet
      // themselves hang a little above the surface at their own x.
      EXPECT_GT(feet.y, surface - 0.5f);
      EXPECT_TRUE(c->isGrounded());
    } else {
      EXPECT_LT(feet.x, 1.0f);
      EXPECT_LT(feet.y, 0.3f);
    }
  }
}

TEST_F(CharacterControllerTest, FallsUnderGravityAndIsGroundedOnLanding) {
  GameObject* object = GameObject::Create("character");
  // Built by hand because Character would move the capsule down and settle it. This one has to
  // start in the air.
  object->transform()->setPosition({0, 3, 0});
  auto* c = object->AddComponent<CharacterController>();
  c->setCenter({0, 1, 0});
  auto* walker = object->AddComponent<Walker>();
  walker->simple = true;
  walker->motion = {1.2f, 5, 0};  // y is ignored

  // A third of a second of falling: with gravity at 9.81 that gives a speed of about -3.3 and a
  // drop of about 0.5 from y = 3, so it is still well above the floor.
  Runtime::RunFrames(20, kFrame);
  EXPECT_FALSE(c->isGrounded());
  EXPECT_LT(c->velocity().y, -2.0f);
  EXPECT_NEAR(c->velocity().x, 1.2f, 1e-3f);
  EXPECT_LT(Feet(c).y, 3.0f);
  Runtime::RunFrames(60, kFrame);
  EXPECT_TRUE(c->isGrounded());
  EXPECT_NEAR(Feet(c).y, kSkin, 0.01f);
  EXPECT_NEAR(c->velocity().y, 0.0f, 1e-3f);
  // 1.2 units per second over all 80 frames is 1.6, so the horizontal speed is the same in the air
  // as on the ground.
  EXPECT_NEAR(Feet(c).x, 1.2f * 80 * kFrame, 0.01f);
}

TEST_F(CharacterControllerTest, CeilingStopsARiseWithAbove) {
  Box("ceiling", {0, 3.5f, 0}, {40, 1, 40});  // underside at 3
  CharacterController* c = Character();
  const CollisionFlags flags = c->Move({0.5f, 2, 0});
  EXPECT_TRUE(HasFlag(flags, CollisionFlags::Above));
  EXPECT_FALSE(c->isGrounded());
  // The top of the capsule is 2 above the feet and stops a skin below the ceiling, so the feet
  // reach 0.92 and not the 2.08 that the motion asked for.
  EXPECT_NEAR(Feet(c).y + 2, 3 - kSkin, 0.01f);
  EXPECT_NEAR(Feet(c).x, 0.5f, 0.01f);
  // From 0.92 the floor is 0.84 away, so a move of 1 down must reach it.
  EXPECT_TRUE(HasFlag(c->Move({0, -1, 0}), CollisionFlags::Below));
}

TEST_F(CharacterControllerTest, MovesShorterThanMinMoveDistanceAreSkipped) {
  // The last case has no minimum at all, yet a motion of zero length is still skipped.
  const struct {
    float minimum, length;
    bool moved;
  } cases[] = {{0.001f, 0.0005f, false}, {0.001f, 0.002f, true}, {0.1f, 0.09f, false}, {0.1f, 0.11f, true},
               {0.0f, 0.0f, false}};
  for (const auto& k : cases) {
    SCOPED_TRACE(testing::Message() << k.minimum << " " << k.length);
    Runtime::Shutdown();
    Box("floor", {0, -0.5f, 0}, {40, 1, 40});
    CharacterController* c = Character();
    c->setMinMoveDistance(k.minimum);
    const float before = Feet(c).x;
    const CollisionFlags flags = c->Move({k.length, 0, 0});
    // The tolerance is finer than the shortest skipped length, 0.0005, so a move made by mistake
    // would be noticed.
    EXPECT_NEAR(Feet(c).x - before, k.moved ? k.length : 0.0f, 1e-4f);
    // A skipped move touches nothing and leaves the last move's state.
    EXPECT_EQ(flags, k.moved ? CollisionFlags::Below : CollisionFlags::None);
    EXPECT_TRUE(c->isGrounded());
  }
}

TEST_F(CharacterControllerTest, FastMovesDoNotPassThinWalls) {
  Box("thin", {5, 1, 0}, {0.02f, 2, 40});
  CharacterController* c = Character();
  // One move crosses the wall's 0.02 thickness many times over, so testing just the end position
  // would miss it. The near face is at 4.99, which stops the feet at 4.41.
  EXPECT_TRUE(HasFlag(c->Move({1000, 0, 0}), CollisionFlags::Sides));
  EXPECT_NEAR(Feet(c).x, 5 - 0.01f - 0.5f - kSkin, 0.01f);

  // Falling fast onto a thin plate lands on it.
  Box("plate", {20, 5, 0}, {4, 0.02f, 4});
  // Placed through the transform, and the next Move has to start from there. The plate's top is at
  // 5.01, so the feet should come to rest at 5.09.
  c->transform()->setPosition({20, 50, 0});
  EXPECT_TRUE(HasFlag(c->Move({0, -500, 0}), CollisionFlags::Below));
  EXPECT_NEAR(Feet(c).y, 5.01f + kSkin, 0.01f);
}

TEST_F(CharacterControllerTest, WhatStandsInTheWayBlocksUnlessTriggerIgnoredOrOptedOut) {
  enum class Obstacle { Box, Trigger, BoxOnIgnoredLayer, Controller, ControllerWithoutCollisions };
  const struct {
    Obstacle obstacle;
    bool blocks;
  } cases[] = {{Obstacle::Box, true},
               {Obstacle::Trigger, false},
               {Obstacle::BoxOnIgnoredLayer, false},
               {Obstacle::Controller, true},
               {Obstacle::ControllerWithoutCollisions, false}};
  for (const auto& k : cases) {
    SCOPED_TRACE(static_cast<int>(k.obstacle));
    Runtime::Shutdown();
    Box("floor", {0, -0.5f, 0}, {40, 1, 40});
    // Called for every case with true or false, so the case after the ignored layer gets its
    // collisions back.
    Physics::IgnoreLayerCollision(0, 8, k.obstacle == Obstacle::BoxOnIgnoredLayer);
    float face = 3;  // x of the obstacle's near side
    if (k.obstacle == Obstacle::Controller || k.obstacle == Obstacle::ControllerWithoutCollisions) {
      // At x = 3.5 with a radius of 0.5 this capsule's near side is also at x = 3. Both stand on z
      // = 0 and meet head on, so the same stopping point fits the boxes and the controllers.
      CharacterController* other = Character({3.5f, 0, 0});
      other->setDetectCollisions(k.obstacle == Obstacle::Controller);
    } else {
      const int layer = k.obstacle == Obstacle::BoxOnIgnoredLayer ? 8 : 0;
      Box("obstacle", {3.5f, 1, 0}, {1, 2, 4}, layer)->setIsTrigger(k.obstacle == Obstacle::Trigger);
    }
    CharacterController* c = Character();
    const CollisionFlags flags = c->Move({10, 0, 0});
    EXPECT_EQ(HasFlag(flags, CollisionFlags::Sides), k.blocks);
    EXPECT_NEAR(Feet(c).x, k.blocks ? face - 0.5f - kSkin : 10.0f, 0.01f);
  }
}

TEST_F(CharacterControllerTest, StopsInACornerBetweenTwoWalls) {
  Box("east", {2.5f, 1, 0}, {1, 2, 10});   // face at x = 2
  Box("north", {0, 1, 2.5f}, {10, 2, 1});  // face at z = 2
  CharacterController* c = Character();
  // The east wall is met first, when x reaches 1.42 and z is about 1.18. The rest of the motion
  // slides along z until the north wall stops it at 1.42, and nothing may slip back out along x.
  const CollisionFlags flags = c->Move({6, 0, 5});
  EXPECT_TRUE(HasFlag(flags, CollisionFlags::Sides));
  EXPECT_NEAR(Feet(c).x, 2 - 0.5f - kSkin, 0.01f);
  EXPECT_NEAR(Feet(c).z, 2 - 0.5f - kSkin, 0.01f);
  EXPECT_NEAR(Feet(c).y, kSkin, 0.01f);
}

TEST_F(CharacterControllerTest, TriggersHearTheControllerEnterAndLeave) {
  BoxCollider* zone = Box("zone", {3, 1, 0}, {1, 2, 4});
  zone->setIsTrigger(true);
  auto* zoneLog = zone->gameObject()->AddComponent<HitLog>();
  CharacterController* c = Character();
  auto* log = c->gameObject()->AddComponent<HitLog>();
  auto* walker = c->gameObject()->AddComponent<Walker>();
  walker->motion = {0.1f, 0, 0};

  // The zone covers x from 2.5 to 3.5. The front of the capsule is at 0.1 per frame plus 0.5, so
  // it reaches the zone after 20 frames.
  Runtime::RunFrames(15, kFrame);  // front of the capsule at 2.0
  EXPECT_TRUE(log->triggers.empty());
  // 25 frames in all, with the front at 3.0, inside the zone. The overlap lasts several frames but
  // must give a single Enter.
  Runtime::RunFrames(10, kFrame);
  EXPECT_EQ(log->triggers, (Names{"Enter:zone"}));
  EXPECT_EQ(zoneLog->triggers, (Names{"Enter:character"}));
  // After 55 frames the centre is at 5.5 and the back at 5.0, so the zone has been left. Both logs
  // must end with one Enter followed by one Exit.
  Runtime::RunFrames(30, kFrame);  // back of the capsule past 3.5
  EXPECT_EQ(log->triggers, (Names{"Enter:zone", "Exit:zone"}));
  EXPECT_EQ(zoneLog->triggers, (Names{"Enter:character", "Exit:character"}));
}

TEST_F(CharacterControllerTest, HitsReportPointNormalDirectionAndLength) {
  Box("wall", {3.5f, 1, 0}, {1, 2, 4});  // face at x = 3
  CharacterController* c = Character();
  // Added after Character has settled the capsule, so the floor hit checked at the end comes from
  // the move below and not from the settling.
  auto* log = c->gameObject()->AddComponent<HitLog>();
  c->Move({4, 0, 0});

  const SeenHit* wall = nullptr;
  for (const SeenHit& hit : log->hits) {
    if (hit.collider == "wall") wall = &hit;
  }
  ASSERT_NE(wall, nullptr);
  // The loop above keeps the last wall hit it finds, so this makes sure there was exactly one.
  EXPECT_EQ(std::count_if(log->hits.begin(), log->hits.end(), [](const SeenHit& h) { return h.collider == "wall"; }),
            1);
  EXPECT_NEAR(wall->normal.x, -1, 1e-3f);
  EXPECT_NEAR(wall->direction.x, 1, 1e-3f);
  EXPECT_NEAR(wall->point.x, 3, 0.01f);
  // The length is the distance travelled up to the contact, 2.42, and not the 4 units requested.
  EXPECT_NEAR(wall->length, 3 - 0.5f - kSkin, 0.01f);
  // The floor under the feet is met too, from above.
  const bool floor = std::any_of(log->hits.begin(), log->hits.end(), [](const SeenHit& h) {
    return h.collider == "floor" && h.normal.y > 0.99f;
  });
  EXPECT_TRUE(floor);
}

TEST_F(CharacterControllerTest, DisabledControllerDoesNotMoveAndLeavesTheWorld) {
  CharacterController* c = Character();
  RaycastHit hit;
  // The controller is itself a collider: the ray comes down from y = 5 and meets its top before
  // the floor. Once it is disabled, the same ray has to go through to the floor.
  ASSERT_TRUE(Physics::Raycast({0, 5, 0}, Vector3::down(), hit, 10));
  EXPECT_EQ(hit.collider, c);
  c->setEnabled(false);
  EXPECT_EQ(c->Move({3, 0, 0}), CollisionFlags::None);
  EXPECT_NEAR(Feet(c).x, 0, 1e-6f);
  ASSERT_TRUE(Physics::Raycast({0, 5, 0}, Vector3::down(), hit, 10));
  EXPECT_EQ(hit.collider->gameObject()->name(), "floor");
  c->setEnabled(true);
  EXPECT_EQ(c->Move({3, 0, 0}), CollisionFlags::Below);
  EXPECT_NEAR(Feet(c).x, 3, 0.01f);
}

TEST_F(CharacterControllerTest, PushedOutOfAColliderPlacedOverIt) {
  CharacterController* c = Character();
  Box("crate", {0.7f, 1, 0}, {1, 1, 1});  // from x = 0.2: overlaps the capsule by 0.3
  // The overlap is resolved as part of a move, and a motion of zero length would be skipped, so a
  // tiny sideways one is used.
  c->Move({0, 0, 0.01f});
  EXPECT_LT(Feet(c).x, 0.2f - 0.5f + 1e-3f);
  // The push along x must clear the 0.3 overlap and may add the skin, but no more, which leaves
  // the feet between about -0.3 and -0.39.
  EXPECT_GT(Feet(c).x, 0.2f - 0.5f - kSkin - 0.01f);
  EXPECT_NEAR(Feet(c).y, kSkin, 0.01f);
}

}  // namespace
}  // namespace engine::test
