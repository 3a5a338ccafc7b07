#include <gtest/gtest.h>

#include <vector>

#include "engine/animation/AnimationCurve.h"
#include "host/movement/IsometricMovement.h"
#include "tests/host/movement/MovementFixture.h"

namespace Velmora::Isometric::test {
namespace {

using D = Velmora::Util::InGameDirection;

class IsometricMovementJumpTest : public MovementFixture {
 protected:
  void SetUp() override {
    MovementFixture::SetUp();
    Floor(-2, 2, -2, 2);
  }

  // Heights above the start after each frame of a jump, until it ends.
  static std::vector<float> JumpHeights(IsometricMovement* hero, float dt) {
    const float ground = Position(hero).y;
    std::vector<float> heights;
    while (hero->isOnJumping() && heights.size() < 100) {
      Frames(1, dt);
      heights.push_back(Position(hero).y - ground);
    }
    return heights;
  }
};

// The default curve eases from 0 to 1 in one second (3t^2 - 2t^3 with flat
// ends); the duration multiplier stretches time, the height multiplier the value.
TEST_F(IsometricMovementJumpTest, TheJumpFollowsTheCurveAndEndsAtItsEndValue) {
  struct Case {
    float durationMultiplier;
    float heightMultiplier;
    std::vector<float> heights;
  };
  const std::vector<Case> cases = {
      {1.0f, 1.0f, {0.15625f, 0.5f, 0.84375f, 1.0f}},
      {0.5f, 1.0f, {0.5f, 1.0f}},  // half the time: half the frames
      {2.0f, 1.0f, {0.04296875f, 0.15625f, 0.31640625f, 0.5f, 0.68359375f, 0.84375f, 0.95703125f, 1.0f}},
      {1.0f, 2.0f, {0.3125f, 1.0f, 1.6875f, 2.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.durationMultiplier << " x time, " << c.heightMultiplier << " x height");
    IsometricMovement* hero = MakeHero();
    hero->fJumpingDurationMultiplier = c.durationMultiplier;
    hero->fJumpingHeightMultiplier = c.heightMultiplier;
    EXPECT_FLOAT_EQ(hero->fTotalJumpingDuration(), c.durationMultiplier);
    hero->Jump();
    ASSERT_TRUE(hero->isOnJumping());
    const std::vector<float> heights = JumpHeights(hero, 0.25f);
    ASSERT_EQ(heights.size(), c.heights.size());
    for (std::size_t i = 0; i < heights.size(); ++i) EXPECT_NEAR(heights[i], c.heights[i], 1e-5f) << "frame " << i;
    EXPECT_EQ(hero->vJumpOffset, engine::Vector3::zero());
    engine::Object::DestroyImmediate(hero->gameObject());
  }
}

TEST_F(IsometricMovementJumpTest, JumpDurationComesFromTheCurveKeys) {
  engine::GameObject* object = engine::GameObject::Create("Hero");
  auto* hero = object->AddComponent<IsometricMovement>();
  hero->JumpCurve = engine::AnimationCurve::Linear(0.5f, 0.0f, 2.0f, 3.0f);
  Frames(1);
  EXPECT_FLOAT_EQ(hero->fJumpCurveDuration, 1.5f);
  EXPECT_FALSE(hero->isOnJumping());
  hero->jumpStart();
  EXPECT_FLOAT_EQ(hero->fJumpingTime, 1.5f);
}

// A second jump while one runs is queued as Jump_Move; with bJumpWithMove
// that command neither stacks a jump nor walks along 101 * 45 degrees.
TEST_F(IsometricMovementJumpTest, AQueuedJumpDuringAJumpIsDroppedAndMovesNobody) {
  IsometricMovement* hero = MakeHero();
  hero->Jump();
  Frames(1, 0.25f);
  const float timeLeft = hero->fJumpingTime;
  hero->Jump();
  EXPECT_EQ(hero->DirQ, (std::vector<D>{D::Jump_Move}));
  Frames(1, 0.25f);
  EXPECT_TRUE(hero->DirQ.empty());
  EXPECT_FLOAT_EQ(hero->fJumpingTime, timeLeft - 0.25f);  // not restarted
  EXPECT_EQ(hero->LastDirection, D::Top);
  EXPECT_FALSE(hero->bOnMoving);
  EXPECT_EQ(Position(hero).x, 0.0f);
  EXPECT_EQ(Position(hero).z, 0.0f);
}

TEST_F(IsometricMovementJumpTest, AQueuedJumpAfterTheLandingJumpsAgain) {
  IsometricMovement* hero = MakeHero();
  hero->EnQueueDirection(D::Jump_Move);
  Frames(1, 0.25f);
  EXPECT_TRUE(hero->isOnJumping());
  EXPECT_FALSE(hero->bOnMoving);
}

// Without bJumpWithMove a jump is a command: it starts the jump and steps
// one cell in the last direction.
TEST_F(IsometricMovementJumpTest, WithoutJumpWithMoveTheJumpStepsInTheLastDirection) {
  IsometricMovement* hero = MakeHero();
  hero->bJumpWithMove = false;
  hero->LastDirection = D::RT;
  hero->Jump();
  EXPECT_FALSE(hero->isOnJumping());
  EXPECT_EQ(hero->DirQ, (std::vector<D>{D::Jump_Move}));
  Frames(1);
  EXPECT_TRUE(hero->isOnJumping());
  EXPECT_TRUE(hero->bOnMoving);
  RunUntilIdle(hero);
  while (hero->isOnJumping()) Frames(1);
  EXPECT_TRUE(Near(Position(hero), {0, kHeroHeight + 1.0f, 1}, kArrivalTolerance));
}

}  // namespace
}  // namespace Velmora::Isometric::test
