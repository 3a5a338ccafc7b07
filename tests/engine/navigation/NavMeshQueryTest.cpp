/*
 * Puts queries to baked navmeshes, such as paths, nearest points and straight casts, and compares
 * the answers with values worked out from simple scenes. A test bakes its scene and adds the data
 * to the world; the queries then go through static calls that see whatever has been added at that
 * moment. For that reason, tests that bake in a loop remove all data at the end of each round. The
 * later tests turn to area costs, placed instances and links across gaps.
 */
#include <cmath>

#include "tests/engine/navigation/NavigationTest.h"

namespace engine::test {
namespace {

class NavMeshQueryTest : public NavigationTest {
 protected:
  // Two floors with a 2-unit gap between x = 3 and x = 5.
  static Bounds GapScene() {
    Floor({-2, 0, 0}, 10, 8);
    Floor({10, 0, 0}, 10, 8);
    return Bounds({3, 1, 0}, {22, 4, 8});
  }
};

// True when the segment a-b passes through the wall of WallScene (x < 6 at z = 0).
bool CrossesWall(const Vector3& a, const Vector3& b) {
  // Two ends on the same side cannot cross z = 0. Returning here also keeps the division below
  // from getting a zero divisor, since ends on different sides have different z values.
  if ((a.z < 0) == (b.z < 0)) return false;
  // The share of the way at which z reaches 0. From (0, -5) to (8, 5) it is -5 / -10 = 0.5, so the
  // crossing is at x = 4, which is below 6 and hits the wall.
  const float t = a.z / (a.z - b.z);
  return a.x + (b.x - a.x) * t < 6.0f;
}

TEST_F(NavMeshQueryTest, PathGoesAroundTheWall) {
  BuildAndAdd(WallScene());
  NavMeshPath path;
  ASSERT_TRUE(NavMesh::CalculatePath({0, 0, -5}, {0, 0, 5}, NavMesh::AllAreas, path));
  EXPECT_EQ(path.status(), NavMeshPathStatus::PathComplete);
  const std::vector<Vector3>& c = path.corners();
  // Stops the test here if the path is too short, as front() and back() below must not be called
  // on an empty list.
  ASSERT_GE(c.size(), 3u);
  EXPECT_NEAR(c.front().x, 0, 0.01f);
  EXPECT_NEAR(c.front().z, -5, 0.01f);
  EXPECT_NEAR(c.back().z, 5, 0.01f);
  // Starts at 1 because each step checks the segment from the previous corner to this one. The
  // length limit that follows works out at 2 * 8.12 - 0.5, or about 15.7.
  for (std::size_t i = 1; i < c.size(); ++i) EXPECT_FALSE(CrossesWall(c[i - 1], c[i])) << i;
  // Round the end at x = 6 (plus the agent's radius) and back: well over the straight 10.
  EXPECT_GT(path.Length(), 2 * std::sqrt(6.4f * 6.4f + 25.0f) - 0.5f);
}

TEST_F(NavMeshQueryTest, UnreachableTargetGivesAPartialPathToTheNearestReachablePoint) {
  Floor({0, 0, 0}, 20, 20);
  // A closed pen around (5, 5).
  Box("n", {5, 1, 7}, {5, 2, 1});
  Box("s", {5, 1, 3}, {5, 2, 1});
  Box("e", {7, 1, 5}, {1, 2, 5});
  Box("w", {3, 1, 5}, {1, 2, 5});
  BuildAndAdd(BoxAround({0, 1, 0}, {20, 4, 20}));

  NavMeshPath path;
  // Returns true for a partial path too, so the status has to be read to know whether the target
  // was reached.
  ASSERT_TRUE(NavMesh::CalculatePath({-5, 0, -5}, {5, 0, 5}, NavMesh::AllAreas, path));
  EXPECT_EQ(path.status(), NavMeshPathStatus::PathPartial);
  const Vector3 end = path.corners().back();
  // The pen's outer face is 2.5 from its centre and the radius adds 0.4, so the nearest outside
  // point is about 2.9 away. Points inside the pen are at most about 1.6 away and would fail this
  // check.
  EXPECT_GT(Vector3::Distance(end, {5, 0, 5}), 2.0f);  // outside the pen
  EXPECT_LT(Vector3::Distance(end, {5, 0, 5}), 4.0f);  // but up against it
}

TEST_F(NavMeshQueryTest, EndsOffTheMeshGiveAnInvalidPath) {
  BuildAndAdd(WallScene());
  const struct {
    const char* label;
    Vector3 from, to;
  } cases[] = {
      {"start far above", {0, 30, -5}, {0, 0, 5}},
      {"target outside the floor", {0, 0, -5}, {40, 0, 5}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    NavMeshPath path;
    // Fills the path with an old result first, so the checks below prove that a failed query
    // clears it.
    path.Set({Vector3::one()}, NavMeshPathStatus::PathComplete);
    const bool found = NavMesh::CalculatePath(c.from, c.to, NavMesh::AllAreas, path);
    EXPECT_FALSE(found);
    EXPECT_EQ(path.status(), NavMeshPathStatus::PathInvalid);
    EXPECT_TRUE(path.corners().empty());
  }
}

TEST_F(NavMeshQueryTest, SamplePositionFindsTheNearestPointWithinRange) {
  BuildAndAdd(WallScene());
  // Height counts towards the range: from y = 3 the floor is 3 away, so a range of 1 misses and 4
  // finds it. From inside the wall at z = 0.2 the mesh edge at 0.9 is 0.7 away, between the ranges
  // 0.5 and 1.5. A range of 0 finds nothing, even from a point on the floor.
  const struct {
    Vector3 from;
    float range;
    bool found;
    Vector3 expected;
  } cases[] = {
      {{3, 0.3f, -3}, 1.0f, true, {3, 0, -3}},
      {{3, 3.0f, -3}, 1.0f, false, {}},
      {{3, 3.0f, -3}, 4.0f, true, {3, 0, -3}},
      {{0, 0, 0.2f}, 0.5f, false, {}},     // inside the wall, floor is radius + half a wall away
      {{0, 0, 0.2f}, 1.5f, true, {0, 0, 0.9f}},
      {{3, 0, -3}, 0.0f, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from.x << "," << c.from.y << "," << c.from.z << " r " << c.range);
    NavMeshHit hit;
    ASSERT_EQ(NavMesh::SamplePosition(c.from, hit, c.range, NavMesh::AllAreas), c.found);
    EXPECT_EQ(hit.hit, c.found);
    if (!c.found) {
      // A miss reports an infinite distance, and the position checks below are skipped as there is
      // no point to compare.
      EXPECT_TRUE(std::isinf(hit.distance));
      continue;
    }
    EXPECT_NEAR(hit.position.x, c.expected.x, 0.2f);
    EXPECT_NEAR(hit.position.y, c.expected.y, 0.2f);
    EXPECT_NEAR(hit.position.z, c.expected.z, 0.2f);
    EXPECT_NEAR(hit.distance, Vector3::Distance(hit.position, c.from), 1e-4f);
    // The mask is a bit for the area and not its index: area 0 gives 1 << 0 = 1.
    EXPECT_EQ(hit.mask, 1);
  }
}

TEST_F(NavMeshQueryTest, RaycastStopsAtTheWallAndPassesOverOpenFloor) {
  BuildAndAdd(WallScene());
  NavMeshHit hit;
  // True means that the way is blocked, the opposite of the path queries, where true is the good
  // result.
  ASSERT_TRUE(NavMesh::Raycast({0, 0, -5}, {0, 0, 5}, hit, NavMesh::AllAreas));
  EXPECT_TRUE(hit.hit);
  EXPECT_NEAR(hit.position.z, -0.9f, 0.2f);  // half the wall plus the radius
  // The ray starts at z = -5 and stops at -0.9, which is 4.1 further on.
  EXPECT_NEAR(hit.distance, 4.1f, 0.2f);
  // The normal points from the wall back towards the start of the ray.
  EXPECT_NEAR(hit.normal.z, -1.0f, 0.05f);

  EXPECT_FALSE(NavMesh::Raycast({8, 0, -5}, {8, 0, 5}, hit, NavMesh::AllAreas));
  EXPECT_FALSE(hit.hit);
  // An unblocked ray reports its whole length, here from z = -5 to 5.
  EXPECT_NEAR(hit.distance, 10.0f, 1e-4f);

  // Off the mesh counts as blocked where it starts.
  ASSERT_TRUE(NavMesh::Raycast({0, 20, -5}, {0, 0, 5}, hit, NavMesh::AllAreas));
  EXPECT_EQ(hit.position, (Vector3{0, 20, -5}));
}

TEST_F(NavMeshQueryTest, AreaCostsSteerPathsAndMasksExcludeAreas) {
  Floor({0, 0, 0}, 20, 20);
  // A strip of area 3 across the straight way from (0, -5) to (0, 5).
  NavMeshBuildSource mud;
  mud.transform = Matrix4x4::Translate({-2, 0.05f, 0});
  // Centred on x = -2 and 14 wide, the strip runs from x = -9 to 5 and covers z from -1 to 1. The
  // short way round it is therefore past x = 5.
  mud.size = {14, 0.1f, 2};
  mud.area = 3;
  const Bounds box = BoxAround({0, 1, 0}, {20, 4, 20});
  std::vector<NavMeshBuildSource> sources = SourcesIn(box);
  sources.push_back(mud);
  Ref<NavMeshData> data = NavMeshBuilder::BuildNavMeshData(Settings(), sources, box, {}, Quaternion::identity());
  NavMesh::AddNavMeshData(data.get());

  NavMeshHit hit;
  ASSERT_TRUE(NavMesh::SamplePosition({0, 0.1f, 0}, hit, 0.5f, NavMesh::AllAreas));
  EXPECT_EQ(hit.mask, 1 << 3);
  NavMeshPath path;
  ASSERT_TRUE(NavMesh::CalculatePath({0, 0, -5}, {0, 0, 5}, NavMesh::AllAreas, path));
  EXPECT_EQ(path.corners().size(), 2u);  // straight over the strip at cost 1

  // At 20 per unit the straight way costs about 8 + 2 * 20 = 48, while the way past (5, -1) and
  // (5, 1) costs about 6.4 + 2 + 6.4 = 14.8.
  NavMesh::SetAreaCost(3, 20.0f);
  ASSERT_TRUE(NavMesh::CalculatePath({0, 0, -5}, {0, 0, 5}, NavMesh::AllAreas, path));
  EXPECT_GT(path.corners().size(), 2u);  // round the strip's end at x = 5
  float maxX = -100;
  for (const Vector3& c : path.corners()) maxX = std::max(maxX, c.x);
  EXPECT_GT(maxX, 4.5f);

  // Without area 3 in the mask the strip does not exist for the query.
  EXPECT_FALSE(NavMesh::SamplePosition({0, 0.1f, 0}, hit, 0.5f, ~(1 << 3)));
  Debug::Capture log;
  // Both calls are refused with a warning, one for an area number that is out of range and one for
  // a cost below 1, so area 3 keeps its 20.
  NavMesh::SetAreaCost(40, 2.0f);
  NavMesh::SetAreaCost(3, 0.5f);
  EXPECT_EQ(log.Count(LogType::Warning), 2);
  EXPECT_EQ(NavMesh::GetAreaCost(3), 20.0f);
}

TEST_F(NavMeshQueryTest, InstancesArePlacedByPositionAndRotationAndRemovable) {
  Floor({0, 0, 0}, 4, 12);  // long in z
  Ref<NavMeshData> data = NavMeshBuilder::BuildNavMeshData(Settings(), SourcesIn(BoxAround({0, 1, 0}, {4, 4, 12})),
                                                           BoxAround({0, 1, 0}, {4, 4, 12}), {}, Quaternion::identity());
  Runtime::Shutdown();  // the colliders go; only the meshes remain
  ASSERT_TRUE(data);
  // The same data is placed in the world twice, and each instance has its own position, rotation
  // and handle.
  NavMeshDataInstance a = NavMesh::AddNavMeshData(data.get(), {100, 0, 0}, Quaternion::identity());
  // Turned a quarter round y: now long in x, around (0, 5, 50).
  NavMeshDataInstance b = NavMesh::AddNavMeshData(data.get(), {0, 5, 50}, Quaternion::Euler(0, 90, 0));
  ASSERT_TRUE(a.valid() && b.valid());

  NavMeshHit hit;
  EXPECT_TRUE(NavMesh::SamplePosition({100, 0, 4}, hit, 0.3f, NavMesh::AllAreas));
  // Unturned, the strip reaches only 2 to each side in x but 6 in z, so 4 along z is on it and 4
  // along x is off it.
  EXPECT_FALSE(NavMesh::SamplePosition({104, 0, 0}, hit, 0.3f, NavMesh::AllAreas));
  EXPECT_TRUE(NavMesh::SamplePosition({4, 5, 50}, hit, 0.3f, NavMesh::AllAreas));
  EXPECT_NEAR(hit.position.y, 5.0f, 0.2f);
  // For the turned instance it is the other way round: z = 54 is 4 from its middle and off the
  // strip.
  EXPECT_FALSE(NavMesh::SamplePosition({0, 5, 54}, hit, 0.3f, NavMesh::AllAreas));
  NavMeshPath path;
  ASSERT_TRUE(NavMesh::CalculatePath({-4, 5, 50}, {4, 5, 50}, NavMesh::AllAreas, path));
  EXPECT_EQ(path.status(), NavMeshPathStatus::PathComplete);
  EXPECT_NEAR(path.Length(), 8.0f, 0.1f);

  b.Remove();
  EXPECT_FALSE(b.valid());
  EXPECT_FALSE(NavMesh::SamplePosition({4, 5, 50}, hit, 0.3f, NavMesh::AllAreas));
  // Removing one instance must leave the other in place, although both come from the same data.
  EXPECT_TRUE(NavMesh::SamplePosition({100, 0, 4}, hit, 0.3f, NavMesh::AllAreas));
  b.Remove();  // twice is harmless
  EXPECT_FALSE(NavMesh::AddNavMeshData(nullptr).valid());
}

TEST_F(NavMeshQueryTest, PathsTakeOffMeshLinksInTheirDirection) {
  const Bounds box = GapScene();
  NavMeshPath path;
  {
    // The case without a link comes first: its partial path shows that the complete paths below
    // are owed to the link.
    Ref<NavMeshData> none = BuildAndAdd(box);
    ASSERT_TRUE(NavMesh::CalculatePath({0, 0, 0}, {8, 0, 0}, NavMesh::AllAreas, path));
    EXPECT_EQ(path.status(), NavMeshPathStatus::PathPartial);
    NavMesh::RemoveAllNavMeshData();
  }
  const struct {
    bool bidirectional;
    NavMeshPathStatus back;
  } cases[] = {{true, NavMeshPathStatus::PathComplete}, {false, NavMeshPathStatus::PathPartial}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bidirectional);
    NavMeshLinkData link;
    link.startPosition = {2.5f, 0, 0};
    link.endPosition = {5.5f, 0, 0};
    link.bidirectional = c.bidirectional;
    BuildAndAdd(box, Settings(), {link});
    // Start and target are at z = 1 while the link lies on z = 0, so the path has to bend towards
    // the link to use it.
    ASSERT_TRUE(NavMesh::CalculatePath({0, 0, 1}, {8, 0, 1}, NavMesh::AllAreas, path));
    EXPECT_EQ(path.status(), NavMeshPathStatus::PathComplete);
    // The link counts as used when one corner lies at its start and the very next one at its end,
    // in that order.
    bool usesLink = false;
    for (std::size_t i = 1; i < path.corners().size(); ++i)
      usesLink |= Vector3::Distance(path.corners()[i - 1], link.startPosition) < 0.5f &&
                  Vector3::Distance(path.corners()[i], link.endPosition) < 0.5f;
    EXPECT_TRUE(usesLink);
    ASSERT_TRUE(NavMesh::CalculatePath({8, 0, 1}, {0, 0, 1}, NavMesh::AllAreas, path));
    // On the way back a one-way link is no help, so the path ends partial at the gap, while a
    // two-way link completes it.
    EXPECT_EQ(path.status(), c.back);
    NavMesh::RemoveAllNavMeshData();
  }
}

TEST_F(NavMeshQueryTest, LinkCostDecidesBetweenTheLinkAndTheWalkRound) {
  // A floor with a wall across it from z = -10 to z = 8: the walk round its
  // end is long, a link over it is short.
  Floor({0, 0, 0}, 20, 20);
  // Covers z from -10 to 8, so the only way past on foot is beyond z = 8, far from the start at z
  // = -6.
  Box("wall", {0, 1, -1}, {1, 2, 18});
  const Bounds box = BoxAround({0, 1, 0}, {20, 4, 20});
  NavMeshLinkData link;
  link.startPosition = {-1.5f, 0, -6};
  link.endPosition = {1.5f, 0, -6};
  const struct {
    float cost;
    bool usesLink;
  } cases[] = {{-1.0f, true}, {30.0f, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cost);
    link.costModifier = c.cost;
    BuildAndAdd(box, Settings(), {link});
    NavMeshPath path;
    ASSERT_TRUE(NavMesh::CalculatePath({-5, 0, -6}, {5, 0, -6}, NavMesh::AllAreas, path));
    EXPECT_EQ(path.status(), NavMeshPathStatus::PathComplete);
    // Over the link the path is a straight 10, round the wall's end it is about 32, so a limit of
    // 12 tells the two apart.
    EXPECT_EQ(path.Length() < 12.0f, c.usesLink) << path.Length();
    // Without this the link from the first round would still be in the world and offer the second
    // query a cheap way over.
    NavMesh::RemoveAllNavMeshData();
  }
}

TEST_F(NavMeshQueryTest, LinksToNowhereAreReportedAndNeverUsed) {
  const Bounds box = GapScene();
  NavMeshLinkData link;
  link.startPosition = {2.5f, 0, 0};
  link.endPosition = {4.0f, 0, 0};  // in the gap
  NavMeshLinkData outside;
  outside.startPosition = {40, 0, 0};
  outside.endPosition = {41, 0, 0};
  Debug::Capture log;
  // The warnings number the links by their place in this list. The bad links do not stop the
  // build, as the query below still finds the floors.
  BuildAndAdd(box, Settings(), {link, outside});
  EXPECT_TRUE(log.Contains("NavMesh link 0: its end (4, 0, 0) is not on the mesh", LogType::Warning));
  EXPECT_TRUE(log.Contains("NavMesh link 1 starts outside the build box", LogType::Warning));
  NavMeshPath path;
  ASSERT_TRUE(NavMesh::CalculatePath({0, 0, 0}, {8, 0, 0}, NavMesh::AllAreas, path));
  // Partial is the same result as with no link at all, so the link that ends in the gap was not
  // used.
  EXPECT_EQ(path.status(), NavMeshPathStatus::PathPartial);
}

TEST_F(NavMeshQueryTest, SetLinksRebuildsOnlyTheTileTheLinkStartsIn) {
  const Bounds box = GapScene();
  Ref<NavMeshData> data = BuildAndAdd(box);
  NavMeshLinkData link;
  link.startPosition = {2.5f, 0, 0};
  link.endPosition = {5.5f, 0, 0};
  // The sources are passed again because the affected tile is baked anew, colliders included.
  ASSERT_TRUE(NavMeshBuilder::SetLinks(data.get(), {link}, SourcesIn(box)));
  EXPECT_EQ(data->lastBuild().tilesBuilt, 1);
  NavMeshPath path;
  // The data is not added a second time; the instance already in the world has to take over the
  // rebuilt tile with its link.
  ASSERT_TRUE(NavMesh::CalculatePath({0, 0, 0}, {8, 0, 0}, NavMesh::AllAreas, path));
  EXPECT_EQ(path.status(), NavMeshPathStatus::PathComplete);
}

}  // namespace
}  // namespace engine::test
