/*
 * Drives a hero with a physics capsule over a small tiled floor and checks where it ends up, frame
 * by frame. The helpers build the hero, let the controller have its first frame and, for most
 * movement tests, settle it on the ground. Commands, jumps or routes are then given and frames are
 * run until the hero is idle or a fixed number has passed. Tables cover single steps, routes and
 * the sorting addend, while separate tests cover setup, falling and jumping.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Physics.h"
#include "host/isometric/map/IsoMap.h"
#include "host/movement/IsometricCharacterController.h"
#include "host/navigation/SimplePathfinder.h"
#include "tests/host/movement/MovementFixture.h"

namespace Velmora::Isometric::test {
namespace {

using engine::Vector3;
using Velmora::Util::SimplePathfinder;
using D = Velmora::Util::InGameDirection;
using Controller = IsometricCharacterController;

// Tile tops lie at y = 0.5; a capsule of height 1 centred on its object
// stands there with its object at y = 1 (plus the skin).
constexpr float kStandingY = 1.0f;

class IsometricCharacterControllerTest : public MovementFixture {
 protected:
  void SetUp() override {
    MovementFixture::SetUp();
    // Tiles from -3 to 3 on both axes reach as far as the farthest target used, x = 3 in the route
    // tests.
    Floor(-3, 3, -3, 3);
  }

  // A hero with a capsule (and optionally a route follower), configured
  // before its first frame, which has run on return.
  Controller* MakeController(const Vector3& position, bool withPathfinder = false,
                             const std::function<void(Controller&)>& configure = {}) {
    engine::GameObject* hero = engine::GameObject::Create("Hero");
    hero->transform()->setPosition(position);
    // The capsule and the route follower go on ahead of the controller, so both are already there
    // when it looks for them on its object.
    auto* capsule = hero->AddComponent<engine::CharacterController>();
    capsule->setRadius(0.25f);
    capsule->setHeight(1.0f);
    if (withPathfinder) hero->AddComponent<SimplePathfinder>()->fRefreshInterval = 1.0e6f;  // no mesh here: keep the route
    auto* controller = hero->AddComponent<Controller>();
    if (configure) configure(*controller);
    Frames(1);
    return controller;
  }

  // Settles a new hero onto the floor.
  Controller* MakeStandingController(const Vector3& cell, bool withPathfinder = false) {
    // Only x and z of the cell are used. The hero starts 0.1 above its standing height and has the
    // next five frames to drop onto the tile.
    Controller* hero = MakeController({cell.x, kStandingY + 0.1f, cell.z}, withPathfinder);
    Frames(5);
    // An ASSERT would not compile here, since it returns without a value. A hero that failed to
    // land is therefore reported but still handed back.
    EXPECT_TRUE(hero->isOnGround());
    return hero;
  }

  // A solid block filling grid cell (x, z) up to well above the hero.
  static void Wall(float x, float z) {
    engine::GameObject* wall = engine::GameObject::Create("Wall");
    // The block is 2 high around y = 1.5, so it rises from the tile top at 0.5 to 2.5. Its sides
    // lie half a unit from the cell centre.
    wall->transform()->setPosition({x, 1.5f, z});
    wall->AddComponent<engine::BoxCollider>()->setSize({1.0f, 2.0f, 1.0f});
  }

  // Drops the height, so that positions can be compared on the ground plane whatever the capsule's
  // resting height is.
  static Vector3 Flat(const Vector3& v) { return {v.x, 0.0f, v.z}; }
};

TEST_F(IsometricCharacterControllerTest, FirstFrameTakesCapsuleRouteFollowerAndTolerances) {
  // Only the flag is set and CCSize keeps its default, which is what lets the size be taken from
  // the capsule. The next test sets both.
  Controller* hero = MakeController({1.4f, kStandingY, -1.6f}, true, [](Controller& c) { c.bUseCustomColliderSize = true; });
  auto* capsule = hero->GetComponent<engine::CharacterController>();
  EXPECT_EQ(hero->CC.get(), capsule);
  EXPECT_TRUE(capsule->enabled());
  EXPECT_EQ(hero->pathFinder.get(), hero->GetComponent<SimplePathfinder>());
  EXPECT_EQ(hero->cTransform(), capsule->transform());
  EXPECT_EQ(hero->cCollider(), capsule);
  // The capsule's 0.001 is finer than the hero's 0.05.
  EXPECT_FLOAT_EQ(hero->fMinMovement, 0.001f);
  // The destination starts as the cell nearest to the spawn point: x 1.4 gives 1 and z -1.6 gives
  // -2.
  EXPECT_TRUE(Near(hero->vDestinationCoordinates, {1.0f, 0.0f, -2.0f}, 1e-6f));
  // (2 x radius, height + centre y).
  EXPECT_FLOAT_EQ(hero->CCSize.x, 0.5f);
  EXPECT_FLOAT_EQ(hero->CCSize.y, 1.0f);
}

TEST_F(IsometricCharacterControllerTest, ExplicitCCSizeIsKept) {
  Controller* hero = MakeController({0.0f, kStandingY, 0.0f}, false, [](Controller& c) {
    c.bUseCustomColliderSize = true;
    c.CCSize = {0.2f, 3.0f};
  });
  EXPECT_FLOAT_EQ(hero->CCSize.x, 0.2f);
  EXPECT_FLOAT_EQ(hero->CCSize.y, 3.0f);
}

TEST_F(IsometricCharacterControllerTest, WithoutCapsuleItReportsAndStandsStill) {
  engine::GameObject* hero = engine::GameObject::Create("Bare");
  hero->transform()->setPosition({0.0f, kStandingY, 0.0f});
  auto* controller = hero->AddComponent<Controller>();
  Frames(1);
  EXPECT_FALSE(controller->enabled());
  controller->EnQueueDirection(D::RD);
  // A step of one cell takes about 10 frames at the default speed, so 20 would show any movement.
  Frames(20);
  EXPECT_TRUE(Near(hero->transform()->position(), {0.0f, kStandingY, 0.0f}, 1e-6f));
}

// Where one command takes a standing hero through the capsule.
struct MoveCase {
  std::string name;
  D command;
  bool wallAhead;
  // Chooses what a blocked step does: return to the cell it came from, or stay where the capsule
  // was stopped.
  bool revert;
  Vector3 end;  // on the ground plane
};

class MoveCases : public IsometricCharacterControllerTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(MoveCases, CommandEndsWhereTheCapsuleCanGo) {
  const MoveCase& c = GetParam();
  // The wall fills the cell that RD leads to, so the step is blocked part of the way.
  if (c.wallAhead) Wall(1.0f, 0.0f);
  Controller* hero = MakeStandingController({0.0f, 0.0f, 0.0f});
  hero->bRevertPositionOnCollision = c.revert;
  ASSERT_TRUE(hero->EnQueueDirection(c.command));
  RunUntilIdle(hero);
  EXPECT_TRUE(Near(Flat(Position(hero)), c.end, kArrivalTolerance));
  EXPECT_TRUE(hero->isOnGround());
  EXPECT_NEAR(Position(hero).y, kStandingY, 0.1f);
}

// Without the revert the hero stops where the capsule and its skin meet the wall: 0.5 - 0.25 -
// 0.08 = 0.17. A diagonal step covers a whole cell on both axes.
INSTANTIATE_TEST_SUITE_P(
    Table, MoveCases,
    ::testing::Values(MoveCase{"AxisStep", D::RD, false, true, {1.0f, 0.0f, 0.0f}},
                      MoveCase{"DiagonalStep", D::Right, false, true, {1.0f, 0.0f, 1.0f}},
                      // The wall face is at x = 0.5; the capsule's radius is 0.25.
                      MoveCase{"WallRevertsToTheCell", D::RD, true, true, {0.0f, 0.0f, 0.0f}},
                      MoveCase{"WallStopsWithoutRevert", D::RD, true, false, {0.25f - 0.08f, 0.0f, 0.0f}}),
    [](const auto& info) { return info.param.name; });

TEST_F(IsometricCharacterControllerTest, FallsWithGravityUntilTheCapsuleLands) {
  Controller* hero = MakeController({0.0f, 3.0f, 0.0f});
  EXPECT_FALSE(hero->isOnGround());
  // Not grounded: gravity times the frame time, each frame.
  const float fall = -engine::Physics::gravity().y * kDt;
  // One frame has already run inside MakeController, so the drop is one frame's worth here and
  // three after the next two. The fall keeps a constant speed and does not accelerate.
  EXPECT_NEAR(Position(hero).y, 3.0f - fall, 1e-3f);
  Frames(2);
  EXPECT_NEAR(Position(hero).y, 3.0f - 3.0f * fall, 1e-3f);
  Frames(10);
  EXPECT_TRUE(hero->isOnGround());
  EXPECT_NEAR(Position(hero).y, kStandingY, 0.1f);
  // Once landed, the height must stay put, with no sinking or jitter from the gravity that still
  // applies.
  const float landed = Position(hero).y;
  Frames(5);
  EXPECT_FLOAT_EQ(Position(hero).y, landed);
}

TEST_F(IsometricCharacterControllerTest, FallsFollowingTheWorldsGravity) {
  // Gravity is shared by the whole test program, so it is put back at the end. The check in
  // between is an EXPECT, which does not leave the test early and skip that.
  const Vector3 saved = engine::Physics::gravity();
  engine::Physics::setGravity({0.0f, -2.0f, 0.0f});
  Controller* hero = MakeController({0.0f, 3.0f, 0.0f});
  EXPECT_NEAR(Position(hero).y, 3.0f - 2.0f * kDt, 1e-3f);
  engine::Physics::setGravity(saved);
}

TEST_F(IsometricCharacterControllerTest, JumpRisesAlongTheCurveAndLandsAgain) {
  Controller* hero = MakeStandingController({0.0f, 0.0f, 0.0f});
  const float ground = Position(hero).y;
  hero->Jump();
  ASSERT_TRUE(hero->isOnJumping());
  Frames(10);  // half the curve: the eased rise is at 0.5
  EXPECT_FALSE(hero->isOnGround());
  EXPECT_NEAR(Position(hero).y - ground, 0.5f, 0.05f);
  // Now 19 of the curve's 20 frames have run. At t = 0.95 the eased rise is about 0.993, close to
  // the top, and the jump is still on.
  Frames(9);
  EXPECT_NEAR(Position(hero).y - ground, 1.0f, 0.05f);
  // Enough for the last frame of the curve and the fall of one unit back to the floor.
  Frames(20);
  EXPECT_FALSE(hero->isOnJumping());
  EXPECT_TRUE(hero->isOnGround());
  EXPECT_NEAR(Position(hero).y, ground, 0.01f);
}

TEST_F(IsometricCharacterControllerTest, JumpNeedsGroundUnderTheCapsule) {
  Controller* hero = MakeController({0.0f, 3.0f, 0.0f});
  hero->Jump();
  EXPECT_FALSE(hero->isOnJumping());
  // In the air the jump is dropped altogether, not queued for after the landing.
  EXPECT_TRUE(hero->DirQ.empty());
}

TEST_F(IsometricCharacterControllerTest, JumpWithoutMoveIsQueuedAndKeepsTheRoute) {
  Controller* hero = MakeStandingController({0.0f, 0.0f, 0.0f}, true);
  hero->bJumpWithMove = false;
  hero->pathFinder->SetNewPath({Flat(Position(hero)), {3.0f, 0.5f, 0.0f}});
  hero->Jump();
  // The jump waits in the queue as a command, yet the route stays active, unlike with the direct
  // commands tested further down. No frame runs here, so the queue is seen before it is consumed.
  ASSERT_EQ(hero->DirQ.size(), 1u);
  EXPECT_EQ(hero->DirQ.front(), D::Jump_Move);
  EXPECT_TRUE(hero->pathFinderActive());
}

// A route on the same object, walked cell by cell or continuously.
struct RouteCase {
  std::string name;
  bool snap;
  float minMovement;  // steps end this short of their corner
};

class RouteCases : public IsometricCharacterControllerTest, public ::testing::WithParamInterface<RouteCase> {};

TEST_P(RouteCases, WalksTheRouteToItsEndAndLetsItGo) {
  Controller* hero = MakeStandingController({0.0f, 0.0f, 0.0f}, true);
  hero->bSnapToGroundGrid = GetParam().snap;
  hero->SetMinMoveDistance(GetParam().minMovement);
  const Vector3 start = hero->vFeetPosition();
  // The corners take the height of the feet, so the route is level with the hero. It is two units
  // along x, then two along z.
  hero->pathFinder->SetNewPath({start, {2.0f, start.y, 0.0f}, {2.0f, start.y, 2.0f}});
  int frames = 0;
  bool turned = false;
  // The limit turns a route that never ends into a failure instead of an endless loop.
  while (hero->pathFinderActive() && frames < 400) {
    Frames(1);
    ++frames;
    // The corner is turned near (2, 0), not cut across.
    if (Position(hero).z > 0.5f) turned = turned || Position(hero).x > 1.5f;
  }
  ASSERT_LT(frames, 400) << "the route never ended";
  // Finishes any step still under way when the route lets go, so the position checked below is
  // final.
  RunUntilIdle(hero);
  EXPECT_TRUE(turned);
  EXPECT_TRUE(Near(Flat(Position(hero)), {2.0f, 0.0f, 2.0f}, kArrivalTolerance));
  EXPECT_TRUE(hero->isOnGround());
  EXPECT_FALSE(hero->bOnMoving);
  EXPECT_TRUE(hero->pathFinder->vRoutes.empty());
  // Four units at 2 per second take about 40 frames, not hundreds.
  EXPECT_LT(frames, 80);
}

INSTANTIATE_TEST_SUITE_P(Table, RouteCases,
                         ::testing::Values(RouteCase{"CellByCell", true, 0.001f},
                                           RouteCase{"CellByCellCoarse", true, 0.04f},
                                           RouteCase{"Continuous", false, 0.001f}),
                         [](const auto& info) { return info.param.name; });

TEST_F(IsometricCharacterControllerTest, RouteStopsAtAWall) {
  Wall(2.0f, 0.0f);
  Controller* hero = MakeStandingController({0.0f, 0.0f, 0.0f}, true);
  const Vector3 start = hero->vFeetPosition();
  hero->pathFinder->SetNewPath({start, {3.0f, start.y, 0.0f}});
  // At about 0.1 units per frame, 60 frames would cover the whole 3 units twice. Staying below
  // 1.5, the near face of the wall, means the wall held the hero.
  Frames(60);
  EXPECT_LT(Position(hero).x, 1.5f);
}

TEST_F(IsometricCharacterControllerTest, DirectCommandsEndAnActiveRoute) {
  const std::vector<std::pair<std::string, std::function<void(Controller&)>>> commands = {
      {"EnQueueDirection", [](Controller& c) { c.EnQueueDirection(D::LT); }},
      {"DirectTranslate", [](Controller& c) { c.DirectTranslate({-0.1f, 0.0f, 0.0f}); }},
      {"Arrival", [](Controller& c) { c.Arrival(); }},
  };
  for (const auto& [name, command] : commands) {
    Controller* hero = MakeStandingController({0.0f, 0.0f, 0.0f}, true);
    hero->pathFinder->SetNewPath({hero->vFeetPosition(), {3.0f, 0.5f, 0.0f}});
    // Makes sure the route was running, so that its end below is due to the command. No frame runs
    // in between: the route must end at once.
    ASSERT_TRUE(hero->pathFinderActive()) << name;
    command(*hero);
    EXPECT_FALSE(hero->pathFinderActive()) << name;
    EXPECT_TRUE(hero->pathFinder->vRoutes.empty()) << name;
    // The next hero starts in the same cell, so this one and its capsule have to be gone first.
    engine::Object::Destroy(hero->gameObject());
    Frames(1);
  }
}

// The sorting addend over the ground below the capsule, on a map with
// resolution (12, 20, 30): k * w * 12 + 20 * (1 - k) * CCSize.y, where k
// falls from w to 0 as the ground sinks from a quarter of the capsule's
// half reach (h / 2 + skin = 0.58) to w further down.
struct SortingCase {
  std::string name;
  // Height of the capsule's centre over the tile top, which lies at y = 0.5.
  float centreAboveGround;
  float probeDepth;  // CCSize.x
  int addend;
};

class SortingCases : public IsometricCharacterControllerTest, public ::testing::WithParamInterface<SortingCase> {};

TEST_P(SortingCases, AddendFollowsTheGroundBelowTheCapsule) {
  const SortingCase& c = GetParam();
  // The three values differ, so mixing up the axes changes the result. The first two enter the
  // addend and the third does not.
  IsoMap::Map()->fResolutionOfIsometric = {12.0f, 20.0f, 30.0f};
  Controller* hero = MakeController({0.0f, kStandingY, 0.0f});
  // Size and position are set after the first frame and no other frame follows, so neither setup
  // nor gravity can change them before the addend is read.
  hero->CCSize = {c.probeDepth, 1.0f};
  hero->transform()->setPosition({0.0f, 0.5f + c.centreAboveGround, 0.0f});
  EXPECT_EQ(hero->SortingOrder_Adjustment(), c.addend);
}

// For "Standing" the ground is 0.58 down, and k reaches 0 at 0.58 / 4 + 0.5 = 0.645, so k = 0.065.
// The addend is 0.065 * 0.5 * 12 + 20 * 0.935 = 19.09, rounded to 19. With no ground in reach or
// no probe depth k is 0, which leaves the full 20.
INSTANTIATE_TEST_SUITE_P(Table, SortingCases,
                         ::testing::Values(SortingCase{"Standing", 0.58f, 0.5f, 19},     // k = 0.065
                                           SortingCase{"NearTheGround", 0.2f, 0.5f, 14},  // k = 0.445
                                           SortingCase{"SunkIn", 0.1f, 0.5f, 13},         // k = w
                                           SortingCase{"NoGroundInReach", 5.0f, 0.5f, 20},
                                           SortingCase{"NoProbeDepth", 0.3f, 0.0f, 20}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace Velmora::Isometric::test
