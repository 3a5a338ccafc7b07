#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/physics/BoxCollider.h"
#include "host/isometric/map/Grid.h"
#include "host/isometric/map/IsoMap.h"
#include "host/isometric/tiles/IsoTileBulk.h"
#include "host/movement/IsometricMovement.h"
#include "tests/host/movement/MovementFixture.h"

namespace Velmora::Isometric::test {
namespace {

using engine::Vector3;
using D = Velmora::Util::InGameDirection;

class IsometricMovementStepTest : public MovementFixture {
 protected:
  void SetUp() override {
    MovementFixture::SetUp();
    Floor(-3, 3, -3, 3);
  }
};

TEST_F(IsometricMovementStepTest, FirstFrameSetsGroundLayersToleranceAndJumpDuration) {
  IsometricMovement* hero = MakeHero();
  EXPECT_EQ(hero->CollisionLayerMask, 1);  // the "Default" layer
  EXPECT_FLOAT_EQ(hero->fMinMovement, 0.05f);
  EXPECT_FLOAT_EQ(hero->fSqrtMinMovement, 0.0025f);
  EXPECT_FLOAT_EQ(hero->fJumpCurveDuration, 1.0f);
  EXPECT_EQ(hero->LastDirection, D::Top);
  EXPECT_TRUE(hero->Grounding(Position(hero), 1.0f));
  EXPECT_EQ(hero->groundBulk.get(), bulk);
}

// Where one command takes the hero, by start position and snapping.
struct StepCase {
  std::string name;
  Vector3 start;
  D command;
  bool snap;
  Vector3 end;
};

class StepCases : public IsometricMovementStepTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(StepCases, OneCommandEndsAtTheExpectedPlace) {
  const StepCase& c = GetParam();
  IsometricMovement* hero = MakeHero(c.start);
  hero->bSnapToGroundGrid = c.snap;
  ASSERT_TRUE(hero->EnQueueDirection(c.command));
  RunUntilIdle(hero);
  EXPECT_TRUE(Near(Position(hero), c.end, kArrivalTolerance));
  EXPECT_FALSE(hero->bOnMoving);
  EXPECT_FALSE(hero->bDashing);
}

// The hero stands one unit up, its feet above the tops of the tiles.
constexpr float h = 1.0f;
INSTANTIATE_TEST_SUITE_P(
    Commands, StepCases,
    ::testing::Values(
        // Screen axes are grid diagonals, the in-between directions grid axes.
        StepCase{"RightIsADiagonal", {0, h, 0}, D::Right, true, {1, h, 1}},
        StepCase{"RDIsAnAxis", {0, h, 0}, D::RD, true, {1, h, 0}},
        StepCase{"Down", {0, h, 0}, D::Down, true, {1, h, -1}},
        StepCase{"LD", {0, h, 0}, D::LD, true, {0, h, -1}},
        StepCase{"Left", {0, h, 0}, D::Left, true, {-1, h, -1}},
        StepCase{"LT", {0, h, 0}, D::LT, true, {-1, h, 0}},
        StepCase{"Top", {0, h, 0}, D::Top, true, {-1, h, 1}},
        StepCase{"RT", {0, h, 0}, D::RT, true, {0, h, 1}},
        StepCase{"MoveAliasesShareTheValue", {0, h, 0}, D::DR_Move, true, {1, h, 0}},
        // 0.3 short of the own cell's centre, heading there: the centre first.
        StepCase{"FinishesTheOwnCellFirst", {-0.3f, h, 0}, D::RD, true, {0, h, 0}},
        StepCase{"FinishesTheOwnCellOnTheOtherAxis", {0, h, 0.3f}, D::LD, true, {0, h, 0}},
        // Heading away from the centre, or nearly there: a whole cell, ending on a centre.
        StepCase{"OffCentreAwayTakesAWholeCell", {-0.3f, h, 0}, D::LT, true, {-1, h, 0}},
        StepCase{"SlightlyOffCentreIsPulledToTheNextCentre", {-0.1f, h, 0}, D::RD, true, {1, h, 0}},
        // Continuous: the raw step from wherever the hero stands.
        StepCase{"ContinuousKeepsTheOffset", {-0.3f, h, 0}, D::RD, false, {0.7f, h, 0}},
        StepCase{"ContinuousDiagonalKeepsTheOffset", {0.3f, h, 0.3f}, D::Right, false, {1.29985f, h, 1.29985f}},
        // No ground under the target: the command is used up, nothing moves.
        StepCase{"NoGroundNoStep", {3, h, 0}, D::RD, true, {3, h, 0}},
        // A turn-only command.
        StepCase{"RotateDoesNotMove", {0, h, 0}, D::Right_Rotate, true, {0, h, 0}}),
    [](const ::testing::TestParamInfo<StepCase>& info) { return info.param.name; });

TEST_F(IsometricMovementStepTest, SnappedStepsAdvanceTheDestinationByWholeCells) {
  IsometricMovement* hero = MakeHero({-0.3f, kHeroHeight, 0});
  hero->EnQueueDirection(D::RD);  // finishes the own cell: same cell
  RunUntilIdle(hero);
  EXPECT_TRUE(Near(hero->vDestinationCoordinates, {0, 0, 0}, 1e-6f));
  for (int i = 0; i < 2; ++i) {
    hero->EnQueueDirection(D::Right);
    RunUntilIdle(hero);
  }
  EXPECT_TRUE(Near(hero->vDestinationCoordinates, {2, 0, 2}, 1e-6f));
  EXPECT_TRUE(Near(hero->vLastCoordinates, {1, 0, 1}, 1e-6f));
}

// Turn-only commands: the direction changes, the place does not; the facing
// (here the mirrored animator object) follows only with bRotateToDirection.
TEST_F(IsometricMovementStepTest, RotateCommandsTurnWithoutMoving) {
  struct Case {
    D command;
    bool rotateToDirection;
    D lastDirection;
    float scaleX;
  };
  const std::vector<Case> cases = {
      {D::Left_Rotate, true, D::Left, -1.0f},
      {D::Left_Rotate, false, D::Left, 1.0f},
      {D::RD_Rotate, true, D::RD, 1.0f},
      {D::RT_Rotate, true, D::RT, 1.0f},  // x of the facing is 0: no mirror
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.command));
    engine::GameObject* hero = engine::GameObject::Create("Hero");
    hero->transform()->setPosition({0, kHeroHeight, 0});
    engine::GameObject* body = engine::GameObject::Create("Body");
    body->transform()->SetParent(hero->transform(), false);
    body->AddComponent<engine::Animator>();
    auto* movement = hero->AddComponent<IsometricMovement>();
    movement->bRotateToDirection = c.rotateToDirection;
    movement->bUseXAxisFlipAnimation = true;
    Frames(1);
    ASSERT_TRUE(movement->EnQueueDirection(c.command));
    Frames(5);
    EXPECT_EQ(movement->LastDirection, c.lastDirection);
    EXPECT_FALSE(movement->bOnMoving);
    EXPECT_TRUE(Near(Position(movement), {0, kHeroHeight, 0}, 1e-6f));
    EXPECT_FLOAT_EQ(body->transform()->localScale().x, c.scaleX);
    engine::Object::DestroyImmediate(hero);
  }
}

