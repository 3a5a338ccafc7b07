#include <gtest/gtest.h>

#include <vector>

#include "engine/math/Vector3.h"
#include "host/movement/IsometricMovement.h"
#include "tests/host/movement/MovementFixture.h"

namespace Velmora::Isometric::test {
namespace {

using engine::Vector3;
using D = Velmora::Util::InGameDirection;
using M = IsometricMovement;

TEST(MovementDirections, Convert8DirSplitsAtRatiosHalfAndOneAndAHalf) {
  struct Case {
    Vector3 v;
    D expected;
  };
  const std::vector<Case> cases = {
      {{1, 0, 1}, D::Right},     {{1, 0, 0.4f}, D::RD},    {{0.4f, 0, 1}, D::RT},   {{0, 0, 0}, D::None},
      {{1, 0, -1}, D::Down},     {{-1, 0, -1}, D::Left},   {{-1, 0, 1}, D::Top},    {{-0.4f, 0, -1}, D::LD},
      {{-1, 0, 0.4f}, D::LT},    {{2, 5, 0}, D::RD},       {{-2, 0, 0}, D::LT},     {{0, 0, 3}, D::RT},
      {{0, 0, -3}, D::LD},       {{1.5f, 0, 1}, D::Right}, {{0.5f, 0, 1}, D::Right},  // the bounds are diagonal
      {{1.51f, 0, 1}, D::RD},    {{0.49f, 0, 1}, D::RT},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(M::convert_8Dir(c.v), c.expected) << c.v.x << ", " << c.v.z;
  }
}

TEST(MovementDirections, Convert4DirTakesTheLongerAxis) {
  struct Case {
    Vector3 v;
    D expected;
  };
  const std::vector<Case> cases = {
      {{0, 0, 0}, D::LT},  {{1, 0, 1}, D::RD},   {{-1, 0, 1}, D::LT},  {{1, 0, 2}, D::RT},
      {{0, 0, -1}, D::LD}, {{-3, 0, 2}, D::LT},  {{0.2f, 0, -0.3f}, D::LD},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(M::convert_4Dir(c.v), c.expected) << c.v.x << ", " << c.v.z;
  }
}

TEST(MovementDirections, HorizontalVectorStretchesOnlyTheScreenAxes) {
  struct Case {
    int dir;
    Vector3 step;
  };
  const std::vector<Case> cases = {
      {1, {0.99985f, 0, 0.99985f}},  {2, {1, 0, 0}},  {3, {0.99985f, 0, -0.99985f}}, {4, {0, 0, -1}},
      {5, {-0.99985f, 0, -0.99985f}}, {6, {-1, 0, 0}}, {7, {-0.99985f, 0, 0.99985f}},  {8, {0, 0, 1}},
      {0, {0, 0, 1}},                 {9, {0.70711f, 0, 0.70711f}},  // the rule goes on past 8
      {-2, {-1, 0, 0}},               {10, {1, 0, 0}},
  };
  for (const Case& c : cases) {
    const Vector3 v = M::HorizontalVector(c.dir);
    EXPECT_NEAR(v.x, c.step.x, 1e-5f) << c.dir;
    EXPECT_EQ(v.y, 0.0f) << c.dir;
    EXPECT_NEAR(v.z, c.step.z, 1e-5f) << c.dir;
  }
  // Grid-axis steps carry exact zeros: no stray sign to mirror a character.
  EXPECT_EQ(M::HorizontalVector(D::RT).x, 0.0f);
  EXPECT_EQ(M::HorizontalVector(D::LD).x, 0.0f);
}

TEST(MovementDirections, OppositesAngleAndSnapping) {
  EXPECT_TRUE(M::IsOppositSide(D::Right, D::Left));
  EXPECT_TRUE(M::IsOppositSide(D::RT, D::LD));
  EXPECT_FALSE(M::IsOppositSide(D::Right, D::RD));
  EXPECT_FALSE(M::IsOppositSide(D::Top, D::RT));  // 7 and 8 are neighbours
  EXPECT_FLOAT_EQ(M::AngleOfForward(D::LD), 180.0f);
  EXPECT_FLOAT_EQ(M::AngleOfForward(D::Right_Rotate), -45.0f);
  const Vector3 snapped = M::SnapPosition({2.5f, -0.5f, 1.6f}, true);  // halves to the even neighbour
  EXPECT_EQ(snapped.x, 2.0f);
  EXPECT_EQ(snapped.y, 0.0f);
  EXPECT_EQ(snapped.z, 2.0f);
  EXPECT_EQ(M::SnapPosition({2.5f, -0.5f, 1.6f}, false).x, 2.5f);
}

class MovementConvertTest : public MovementFixture {};

TEST_F(MovementConvertTest, ConvertFollowsTheModeAndRemembersTheResult) {
  IsometricMovement* hero = MakeHero();
  EXPECT_EQ(hero->Convert({1, 0, 1}), D::RD);
  EXPECT_EQ(hero->currentInGameDirection(), D::RD);
  hero->b8DirectionalMovement = true;
  EXPECT_EQ(hero->Convert({1, 0, 1}), D::Right);
  EXPECT_EQ(hero->_currentInGameDirection, D::Right);
  // The vector form of HorizontalVector goes through Convert.
  EXPECT_TRUE(Near(hero->HorizontalVector(Vector3{-2, 0, 2}), {-0.99985f, 0, 0.99985f}, 1e-4f));
}

// Path corners (corner 0 is the start and is skipped).
TEST_F(MovementConvertTest, PathCornersGiveTheNextStep) {
  Floor(-2, 2, -2, 2);
  IsometricMovement* hero = MakeHero();
  const Vector3 start{0, kHeroHeight, 0};
  Vector3 translate;
  Vector3 destination;

  // Too few corners.
  const std::vector<Vector3> one = {start};
  EXPECT_FALSE(hero->GetTDFromPath(start, one, translate, destination, {}));
  EXPECT_TRUE(Near(destination, start, 0.0f));

  // A free short step is taken as it is, to the snapped corner.
  const std::vector<Vector3> shortPath = {start, {0.9f, kHeroHeight, 0.2f}, {2, kHeroHeight, 0}};
  ASSERT_TRUE(hero->GetTDFromPath(start, shortPath, translate, destination, {}));
  EXPECT_TRUE(Near(translate, {1, 0, 0}, 1e-6f));
  EXPECT_TRUE(Near(destination, {1, kHeroHeight, 0}, 1e-6f));

  // A long free step becomes the one-cell step of its direction.
  const std::vector<Vector3> longPath = {start, {2, kHeroHeight, 2}};
  ASSERT_TRUE(hero->GetTDFromPath(start, longPath, translate, destination, {}));
  EXPECT_TRUE(Near(translate, {1, 0, 0}, 1e-5f));  // four-way: the longer axis, x on a tie

  // Corners closer than the minimum movement are passed over.
  const std::vector<Vector3> nearPath = {start, {0.01f, kHeroHeight, 0}, {0, kHeroHeight, 0.02f}};
  EXPECT_FALSE(hero->GetTDFromPath(start, nearPath, translate, destination, {}));

  // A wall on the diagonal and on the x axis: slide along z.
  engine::GameObject* wall = engine::GameObject::Create("Wall");
  wall->transform()->setPosition({1, kHeroHeight, 0.5f});
  wall->AddComponent<engine::BoxCollider>()->setSize({0.2f, 0.2f, 2.0f});
  ASSERT_TRUE(hero->GetTDFromPath(start, longPath, translate, destination, {}));
  EXPECT_TRUE(Near(translate, {0, 0, 1}, 1e-6f));

  // The same wall right ahead within a cell: step to the side the path leans to.
  const std::vector<Vector3> leaning = {start, {0.9f, kHeroHeight, -0.2f}};
  ASSERT_TRUE(hero->GetTDFromPath(start, leaning, translate, destination, {}));
  EXPECT_TRUE(Near(translate, {0, 0, -1}, 1e-6f));
}

}  // namespace
}  // namespace Velmora::Isometric::test
