/*
 * Drives agents over small baked scenes in fixed time steps and checks where they go, what they
 * report and what they log. A typical test lays out colliders, bakes them into a navmesh, creates
 * an agent, gives it a destination and then advances the runtime until the path is used up or a
 * frame limit is reached. The simulated position and the transform are read separately, because
 * the two can be made to differ. A second fixture bakes two floors joined by one link, for the
 * tests that cross a gap.
 */
#include <cmath>

#include "engine/navigation/NavMeshAgent.h"
#include "engine/navigation/NavMeshSurface.h"
#include "tests/engine/navigation/NavigationTest.h"

namespace engine::test {
namespace {

// A fixed step makes frame counts readable as time: 30 frames are one second, and the default
// limit of 600 is 20 seconds.
constexpr float kFrame = 1.0f / 30;

class NavMeshAgentTest : public NavigationTest {
 protected:
  // The object is moved before the component is added, so the agent starts out at its place and
  // not at the origin. With a radius of 0.4, two agents touch when their centres are 0.8 apart.
  static NavMeshAgent* Agent(const std::string& name, const Vector3& at) {
    GameObject* object = GameObject::Create(name);
    object->transform()->setPosition(at);
    NavMeshAgent* agent = object->AddComponent<NavMeshAgent>();
    agent->setRadius(0.4f);
    return agent;
  }
  // Frames until the agent has no path left; false after `maxFrames`.
  static bool RunUntilArrived(NavMeshAgent& agent, int maxFrames = 600) {
    // A pending path counts as not arrived, or an agent still waiting for its path would end the
    // loop at once. True only means that the path is gone, so callers measure the distance to the
    // goal themselves.
    return Runtime::RunUntil([&] { return !agent.hasPath() && !agent.pathPending(); }, maxFrames, kFrame);
  }
  // Leaves out y, so a small height difference between the baked surface and the target does not
  // count.
  static float FlatDistance(const Vector3& a, const Vector3& b) {
    return std::hypot(a.x - b.x, a.z - b.z);
  }
};

TEST_F(NavMeshAgentTest, AgentsWalkRoundTheWallAndStopAtTheirStoppingDistance) {
  BuildAndAdd(WallScene());
  const float distances[] = {0.0f, 1.5f};
  for (float stopping : distances) {
    SCOPED_TRACE(stopping);
    NavMeshAgent* agent = Agent("walker", {0, 0, -5});
    agent->setStoppingDistance(stopping);
    ASSERT_TRUE(agent->SetDestination({0, 0, 5}));
    Runtime::Tick(kFrame);
    EXPECT_TRUE(agent->hasPath());
    EXPECT_EQ(agent->pathStatus(), NavMeshPathStatus::PathComplete);
    // A straight path has just two corners, its start and its end; a third one shows that the path
    // bends round the wall.
    EXPECT_GT(agent->path()->corners().size(), 2u);
    bool crossedWall = false;
    Vector3 last = agent->transform()->position();
    const bool arrived = Runtime::RunUntil(
        [&] {
          const Vector3 now = agent->transform()->position();
          // Compares the side of z = 0 on two successive frames, so only a change of side counts.
          // Crossing at x = 8 is allowed because the wall ends at x = 6, while crossing at x = 2
          // sets the flag, and |= keeps it set for the rest of the walk.
          crossedWall |= (last.z < 0) != (now.z < 0) && now.x < 6.0f;
          last = now;
          return !agent->hasPath();
        },
        600, kFrame);
    ASSERT_TRUE(arrived);
    EXPECT_FALSE(crossedWall);
    const float left = FlatDistance(agent->transform()->position(), {0, 0, 5});
    // With a stopping distance of 0 the arrival tolerance decides how far from the goal the agent
    // halts, hence the larger of the two.
    EXPECT_NEAR(left, std::max(stopping, NavMeshAgent::kArrivalTolerance), 0.1f);
    EXPECT_EQ(agent->velocity(), Vector3::zero());
    // Stays put once arrived.
    const Vector3 stopped = agent->transform()->position();
    Runtime::RunFrames(10, kFrame);
    EXPECT_LT(Vector3::Distance(agent->transform()->position(), stopped), 1e-4f);
    // Both rounds start at the same spot, so this walker must be gone before the next one is
    // created, or the two would get in each other's way.
    Object::DestroyImmediate(agent->gameObject());
  }
}

TEST_F(NavMeshAgentTest, TwoAgentsPassingInACorridorKeepApart) {
  // The floor is 20 long and 3 wide and both agents start on its middle line, so their straight
  // ways meet head on.
  Floor({0, 0, 0}, 20, 3);
  BuildAndAdd(BoxAround({0, 1, 0}, {20, 4, 3}));
  NavMeshAgent* a = Agent("a", {-6, 0, 0});
  NavMeshAgent* b = Agent("b", {6, 0, 0});
  ASSERT_TRUE(a->SetDestination({6, 0, 0}));
  ASSERT_TRUE(b->SetDestination({-6, 0, 0}));
  // Starts above any distance the pair can have, as they begin 12 apart, so the first frame
  // replaces it.
  float closest = 100;
  Runtime::RunUntil(
      [&] {
        closest = std::min(closest, FlatDistance(a->nextPosition(), b->nextPosition()));
        return !a->hasPath() && !b->hasPath();
      },
      900, kFrame);
  EXPECT_GT(closest, 0.6f);  // radii 0.4 each: they sidestep rather than overlap
  EXPECT_LT(FlatDistance(a->nextPosition(), {6, 0, 0}), 0.3f);
  EXPECT_LT(FlatDistance(b->nextPosition(), {-6, 0, 0}), 0.3f);
}

TEST_F(NavMeshAgentTest, OffTheMeshNothingMovesAndTheReasonIsLogged) {
  BuildAndAdd(WallScene());
  Debug::Capture log;
  NavMeshAgent* floating = Agent("floating", {0, 20, -5});
  EXPECT_FALSE(floating->isOnNavMesh());
  EXPECT_FALSE(floating->SetDestination({0, 0, 5}));
  EXPECT_TRUE(log.Contains("NavMeshAgent \"floating\": not on a navmesh", LogType::Warning));
  floating->Move({1, 0, 0});
  EXPECT_TRUE(log.Contains("Move needs the agent on a navmesh", LogType::Warning));
  EXPECT_FALSE(floating->Warp({0, 20, 20}));
  Runtime::RunFrames(5, kFrame);
  // Exact equality holds because each refused call must leave the transform untouched. The
  // parentheses keep the commas of the braced vector from being read as macro argument separators.
  EXPECT_EQ(floating->transform()->position(), (Vector3{0, 20, -5}));

  NavMeshAgent* walker = Agent("walker", {0, 0, -5});
  EXPECT_TRUE(walker->isOnNavMesh());
  EXPECT_FALSE(walker->SetDestination({50, 0, 50}));
  EXPECT_TRUE(log.Contains("destination (50, 0, 50) is not on the navmesh", LogType::Warning));
  EXPECT_FALSE(walker->hasPath());

  // Warping the floating one onto the floor puts it to work.
  ASSERT_TRUE(floating->Warp({3, 0.2f, -3}));
  EXPECT_TRUE(floating->isOnNavMesh());
  EXPECT_NEAR(floating->transform()->position().y, 0.0f, 0.2f);
  EXPECT_TRUE(floating->SetDestination({3, 0, -6}));
  EXPECT_TRUE(RunUntilArrived(*floating));
}

TEST_F(NavMeshAgentTest, UnreachableDestinationsGiveAPartialPath) {
  Floor({0, 0, 0}, 20, 20);
  // The four boxes form a closed ring from 2.5 to 7.5 on both axes. They are 1 thick, which leaves
  // a 3 by 3 floor inside, so the target stands on walkable ground that no path reaches.
  Box("n", {5, 1, 7}, {5, 2, 1});
  Box("s", {5, 1, 3}, {5, 2, 1});
  Box("e", {7, 1, 5}, {1, 2, 5});
  Box("w", {3, 1, 5}, {1, 2, 5});
  BuildAndAdd(BoxAround({0, 1, 0}, {20, 4, 20}));
  NavMeshAgent* agent = Agent("walker", {-5, 0, -5});
  // Accepted although no path gets there: the target is on the mesh, and only a point off the mesh
  // is refused.
  ASSERT_TRUE(agent->SetDestination({5, 0, 5}));
  Runtime::RunFrames(3, kFrame);
  EXPECT_EQ(agent->pathStatus(), NavMeshPathStatus::PathPartial);
}

TEST_F(NavMeshAgentTest, StoppedAgentsHoldTheirPathAndResume) {
  BuildAndAdd(WallScene());
  // x = 8 is past the wall's end at 6, so the way is a straight line of 10.
  NavMeshAgent* agent = Agent("walker", {8, 0, -5});
  ASSERT_TRUE(agent->SetDestination({8, 0, 5}));
  Runtime::RunFrames(10, kFrame);
  agent->setIsStopped(true);
  Runtime::RunFrames(30, kFrame);  // braking
  const Vector3 held = agent->transform()->position();
  Runtime::RunFrames(30, kFrame);
  EXPECT_LT(Vector3::Distance(agent->transform()->position(), held), 0.01f);
  EXPECT_TRUE(agent->hasPath());
  // No new destination is given; the path kept during the stop has to be enough to finish the
  // walk.
  agent->setIsStopped(false);
  EXPECT_TRUE(RunUntilArrived(*agent));
  EXPECT_LT(FlatDistance(agent->transform()->position(), {8, 0, 5}), 0.2f);
}

TEST_F(NavMeshAgentTest, PositionAndRotationFollowTheSimulationUnlessSwitchedOff) {
  BuildAndAdd(WallScene());
  NavMeshAgent* agent = Agent("walker", {-8, 0, -5});
  // The offset lifts the transform above the simulated point, so nextPosition stays on the floor
  // while the transform is 1 higher.
  agent->setBaseOffset(1.0f);
  agent->Warp({-8, 0, -5});
  agent->setAngularSpeed(720);
  ASSERT_TRUE(agent->SetDestination({0, 0, -5}));
  Runtime::RunFrames(30, kFrame);
  // Bound by reference, so the reads further down see the transform as it is by then.
  const Transform& t = *agent->transform();
  EXPECT_NEAR(t.position().y, agent->nextPosition().y + 1.0f, 1e-4f);
  EXPECT_GT(t.forward().x, 0.95f);  // faces along +x, its way

  agent->setUpdatePosition(false);
  agent->setUpdateRotation(false);
  // Sends the agent back the way it came, so both position and facing would change if the
  // simulation still wrote to the transform.
  agent->SetDestination({-8, 0, -5});
  const Vector3 position = t.position();
  const Vector3 forward = t.forward();
  Runtime::RunFrames(60, kFrame);
  EXPECT_EQ(t.position(), position);
  EXPECT_EQ(t.forward(), forward);
  // The simulation itself has to go on: after two seconds the simulated point must have left the
  // frozen transform behind.
  EXPECT_GT(FlatDistance(agent->nextPosition(), position), 1.0f);
}

TEST_F(NavMeshAgentTest, MoveSlidesAlongTheMeshEdge) {
  BuildAndAdd(WallScene());
  NavMeshAgent* agent = Agent("walker", {0, 0, -3});
  // Asks for z = 2, on the far side. The mesh ends half the wall's thickness plus the baked radius
  // before z = 0, so the agent stops at -(0.5 + 0.4) = -0.9.
  agent->Move({0, 0, 5});  // into the wall
  EXPECT_NEAR(agent->nextPosition().z, -0.9f, 0.15f);
  // No frame has run since the call, so Move itself must bring the transform along.
  EXPECT_EQ(agent->transform()->position(), agent->nextPosition());
  agent->Move({1, 0, 0});
  EXPECT_NEAR(agent->nextPosition().x, 1.0f, 0.05f);
}

class NavMeshAgentLinkTest : public NavMeshAgentTest {
 protected:
  // The floors cover x from -7 to 3 and from 5 to 15. The link ends at 2.5 and 5.5 lie 0.5 inside
  // the floors' edges, more than the 0.4 by which baking shrinks the mesh, so both are on walkable
  // ground.
  void SetUp() override {
    NavMeshAgentTest::SetUp();
    Floor({-2, 0, 0}, 10, 8);
    Floor({10, 0, 0}, 10, 8);
    NavMeshLinkData link;
    link.startPosition = {2.5f, 0, 0};
    link.endPosition = {5.5f, 0, 0};
    BuildAndAdd(Bounds({3, 1, 0}, {22, 4, 8}), Settings(), {link});
  }
};

TEST_F(NavMeshAgentLinkTest, AgentsCrossLinksByThemselves) {
  NavMeshAgent* agent = Agent("walker", {0, 0, 0});
  ASSERT_TRUE(agent->SetDestination({8, 0, 0}));
  bool sawLink = false;
  float lowest = 10;
  ASSERT_TRUE(Runtime::RunUntil(
      [&] {
        if (agent->isOnOffMeshLink()) {
          sawLink = true;
          const OffMeshLinkData link = agent->currentOffMeshLinkData();
          EXPECT_TRUE(link.valid);
          EXPECT_NEAR(link.endPos.x, 5.5f, 0.3f);
        }
        lowest = std::min(lowest, agent->transform()->position().y);
        return !agent->hasPath();
      },
      600, kFrame));
  // Without this check the test would also pass for an agent that slid straight across the gap.
  EXPECT_TRUE(sawLink);
  EXPECT_GT(lowest, -0.1f);  // never fell into the gap
  EXPECT_LT(FlatDistance(agent->transform()->position(), {8, 0, 0}), 0.2f);
}

TEST_F(NavMeshAgentLinkTest, StoppedAgentsHoldStillOnALink) {
  NavMeshAgent* agent = Agent("walker", {0, 0, 0});
  ASSERT_TRUE(agent->SetDestination({8, 0, 0}));
  ASSERT_TRUE(Runtime::RunUntil([&] { return agent->isOnOffMeshLink(); }, 300, kFrame));
  agent->setIsStopped(true);
  const Vector3 held = agent->transform()->position();
  Runtime::RunFrames(20, kFrame);
  // Compared exactly and without time to brake, unlike the stop on open floor, which allows a
  // second of slowing down.
  EXPECT_EQ(agent->transform()->position(), held);
  EXPECT_TRUE(agent->isOnOffMeshLink());
  agent->setIsStopped(false);
  EXPECT_TRUE(RunUntilArrived(*agent));
  EXPECT_LT(FlatDistance(agent->transform()->position(), {8, 0, 0}), 0.2f);
}

TEST_F(NavMeshAgentLinkTest, WithoutAutomaticTraversalTheAgentWaitsOnTheLink) {
  NavMeshAgent* agent = Agent("walker", {0, 0, 0});
  agent->setAutoTraverseOffMeshLink(false);
  ASSERT_TRUE(agent->SetDestination({8, 0, 0}));
  ASSERT_TRUE(Runtime::RunUntil([&] { return agent->isOnOffMeshLink(); }, 300, kFrame));
  const Vector3 waiting = agent->transform()->position();
  Runtime::RunFrames(60, kFrame);
  EXPECT_TRUE(agent->isOnOffMeshLink());
  EXPECT_EQ(agent->transform()->position(), waiting);
  // The near floor ends at x = 3, so the agent is still waiting on its own side.
  EXPECT_LT(waiting.x, 3.0f);

  // Takes effect within the call: the agent is at the link's far end before another frame runs,
  // and then walks on with the path it had.
  agent->CompleteOffMeshLink();
  EXPECT_FALSE(agent->isOnOffMeshLink());
  EXPECT_NEAR(agent->transform()->position().x, 5.5f, 0.3f);
  EXPECT_TRUE(RunUntilArrived(*agent));
  EXPECT_LT(FlatDistance(agent->transform()->position(), {8, 0, 0}), 0.2f);
}

TEST_F(NavMeshAgentTest, AgentsFollowAnUpdatedMesh) {
  const Bounds box = WallScene();
  Ref<NavMeshData> data = BuildAndAdd(box);
  NavMeshAgent* agent = Agent("walker", {8, 0, -5});
  ASSERT_TRUE(agent->SetDestination({8, 0, 5}));
  Runtime::RunFrames(5, kFrame);
  // The way past the wall's end closes; the agent is left with a partial path.
  Box("gate", {8, 1, 0}, {4.2f, 2, 1});
  // The gate spans x from 5.9 to 10.1, overlapping the wall's end at 6 and the edge of the build
  // box at 10, so no slit remains. The sources are collected anew because the gate did not exist
  // at the first build.
  ASSERT_TRUE(NavMeshBuilder::UpdateNavMeshData(data.get(), Settings(), SourcesIn(box), box));
  Runtime::RunFrames(120, kFrame);
  EXPECT_EQ(agent->pathStatus(), NavMeshPathStatus::PathPartial);
  EXPECT_LT(agent->transform()->position().z, -0.5f);
}

TEST_F(NavMeshAgentTest, AgentsLeaveWithTheirMeshOrWhenDisabledAndComeBackToTheirWalk) {
  const Bounds box = WallScene();
  Ref<NavMeshData> data = BuildAndAdd(box);
  NavMeshAgent* agent = Agent("walker", {8, 0, -5});
  ASSERT_TRUE(agent->SetDestination({8, 0, 5}));
  Runtime::RunFrames(10, kFrame);

  agent->setEnabled(false);
  EXPECT_FALSE(agent->isOnNavMesh());
  const Vector3 parked = agent->transform()->position();
  Runtime::RunFrames(10, kFrame);
  EXPECT_EQ(agent->transform()->position(), parked);
  // Enabling puts the agent back on the mesh at once, without a frame in between.
  agent->setEnabled(true);
  EXPECT_TRUE(agent->isOnNavMesh());

  NavMesh::RemoveAllNavMeshData();
  EXPECT_FALSE(agent->isOnNavMesh());
  Runtime::RunFrames(5, kFrame);
  EXPECT_EQ(agent->velocity(), Vector3::zero());
  // The Ref held by the test keeps the data alive after its removal from the world, so the same
  // data can be added again.
  NavMesh::AddNavMeshData(data.get());
  Runtime::Tick(kFrame);  // finds the mesh again, with the walk it was on
  EXPECT_TRUE(agent->isOnNavMesh());
  EXPECT_TRUE(agent->hasPath());
  EXPECT_TRUE(RunUntilArrived(*agent));
  EXPECT_LT(FlatDistance(agent->transform()->position(), {8, 0, 5}), 0.2f);
}

TEST_F(NavMeshAgentTest, AgentsWalkOnAMovedAndTurnedInstanceInWorldSpace) {
  Floor({0, 0, 0}, 4, 12);  // long in z
  const Bounds box = BoxAround({0, 1, 0}, {4, 4, 12});
  Ref<NavMeshData> data = NavMeshBuilder::BuildNavMeshData(Settings(), SourcesIn(box), box, {}, Quaternion::identity());
  // Clears the scene, since only the baked data is needed from here on.
  Runtime::Shutdown();
  // A quarter turn round y: long in x, from (-6, 5, 50) to (6, 5, 50).
  NavMesh::AddNavMeshData(data.get(), {0, 5, 50}, Quaternion::Euler(0, 90, 0));
  NavMeshAgent* agent = Agent("walker", {-4, 5, 50});
  ASSERT_TRUE(agent->isOnNavMesh());
  agent->Move({0, 0, 1});  // world +z is across the turned strip
  // The strip is 4 wide, or 1.6 to each side of its middle after shrinking by the radius, so a
  // step of 1 fits and ends at z = 51.
  EXPECT_NEAR(agent->nextPosition().z, 51.0f, 0.05f);
  ASSERT_TRUE(agent->SetDestination({4, 5, 50}));
  Runtime::RunFrames(15, kFrame);
  EXPECT_GT(agent->velocity().x, 0.5f);  // heading along world +x
  EXPECT_GT(agent->transform()->forward().x, 0.5f);
  ASSERT_TRUE(RunUntilArrived(*agent));
  EXPECT_LT(FlatDistance(agent->transform()->position(), {4, 5, 50}), 0.2f);
  EXPECT_NEAR(agent->transform()->position().y, 5.0f, 0.2f);
}

TEST_F(NavMeshAgentTest, SurfaceBuildsOnRequestAndLeavesTheWorldWhenDisabled) {
  WallScene();
  GameObject* holder = GameObject::Create("surface");
  NavMeshSurface* surface = holder->AddComponent<NavMeshSurface>();
  surface->center = {0, 1, 0};
  surface->size = {20, 4, 20};
  surface->overrideVoxelSize = true;
  surface->voxelSize = 0.2f;
  NavMeshHit hit;
  // Nothing has been built yet, so this miss shows that the hit further down comes from the
  // surface.
  EXPECT_FALSE(NavMesh::SamplePosition({3, 0, -3}, hit, 0.2f, NavMesh::AllAreas));
  surface->BuildNavMesh();
  ASSERT_TRUE(surface->navMeshData());
  EXPECT_TRUE(NavMesh::SamplePosition({3, 0, -3}, hit, 0.2f, NavMesh::AllAreas));

  // The crate covers x from 2.5 to 3.5 and with the agent radius blocks up to 0.9 from its centre,
  // far more than the search range of 0.2.
  Box("crate", {3, 0.5f, -3}, {1, 1, 1});
  Ref<NavMeshUpdateOperation> op = surface->UpdateNavMesh();
  ASSERT_TRUE(op);
  // The wait and the frame after it both come before isDone is read, so the outcome does not
  // depend on how fast the background work runs.
  NavMeshBuilder::WaitForAsyncUpdates();
  Runtime::Tick(kFrame);
  EXPECT_TRUE(op->isDone());
  EXPECT_FALSE(NavMesh::SamplePosition({3, 0, -3}, hit, 0.2f, NavMesh::AllAreas));

  surface->setEnabled(false);
  // Samples at (5, -5) because the crate now blocks (3, -3), which would miss with or without the
  // surface.
  EXPECT_FALSE(NavMesh::SamplePosition({5, 0, -5}, hit, 0.2f, NavMesh::AllAreas));
  surface->setEnabled(true);
  // The mesh returns without a new build, as enabling is the only call made in between.
  EXPECT_TRUE(NavMesh::SamplePosition({5, 0, -5}, hit, 0.2f, NavMesh::AllAreas));
}

}  // namespace
}  // namespace engine::test