TEST_F(IsometricMovementStepTest, TheQueueHoldsTwoAndDropsTheThird) {
  IsometricMovement* hero = MakeHero();
  EXPECT_TRUE(hero->EnQueueDirection(D::RD));
  Frames(2);  // the first step is under way, the queue is empty again
  ASSERT_TRUE(hero->bOnMoving);
  ASSERT_TRUE(hero->DirQ.empty());
  EXPECT_TRUE(hero->EnQueueDirection(D::RT));
  EXPECT_TRUE(hero->EnQueueDirection(D::RT));
  EXPECT_FALSE(hero->EnQueueDirection(D::LD));
  EXPECT_EQ(hero->DirQ, (std::vector<D>{D::RT, D::RT}));
  RunUntilIdle(hero);
  EXPECT_TRUE(Near(Position(hero), {1, kHeroHeight, 2}, kArrivalTolerance));
}

TEST_F(IsometricMovementStepTest, ACommandExecutedWhileMovingGoesBackInLineAsGiven) {
  IsometricMovement* hero = MakeHero();
  hero->EnQueueDirection(D::RD);
  Frames(2);
  ASSERT_TRUE(hero->bOnMoving);
  hero->ExecuteDir(D::Left_Rotate);
  EXPECT_EQ(hero->DirQ, (std::vector<D>{D::Left_Rotate}));
  RunUntilIdle(hero);
  // The turn ran after the step and did not become a move to the left.
  EXPECT_EQ(hero->LastDirection, D::Left);
  EXPECT_TRUE(Near(Position(hero), {1, kHeroHeight, 0}, kArrivalTolerance));
}

TEST_F(IsometricMovementStepTest, DashExtendsTheStepUnderWayAtFourTimesTheSpeed) {
  IsometricMovement* hero = MakeHero();
  hero->EnQueueDirection(D::RD);
  Frames(5);  // half of the step: 5 ticks of 0.1, the first in the frame it starts
  ASSERT_TRUE(Near(hero->vHorizontalMovement, {0.5f, 0, 0}, 1e-4f));
  EXPECT_FLOAT_EQ(hero->fTickSpeed(), 2.0f * kDt);

  EXPECT_TRUE(hero->EnQueueDirection(D::Dash));
  EXPECT_TRUE(hero->bDashing);
  EXPECT_TRUE(Near(hero->vHorizontalMovement, {1.5f, 0, 0}, 1e-4f));
  EXPECT_FLOAT_EQ(hero->fTickSpeed(), 4.0f * 2.0f * kDt);
  // A second dash during the dash is ignored (and not queued).
  EXPECT_TRUE(hero->EnQueueDirection(D::Dash));
  EXPECT_TRUE(Near(hero->vHorizontalMovement, {1.5f, 0, 0}, 1e-4f));
  EXPECT_TRUE(hero->DirQ.empty());

  const int frames = RunUntilIdle(hero);
  EXPECT_LE(frames, 5);  // 1.5 at 0.4 a tick, plus the arrival frame
  EXPECT_TRUE(Near(Position(hero), {2, kHeroHeight, 0}, kArrivalTolerance));
  EXPECT_FALSE(hero->bDashing);
}

