/*
 * Tests rebuilding a navmesh that is already in the world, judged by the data's version, its tile
 * counts and which points can still be sampled. An asynchronous test collects sources, requests
 * the update, waits for the worker and then ticks the runtime, because results reach the world on
 * that tick and not before. Where requests must overlap, HoldJobs and WaitForRunning on the shared
 * queue fix which one is running and which one waits, so the outcome does not depend on thread
 * timing.
 */
#include "tests/engine/navigation/NavigationTest.h"

namespace engine::test {
namespace {

class NavMeshUpdateTest : public NavigationTest {
 protected:
  static bool Walkable(const Vector3& p) {
    // The 0.2 search radius has to stay well below the distance from a crate's centre to the mesh
    // around it, which is 0.5 of half width plus 0.4 of agent radius. A larger one would snap to
    // the floor beside the crate and report a blocked point as walkable.
    NavMeshHit hit;
    return NavMesh::SamplePosition(p, hit, 0.2f, NavMesh::AllAreas);
  }
};

TEST_F(NavMeshUpdateTest, AsyncUpdateIsAppliedAtTheNextFrameStart) {
  const Bounds box = WallScene();
  BoxCollider* crate = Box("crate", {-7, 0.5f, -7}, {1, 1, 1});
  Ref<NavMeshData> data = BuildAndAdd(box);
  const std::uint64_t before = data->version();
  // The crate now covers -6.5 to -5.5 on both axes. Its old centre (-7, -7) is about 0.71 from the
  // nearest corner, more than the 0.4 agent radius, so that spot opens up as the new one closes.
  crate->transform()->setPosition({-6, 0.5f, -6});

  Ref<NavMeshUpdateOperation> op = NavMeshBuilder::UpdateNavMeshDataAsync(data.get(), Settings(), SourcesIn(box), box);
  ASSERT_TRUE(op);
  NavMeshBuilder::WaitForAsyncUpdates();
  // Done on the worker, but nothing changes between frames.
  EXPECT_FALSE(op->isDone());
  EXPECT_EQ(data->version(), before);
  EXPECT_TRUE(Walkable({-6, 0, -6}));

  Runtime::Tick(1.0f / 60);
  EXPECT_TRUE(op->isDone());
  EXPECT_TRUE(op->succeeded());
  EXPECT_EQ(data->version(), before + 1);
  // Both crate positions fall within one 6.4-unit tile, so the rest of the 20 x 20 area must not
  // be rebuilt.
  EXPECT_EQ(data->lastBuild().tilesBuilt, 1);
  EXPECT_FALSE(Walkable({-6, 0, -6}));
  EXPECT_TRUE(Walkable({-7, 0, -7}));
}

TEST_F(NavMeshUpdateTest, RequestsWhileOneRunsAreCoalescedAndTheLastOneWins) {
  const Bounds box = WallScene();
  BoxCollider* crate = Box("crate", {-7, 0.5f, -7}, {1, 1, 1});
  Ref<NavMeshData> data = BuildAndAdd(box);
  NavMeshUpdateQueue& queue = NavMeshUpdateQueue::Instance();
  auto request = [&](const Vector3& at) {
    // The crate has to move before SourcesIn runs, so that each request describes a different
    // place.
    crate->transform()->setPosition(at);
    return NavMeshBuilder::UpdateNavMeshDataAsync(data.get(), Settings(), SourcesIn(box), box);
  };

  queue.HoldJobs(true);
  Ref<NavMeshUpdateOperation> running = request({-6, 0.5f, -6});
  // The first request must have left the waiting slot before the second is made. If it were still
  // waiting, the second would join it and running would equal second.
  queue.WaitForRunning();
  Ref<NavMeshUpdateOperation> second = request({6, 0.5f, 6});
  Ref<NavMeshUpdateOperation> third = request({-6, 0.5f, 6});
  queue.HoldJobs(false);
  EXPECT_NE(running, second);
  EXPECT_EQ(second, third);  // one waiting slot per data, the newest inputs in it

  NavMeshBuilder::WaitForAsyncUpdates();
  Runtime::Tick(1.0f / 60);
  EXPECT_TRUE(running->isDone() && second->isDone());
  // What the world has is the newest request: the crate at (-6, 6) only.
  EXPECT_FALSE(Walkable({-6, 0, 6}));
  EXPECT_TRUE(Walkable({6, 0, 6}));
  EXPECT_TRUE(Walkable({-6, 0, -6}));
  EXPECT_TRUE(Walkable({-7, 0, -7}));
}

TEST_F(NavMeshUpdateTest, AnUpdateUndoingTheOneBeforeItRestoresTheWorldMesh) {
  const Bounds box = WallScene();
  BoxCollider* crate = Box("crate", {-7, 0.5f, -7}, {1, 1, 1});
  Ref<NavMeshData> data = BuildAndAdd(box);
  // The second request starts from the tiles before the first: it must still
  // put back the tile the first one changed.
  NavMeshUpdateQueue::Instance().HoldJobs(true);
  crate->transform()->setPosition({-6, 0.5f, -6});
  Ref<NavMeshUpdateOperation> moved = NavMeshBuilder::UpdateNavMeshDataAsync(data.get(), Settings(), SourcesIn(box), box);
  // With the first job already running, the undo becomes an operation of its own instead of
  // replacing the inputs of the first.
  NavMeshUpdateQueue::Instance().WaitForRunning();
  crate->transform()->setPosition({-7, 0.5f, -7});
  Ref<NavMeshUpdateOperation> back = NavMeshBuilder::UpdateNavMeshDataAsync(data.get(), Settings(), SourcesIn(box), box);
  NavMeshUpdateQueue::Instance().HoldJobs(false);
  EXPECT_NE(moved, back);
  NavMeshBuilder::WaitForAsyncUpdates();
  Runtime::Tick(1.0f / 60);
  EXPECT_TRUE(moved->isDone() && back->isDone());
  // Measured against the tiles it started from, the second update changes nothing. If it were
  // dropped for that reason, the first result would stay and (-6, -6) would still be blocked.
  EXPECT_TRUE(Walkable({-6, 0, -6}));
  EXPECT_FALSE(Walkable({-7, 0, -7}));
}

TEST_F(NavMeshUpdateTest, UpdatesOfDifferentDataRunOneAfterTheOther) {
  const Bounds left = BoxAround({-5, 1, 0}, {10, 4, 20});
  const Bounds right = BoxAround({5, 1, 0}, {10, 4, 20});
  Floor({0, 0, 0}, 20, 20);
  Ref<NavMeshData> a = BuildAndAdd(left);
  Ref<NavMeshData> b = BuildAndAdd(right);
  // The crates appear after both builds, so the blocked points at the end can come only from the
  // two updates. Each crate lies in the middle of one half: x from -10 to 0 on the left, 0 to 10
  // on the right.
  Box("crate", {-5, 0.5f, 0}, {1, 1, 1});
  Box("crate", {5, 0.5f, 0}, {1, 1, 1});
  Ref<NavMeshUpdateOperation> opA = NavMeshBuilder::UpdateNavMeshDataAsync(a.get(), Settings(), SourcesIn(left), left);
  Ref<NavMeshUpdateOperation> opB = NavMeshBuilder::UpdateNavMeshDataAsync(b.get(), Settings(), SourcesIn(right), right);
  EXPECT_NE(opA, opB);
  NavMeshBuilder::WaitForAsyncUpdates();
  Runtime::Tick(1.0f / 60);
  EXPECT_TRUE(opA->isDone() && opB->isDone());
  EXPECT_FALSE(Walkable({-5, 0, 0}));
  EXPECT_FALSE(Walkable({5, 0, 0}));
}

TEST_F(NavMeshUpdateTest, DataDestroyedMeanwhileEndsTheUpdateWithoutApplyingIt) {
  const Bounds box = WallScene();
  Ref<NavMeshData> data = BuildAndAdd(box);
  const std::uint64_t before = data->version();
  Ref<NavMeshUpdateOperation> op = NavMeshBuilder::UpdateNavMeshDataAsync(data.get(), Settings(), SourcesIn(box), box);
  Object::DestroyImmediate(data.get());
  NavMeshBuilder::WaitForAsyncUpdates();
  Runtime::Tick(1.0f / 60);
  EXPECT_TRUE(op->isDone());
  EXPECT_FALSE(op->succeeded());
  // The Ref still holds the object after DestroyImmediate, which is why its version can be read
  // here.
  EXPECT_EQ(data->version(), before);
}

TEST_F(NavMeshUpdateTest, RefusedUpdatesLeaveTheDataAsItWas) {
  const Bounds box = WallScene();
  Ref<NavMeshData> data = BuildAndAdd(box);
  const std::uint64_t before = data->version();
  Debug::Capture log;
  // Lowered after the first build, which needs the normal budget. The box is 100 by 100 cells in
  // plan at 0.2 each, so 10000 columns alone exceed 1000. TearDown restores the default.
  NavMeshBuilder::setVoxelBudget(1000);
  EXPECT_FALSE(NavMeshBuilder::UpdateNavMeshDataAsync(data.get(), Settings(), SourcesIn(box), box));
  EXPECT_FALSE(NavMeshBuilder::UpdateNavMeshData(data.get(), Settings(), SourcesIn(box), box));
  EXPECT_FALSE(NavMeshBuilder::UpdateNavMeshDataAsync(nullptr, Settings(), {}, box));
  // One error for each of the three refused calls, whether the budget or the null data stopped it.
  EXPECT_EQ(log.Count(LogType::Error), 3);
  EXPECT_EQ(data->version(), before);
  EXPECT_TRUE(Walkable({3, 0, -3}));
}

TEST_F(NavMeshUpdateTest, ANewTileGridReplacesTheWorldMesh) {
  Floor({0, 0, 0}, 30, 10);
  const Bounds small = BoxAround({-5, 1, 0}, {10, 4, 10});
  Ref<NavMeshData> data = BuildAndAdd(small);
  EXPECT_FALSE(Walkable({10, 0, 0}));
  const Bounds wide = BoxAround({0, 1, 0}, {30, 4, 10});
  // The data is not added to the world again, so (10, 0, 0) becoming walkable shows that the
  // update itself replaced the mesh in use.
  ASSERT_TRUE(NavMeshBuilder::UpdateNavMeshData(data.get(), Settings(), SourcesIn(wide), wide));
  EXPECT_EQ(data->lastBuild().tilesReused, 0);
  EXPECT_TRUE(Walkable({10, 0, 0}));
}

}  // namespace
}  // namespace engine::test
