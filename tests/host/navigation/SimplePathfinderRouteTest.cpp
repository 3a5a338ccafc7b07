/*
 * Checks the route arithmetic of the pathfinder in a world without a navigation mesh: how far one
 * frame moves along the points, when a refresh is due, and what following and resetting do to the
 * state. Because no mesh exists, a refresh that is attempted fails, which lets the tests separate
 * the decision to try from the result. Routes are set directly or added after choosing a target,
 * and positions are passed in by hand, so the walker itself does not move. Time matters only
 * through the frames a test runs.
 */
#include <limits>
#include <vector>

#include "engine/core/Time.h"
#include "host/navigation/SimplePathfinder.h"
#include "tests/host/navigation/NavigationKitFixture.h"

namespace navtest {
namespace {

using Velmora::Util::SimplePathfinder;

// Compares each axis within 1e-4, as steps across several points add up float rounding.
void ExpectNear(const Vector3& actual, const Vector3& expected, const char* what) {
  EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
  EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
  EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}

// Routes and targets without a navigation mesh: how far a frame gets, when a
// refresh is due, when following holds still.
class SimplePathfinderRouteTest : public NavigationKitFixture {
 protected:
  // The base class empties the world first, so the walker has to be created after it.
  void SetUp() override {
    NavigationKitFixture::SetUp();
    finder = engine::GameObject::Create("walker")->AddComponent<SimplePathfinder>();
  }
  SimplePathfinder* finder = nullptr;
};

TEST_F(SimplePathfinderRouteTest, OneFrameAdvancesAcrossAsManyPointsAsItsSpeedReaches) {
  struct Case {
    const char* name;
    std::vector<Vector3> route;
    float speed;
    bool ignoreY;
    Vector3 expected;
    std::size_t left;
  };
  // The speed is the distance covered in one call. In the first case 0.3 of the 0.5 reaches the
  // first point, which is removed, and the remaining 0.2 goes towards the second, ending at (0.3,
  // 0, 0.2) with one point left.
  const Case cases[] = {
      {"past the first point onto the second", {{0.3f, 0, 0}, {0.3f, 0, 1}}, 0.5f, true, {0.3f, 0, 0.2f}, 1},
      {"short of the first point", {{1, 0, 0}}, 0.2f, true, {0.2f, 0, 0}, 1},
      {"exactly onto a point, which stays until a step from it", {{1, 0, 0}, {1, 0, 1}}, 1.0f, true, {1, 0, 0}, 2},
      {"through the whole route and no further", {{1, 0, 0}, {1, 0, 1}, {0, 0, 1}}, 10.0f, true, {0, 0, 1}, 0},
      // Reached at 0.005 and removed; the rest of the way heads from there to the next point.
      {"a point within tolerance leaves at once", {{0.005f, 0, 0}, {0, 0, 1}}, 0.5f, true, {0.002525f, 0, 0.495f}, 1},
      {"the ground plane keeps the height", {{1, 5, 0}}, 2.0f, true, {1, 0, 0}, 0},
      {"in space the height changes", {{0, 2, 0}}, 1.0f, false, {0, 1, 0}, 1},
      {"speed zero holds still", {{1, 0, 0}}, 0.0f, true, {0, 0, 0}, 1},
      {"negative speed holds still", {{1, 0, 0}}, -1.0f, true, {0, 0, 0}, 1},
      {"infinite speed ends on the last point", {{1, 0, 0}, {2, 0, 0}}, std::numeric_limits<float>::infinity(), true,
       {2, 0, 0}, 0},
  };
  for (const Case& c : cases) {
    finder->bIgnoreYAxis = c.ignoreY;
    // Replaces what the previous case left of its route, so the cases can share one finder.
    finder->SetNewPath(c.route);
    ExpectNear(finder->NextPosition({0, 0, 0}, c.speed), c.expected, c.name);
    EXPECT_EQ(finder->vRoutes.size(), c.left) << c.name;
  }
}

TEST_F(SimplePathfinderRouteTest, TransitionIsTheFlatStepOfTheFrame) {
  // Heading for (3, 4, 0) from (0, 1, 0), the ground-plane step is 1 along x and the height
  // difference of 3 is ignored. The result is a displacement, not a position.
  finder->SetNewPath({{3, 4, 0}});
  ExpectNear(finder->GetTransition({0, 1, 0}, 1.0f), {1, 0, 0}, "ground plane");
  finder->bIgnoreYAxis = false;
  finder->SetNewPath({{0, 4, 0}});
  ExpectNear(finder->GetTransition({0, 1, 0}, 1.0f), {0, 1, 0}, "in space");
}

TEST_F(SimplePathfinderRouteTest, ARefreshIsDueOnlyAfterTheIntervalAndWhileNotHeld) {
  struct Case {
    const char* name;
    float waited;
    bool hold;
    bool tries;
  };
  const Case cases[] = {
      {"half the interval", 0.5f, false, false},
      {"just short of it", 0.95f, false, false},
      {"a whole interval", 1.05f, false, true},
      {"long after", 3.0f, false, true},
      {"held", 3.0f, true, false},
  };
  for (const Case& c : cases) {
    Reset();
    // Reset destroys the world and the walker with it, so the pointer must be renewed.
    finder = engine::GameObject::Create("walker")->AddComponent<SimplePathfinder>();
    Frames(1);
    finder->SetNewPath({{5, 0, 0}});
    // Setting a path starts the refresh clock, so the waiting time counts from here.
    const float setAt = engine::Time::time();
    EXPECT_FLOAT_EQ(finder->fLastRefreshTime, setAt) << c.name;
    finder->setHoldRefresh(c.hold);
    while (engine::Time::time() < setAt + c.waited) Frames(1);
    // The loop overshoots by less than a frame, about 0.017 s. Waits of 0.95 and 1.05 therefore
    // stay clearly on either side of the 1 s interval.
    EXPECT_EQ(finder->isTimeToUpdate(), c.tries) << c.name;
    // No mesh, so the query fails and the old route stays.
    EXPECT_EQ(finder->TryToRefresh({0, 0, 0}, false), c.tries) << c.name;
    EXPECT_EQ(finder->vRoutes.size(), 1u) << c.name;
  }
}

TEST_F(SimplePathfinderRouteTest, AFailedRefreshDropsTheRouteOnlyWhenAskedAndTriesAgainNextFrame) {
  finder->SetNewPath({{5, 0, 0}});
  Frames(70);
  // True means that a refresh was attempted, not that a route was found.
  EXPECT_TRUE(finder->TryToRefresh({0, 0, 0}, false));
  EXPECT_EQ(finder->vRoutes.size(), 1u);
  // Due again in the same frame, because a failed attempt leaves the clock as it was. The true
  // argument now drops the route on failure.
  EXPECT_TRUE(finder->TryToRefresh({0, 0, 0}, true));
  EXPECT_TRUE(finder->vRoutes.empty());
  EXPECT_FALSE(finder->hasPath());  // nothing left to refresh from
  EXPECT_FALSE(finder->TryToRefresh({0, 0, 0}, true));

  // While following, the clock was not restarted: the next frame asks again.
  engine::GameObject* target = engine::GameObject::Create("target");
  target->transform()->setPosition({6, 0, 0});
  finder->Follow(target->transform());
  // Over a second of game time has passed, so a last refresh at 0 makes one due at once.
  finder->fLastRefreshTime = 0;
  EXPECT_TRUE(finder->TryToRefresh({0, 0, 0}, true));
  Frames(1);
  EXPECT_TRUE(finder->TryToRefresh({0, 0, 0}, true));
}

TEST_F(SimplePathfinderRouteTest, AFollowedTargetWithinKeepRangeStopsAdvancingAndRefreshing) {
  engine::GameObject* target = engine::GameObject::Create("target");
  struct Case {
    const char* name;
    Vector3 target;
    bool inRange;
  };
  // The default keep range is 1. A distance of exactly 1 still counts as inside, and (0.6, 8, 0)
  // is only 0.6 away because height is ignored.
  const Case cases[] = {
      {"half a unit away", {0.5f, 0, 0}, true},
      {"exactly at the range", {0, 0, 1}, true},
      {"close in the ground plane, far above", {0.6f, 8, 0}, true},
      {"beyond the range", {1.5f, 0, 0}, false},
  };
  // Runs past the 1 s interval, so with the clock at 0 a refresh can be refused only because the
  // target is in range.
  Frames(70);
  for (const Case& c : cases) {
    target->transform()->setPosition(c.target);
    finder->Follow(target->transform());
    // With a route at hand, standing still can only come from the keep range and not from having
    // nowhere to go.
    finder->addPath({{3, 0, 0}});
    finder->fLastRefreshTime = 0;
    EXPECT_EQ(finder->isInKeepRange({0, 0, 0}), c.inRange) << c.name;
    const Vector3 next = finder->NextPosition({0, 0, 0}, 0.5f);
    EXPECT_EQ(next == Vector3(0, 0, 0), c.inRange) << c.name;
    EXPECT_EQ(finder->TryToRefresh({0, 0, 0}, true), !c.inRange) << c.name;
  }
}

TEST_F(SimplePathfinderRouteTest, ResetForgetsTheTargetUnlessItKeepsFollowing) {
  engine::GameObject* target = engine::GameObject::Create("target");
  target->transform()->setPosition({4, 0, 4});
  struct Case {
    const char* name;
    bool clearFollow;
    bool activeBefore;
    bool keepsTarget;
    bool activeAfter;
  };
  const Case cases[] = {
      {"keeps following, still active", false, true, true, true},
      {"keeps following, inactive as it was", false, false, true, false},
      {"clears the follow", true, true, false, false},
  };
  for (const Case& c : cases) {
    finder->bClearFollowTransform = c.clearFollow;
    finder->Follow(target->transform());
    EXPECT_EQ(finder->followTransform.get(), target->transform()) << c.name;
    finder->addPath({{1, 0, 0}});
    finder->setIsActive(c.activeBefore);
    EXPECT_TRUE(finder->hasPath()) << c.name;  // following is a path even when inactive
    EXPECT_EQ(finder->bKeepFollowing(), !c.clearFollow) << c.name;
    finder->setHoldRefresh(true);
    finder->Reset();
    EXPECT_TRUE(finder->vRoutes.empty()) << c.name;
    // Reset also lifts the hold on refreshing, whether or not the target is kept.
    EXPECT_FALSE(finder->bHoldRefresh) << c.name;
    EXPECT_EQ(finder->followTransform.get() != nullptr, c.keepsTarget) << c.name;
    EXPECT_EQ(finder->isActive(), c.activeAfter) << c.name;
    EXPECT_EQ(finder->hasPath(), c.keepsTarget) << c.name;
    // Forces the target out between cases, since a case that keeps following would otherwise pass
    // it on.
    finder->bClearFollowTransform = true;
    finder->Reset();
  }
}

TEST_F(SimplePathfinderRouteTest, RemainingLengthAndLastPositionFallBackWithoutARoute) {
  constexpr float kLargest = std::numeric_limits<float>::max();
  // Without a route or target, lengths answer the largest float, so that no comparison takes them
  // for near; the last position falls back to the origin.
  EXPECT_EQ(finder->fRemainLength({0, 0, 0}), kLargest);
  EXPECT_EQ(finder->LastPosition(), Vector3(0, 0, 0));
  EXPECT_EQ(finder->DistatanceToTarget({0, 0, 0}), kLargest);

  engine::GameObject* target = engine::GameObject::Create("target");
  target->transform()->setPosition({3, 9, 4});
  finder->Follow(target->transform());
  EXPECT_EQ(finder->LastPosition(), Vector3(3, 9, 4));
  // Measured in the ground plane: 3 and 4 give 5, and the height of 9 does not count.
  EXPECT_FLOAT_EQ(finder->DistatanceToTarget({0, 0, 0}), 5.0f);

  finder->addPath({{0, 0, 3}, {4, 0, 3}, {4, 3, 3}});
  // The end of the route takes precedence over the position of the followed target.
  EXPECT_EQ(finder->LastPosition(), Vector3(4, 3, 3));
  // The last leg is purely vertical and still adds 3, so the remaining length counts height
  // although the distance to the target does not.
  EXPECT_FLOAT_EQ(finder->fRemainLength({0, 0, 0}), 3.0f + 4.0f + 3.0f);
  // A dead target is no target.
  engine::Object::DestroyImmediate(target);
  // The reference stops counting as soon as the object is destroyed, without a call to Reset.
  EXPECT_FALSE(finder->bKeepFollowing());
  EXPECT_EQ(finder->DistatanceToTarget({0, 0, 0}), kLargest);
}

}  // namespace
}  // namespace navtest