TEST_F(IsometricMovementStepTest, ADashWithoutGroundAheadLeavesNoDashBehind) {
  IsometricMovement* hero = MakeHero({3, kHeroHeight, 0});
  hero->LastDirection = D::RD;  // off the floor's edge
  EXPECT_TRUE(hero->EnQueueDirection(D::Dash));
  EXPECT_FALSE(hero->bDashing);
  EXPECT_FALSE(hero->bOnMoving);
  // Dashing still works once there is ground ahead.
  hero->LastDirection = D::LT;
  EXPECT_TRUE(hero->EnQueueDirection(D::Dash));
  EXPECT_TRUE(hero->bDashing);
  RunUntilIdle(hero);
  EXPECT_TRUE(Near(Position(hero), {2, kHeroHeight, 0}, kArrivalTolerance));
}

TEST_F(IsometricMovementStepTest, ContinuousMovesStopAtTheEdge) {
  IsometricMovement* hero = MakeHero({2.5f, kHeroHeight, 0});
  hero->bSnapToGroundGrid = false;
  hero->DirectTranslate({1, 0, 0});  // the probe ahead finds no tile
  EXPECT_FALSE(hero->bOnMoving);
  hero->DirectTranslate({-0.5f, 0, 0});  // 0.5 times fSpeed inwards
  EXPECT_TRUE(hero->bOnMoving);
  RunUntilIdle(hero);
  EXPECT_TRUE(Near(Position(hero), {1.5f, kHeroHeight, 0}, kArrivalTolerance));
}

TEST_F(IsometricMovementStepTest, GroundOutsideAnyBulkClearsTheBulkAndFallsBackToTheMapGrid) {
  // A second bulk with its own coarse grid (cells of 2), and a plain box beside the floor.
  engine::GameObject* coarse = engine::GameObject::Create("Coarse");
  coarse->transform()->setPosition({10, 0, 0});
  coarse->AddComponent<Grid>()->_TileSize = {2, 1, 2};
  IsoTileBulk* coarseBulk = MakeBulk(coarse);
  for (int x = 0; x <= 2; ++x) MakeTile(coarseBulk, {static_cast<float>(x), 0, 0}, {.size = {2, 1, 2}});
  engine::GameObject* box = engine::GameObject::Create("Box");
  box->transform()->setPosition({0, 0, 10});
  box->AddComponent<engine::BoxCollider>()->setSize({5, 1, 1});

  IsometricMovement* hero = MakeHero({10, kHeroHeight, 0});
  ASSERT_TRUE(hero->Grounding(Position(hero), 1.0f));
  ASSERT_EQ(hero->groundBulk.get(), coarseBulk);
  hero->EnQueueDirection(D::RD);
  RunUntilIdle(hero);
  EXPECT_TRUE(Near(Position(hero), {12, kHeroHeight, 0}, kArrivalTolerance));

  hero->transform()->setPosition({0, kHeroHeight, 10});
  ASSERT_TRUE(hero->Grounding(Position(hero), 1.0f));
  EXPECT_EQ(hero->groundBulk.get(), nullptr);
  hero->EnQueueDirection(D::RD);
  RunUntilIdle(hero);
  EXPECT_TRUE(Near(Position(hero), {1, kHeroHeight, 10}, kArrivalTolerance));
}

TEST_F(IsometricMovementStepTest, RevertFallsBackToTheCellWalkedFrom) {
  IsometricMovement* hero = MakeHero();
  hero->EnQueueDirection(D::RD);
  Frames(4);  // 0.4 of the way into cell (1, 0)
  ASSERT_TRUE(Near(Position(hero), {0.4f, kHeroHeight, 0}, 1e-4f));
  const Vector3 back = hero->GetRevertVector();
  EXPECT_NEAR(back.x, -0.4f, 1e-4f);
  EXPECT_NEAR(back.z, 0.0f, 1e-4f);
  EXPECT_TRUE(Near(hero->vDestinationCoordinates, {0, 0, 0}, 1e-4f));
  EXPECT_TRUE(Near(hero->vLastCoordinates, {0, 0, 0}, 1e-4f));

  hero->bRevertPositionOnCollision = false;
  EXPECT_TRUE(Near(hero->GetRevertVector(), {0, 0, 0}, 0.0f));
}

}  // namespace
}  // namespace Velmora::Isometric::test
