/*
 * Checks when a collider-based mesh utility gathers its build sources, builds the first mesh and
 * later refreshes it. Tests place boxes or hand in extra sources, create the util and advance
 * frames, then probe points with Walkable to see which source positions the mesh was built from.
 * Update jobs run on a shared queue, so a test that needs one in flight holds the queue first and
 * releases it before finishing. Log lines saying an update completed serve as the count of
 * finished updates.
 */
#include <vector>

#include "engine/core/Time.h"
#include "engine/math/Matrix4x4.h"
#include "tests/host/navigation/NavigationKitFixture.h"

namespace navtest {
namespace {

using engine::NavMeshBuildSource;
using Velmora::Util::NavMeshUtilForCollider;

// A hand-made crate-sized source at a point the test moves, counting how
// often the util asks for it.
struct ExternBlock {
  // Centred at y = 1 with a height of 2, so the block stands on the floor top at y = 0 and covers
  // x and z from -3.5 to -2.5.
  Vector3 at{-3, 1, -3};
  engine::Ref<engine::Component> owner;
  int calls = 0;

  // The lambda keeps a pointer to this block, so the block must be alive whenever the util
  // collects. It reads `at` on each call, which is why a moved block shows up only after a new
  // collection.
  Velmora::Util::NavMeshBuildSources Delegate() {
    return [this] {
      ++calls;
      NavMeshBuildSource source;
      source.transform = engine::Matrix4x4::Translate(at);
      source.size = {1, 2, 1};
      source.component = owner;
      return std::vector<NavMeshBuildSource>{source};
    };
  }
};

class NavMeshUtilForColliderTest : public NavigationKitFixture {};

TEST_F(NavMeshUtilForColliderTest, WithoutTimedUpdatesTheMeshIsBuiltOnceOnTheFirstFrame) {
  struct Case {
    bool timed;
    bool followsTheBlock;
  };
  // The block moves after the first build. Untimed, the hole stays at (-3, -3) and (3, 3) remains
  // walkable; timed, the hole follows to (3, 3).
  for (const Case c : {Case{false, false}, Case{true, true}}) {
    SCOPED_TRACE(c.timed ? "timed" : "not timed");
    Reset();
    Floor();
    ExternBlock block;
    NavMeshUtilForCollider* util = MakeUtil(true, c.timed);
    util->ExternSources = block.Delegate();
    EXPECT_FALSE(util->navData);  // nothing before the first frame
    Frames(1);
    ASSERT_TRUE(util->navData);
    EXPECT_TRUE(util->dataInstance.valid());
    EXPECT_FALSE(Walkable({-3, 0, -3}));
    const std::uint64_t built = util->navData->version();

    block.at = {3, 1, 3};
    // Capturing starts after the first build, so only later updates are counted.
    engine::Debug::Capture capture;
    for (int i = 0; i < 60; ++i) FinishUpdates();  // one second, every update finished at once
    EXPECT_EQ(Walkable({-3, 0, -3}), c.followsTheBlock);
    EXPECT_EQ(Walkable({3, 0, 3}), !c.followsTheBlock);
    const int completions = LinesSaying(capture, "Navmesh update complete");
    if (c.timed) {
      // Every 0.25 s at most: at 0.25, 0.5, 0.75 and perhaps 1.
      EXPECT_GE(completions, 3);
      EXPECT_LE(completions, 4);
    } else {
      EXPECT_EQ(completions, 0);
      // An equal version proves the mesh was not touched, which the two walkable probes alone
      // could not show.
      EXPECT_EQ(util->navData->version(), built);
      EXPECT_EQ(block.calls, 1);
    }
  }
}

TEST_F(NavMeshUtilForColliderTest, ARequestWhileAnUpdateRunsNeitherQueuesNorRestartsIt) {
  // BuildORUpdate ignores the second request; UpdateNavmeshData starts another routine regardless.
  struct Case {
    const char* name;
    bool unconditional;
    // Completion lines expected once the queue is released: 1 if the later requests were ignored,
    // 2 if a second routine ran as well.
    int completions;
  };
  for (const Case c : {Case{"BuildORUpdate", false, 1}, Case{"UpdateNavmeshData", true, 2}}) {
    SCOPED_TRACE(c.name);
    Reset();
    Floor();
    ExternBlock block;
    NavMeshUtilForCollider* util = MakeUtil();
    util->ExternSources = block.Delegate();
    Frames(1);
    ASSERT_TRUE(util->navData);

    engine::Debug::Capture capture;
    // The queue must be held before the request, otherwise the first update could finish before
    // the second request arrives.
    engine::NavMeshUpdateQueue::Instance().HoldJobs(true);
    block.at = {3, 1, 3};
    NavMeshUtilForCollider::TryToBuildORUpdate(true, nullptr);
    ASSERT_TRUE(util->updateRoutine.IsValid());
    engine::NavMeshUpdateQueue::Instance().WaitForRunning();
    const engine::RoutineHandle running = util->updateRoutine;
    const int callsBefore = block.calls;

    // The first update already took the block at (3, 3). Moving it to (3, -3) makes the final hole
    // tell which collection won: at (3, 3) the later requests were dropped, at (3, -3) the second
    // routine gathered afresh.
    block.at = {3, 1, -3};
    if (c.unconditional) {
      // Without this flag GetBuildSources would answer with the cached extra sources, and the
      // second routine would build from the old position.
      util->bExternBuildSourcesCorrupted = true;
      util->UpdateNavmeshData(nullptr);
    } else {
      NavMeshUtilForCollider::TryToBuildORUpdate(true, nullptr);
      NavMeshUtilForCollider::TryToBuildORUpdate(true, nullptr);
      EXPECT_TRUE(util->updateRoutine == running);
      EXPECT_EQ(block.calls, callsBefore);  // not even the sources were collected again
    }
    Frames(3);  // nothing lands while the worker holds the job
    EXPECT_EQ(LinesSaying(capture, "Navmesh update complete"), 0);
    engine::NavMeshUpdateQueue::Instance().HoldJobs(false);
    FinishUpdates();
    // Gives the routines further frames to notice their results and end, so that updateRoutine can
    // be checked as no longer valid.
    Frames(2);

    EXPECT_EQ(LinesSaying(capture, "Navmesh update complete"), c.completions);
    EXPECT_FALSE(util->updateRoutine.IsValid());
    EXPECT_TRUE(Walkable({-3, 0, -3}));
    EXPECT_EQ(Walkable({3, 0, 3}), c.unconditional);
    EXPECT_EQ(Walkable({3, 0, -3}), !c.unconditional);
  }
}

TEST_F(NavMeshUtilForColliderTest, ColliderSourcesAreCollectedAgainOnlyWhenStale) {
  for (const bool corrupt : {false, true}) {
    SCOPED_TRACE(corrupt ? "marked stale" : "cached");
    Reset();
    Floor();
    engine::BoxCollider* crate = Crate(-3, -3);
    NavMeshUtilForCollider* util = MakeUtil();
    Frames(1);
    ASSERT_FALSE(Walkable({-3, 0, -3}));

    crate->transform()->setPosition({3, 1, 3});
    // Moving a collider does not mark the cache by itself. Unmarked, the update still runs but
    // rebuilds the hole at (-3, -3); marked, the crate is read again at (3, 3).
    if (corrupt) util->CorruptBaseSources();
    util->BuildORUpdate(nullptr);
    FinishUpdates();
    Frames(1);
    EXPECT_EQ(Walkable({-3, 0, -3}), corrupt);
    EXPECT_EQ(Walkable({3, 0, 3}), !corrupt);
  }
}

TEST_F(NavMeshUtilForColliderTest, TriggersInactiveObjectsAndOtherLayersGiveNoSources) {
  engine::BoxCollider* floor = Floor();
  engine::BoxCollider* onLayer3 = Crate(-3, -3, "layer 3");
  onLayer3->gameObject()->setLayer(3);
  Crate(3, 3, "trigger")->setIsTrigger(true);
  Crate(-3, 3, "inactive")->gameObject()->SetActive(false);
  Crate(3, -3, "layer 5")->gameObject()->setLayer(5);
  NavMeshUtilForCollider* util = MakeUtil(false);
  // Clears bit 5 and leaves the others set, so layer 3 passes and layer 5 is left out.
  util->targetLayerMask = ~(1 << 5);

  std::vector<const engine::Component*> components;
  for (const NavMeshBuildSource& source : util->GetBuildSources(nullptr)) components.push_back(source.component.get());
  // Vector equality also fixes the order: the floor first, then the crate on layer 3.
  EXPECT_EQ(components, (std::vector<const engine::Component*>{floor, onLayer3}));

  util->ReBuildAll(nullptr);
  EXPECT_FALSE(Walkable({-3, 0, -3}));
  for (const Vector3 p : {Vector3{3, 0, 3}, Vector3{-3, 0, 3}, Vector3{3, 0, -3}}) EXPECT_TRUE(Walkable(p)) << p.x << "," << p.z;
}

TEST_F(NavMeshUtilForColliderTest, ExtraSourcesLeaveOutTheExceptionalObjectAndSurviveUnchangedUpdates) {
  engine::GameObject* character = engine::GameObject::Create("character");
  engine::GameObject* hat = engine::GameObject::Create("hat");
  hat->transform()->SetParent(character->transform(), false);
  engine::GameObject* other = engine::GameObject::Create("other");
  NavMeshUtilForCollider* util = MakeUtil(false);
  // With the flag down the colliders are not gathered, so the sizes below count extra sources
  // alone.
  util->bBaseBuildSourcesCorrupted = false;  // no colliders: only the extra sources count
  int calls = 0;
  util->ExternSources = [&] {
    ++calls;
    std::vector<NavMeshBuildSource> sources(3);
    sources[0].component = engine::Ref<engine::Component>(hat->transform());
    sources[1].component = engine::Ref<engine::Component>(other->transform());
    return sources;  // the third one has no component
  };
  struct Case {
    const char* name;
    engine::Transform* exceptional;
    bool changed;
    std::size_t sources;
    int calls;
  };
  const Case cases[] = {
      {"first ask, all of them", nullptr, true, 3, 1},
      {"unchanged: the last answer again without asking", nullptr, false, 3, 1},
      {"around the character: asked, its own and anonymous ones left out", character->transform(), false, 1, 2},
      {"changed again", nullptr, true, 3, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The third case leaves the flag down, yet the count rises from 1 to 2: naming an exceptional
    // object forces a new collection. Of the three sources the hat goes as a child of the
    // character and the last for having no component, which leaves one.
    util->bExternBuildSourcesCorrupted = c.changed;
    const std::vector<NavMeshBuildSource> sources = util->GetBuildSources(c.exceptional);
    EXPECT_EQ(sources.size(), c.sources);
    EXPECT_EQ(calls, c.calls);
    EXPECT_FALSE(util->bExternBuildSourcesCorrupted);
    // EXPECT_EQ does not stop the test, so the size is checked again before indexing.
    if (c.exceptional != nullptr && sources.size() == 1) {
      EXPECT_EQ(sources[0].component.get(), other->transform());
    }
  }
}

TEST_F(NavMeshUtilForColliderTest, TheBuildBoxIsCentredOnTheOriginThenTheStaticCentreThenTheSetting) {
  NavMeshUtilForCollider* util = MakeUtil(false);
  util->vCentor = {1, 2, 3};
  util->vSize = {4, 5, 6};
  engine::GameObject* centre = engine::GameObject::Create("centre");
  centre->transform()->setPosition({10, 0, 10});
  engine::GameObject* origin = engine::GameObject::Create("origin");
  origin->transform()->setPosition({-5, 1, -5});

  EXPECT_EQ(util->GetBounds(nullptr).center(), Vector3(1, 2, 3));
  // The static centre overrides vCentor, and an origin passed to GetBounds overrides both. The
  // size comes from vSize whichever centre is used.
  util->staticCenterTransform = engine::Ref<engine::Transform>(centre->transform());
  EXPECT_EQ(util->GetBounds(nullptr).center(), Vector3(10, 0, 10));
  EXPECT_EQ(util->GetBounds(origin->transform()).center(), Vector3(-5, 1, -5));
  EXPECT_EQ(util->GetBounds(origin->transform()).size(), Vector3(4, 5, 6));
  // A destroyed centre counts as none, so the box falls back to vCentor instead of keeping the
  // last known position.
  engine::Object::DestroyImmediate(centre);
  EXPECT_EQ(util->GetBounds(nullptr).center(), Vector3(1, 2, 3));
}

TEST_F(NavMeshUtilForColliderTest, NoBuildWithoutTheSingletonOrWithoutTheStartBuild) {
  Floor();
  NavMeshUtilForCollider::TryToBuildORUpdate(true, nullptr);
  Frames(2);
  EXPECT_EQ(engine::Object::FindObjectOfType<NavMeshUtilForCollider>(), nullptr);  // none made on demand
  EXPECT_FALSE(Walkable({0, 0, 0}));

  NavMeshUtilForCollider* util = MakeUtil(false);
  Frames(30);
  EXPECT_FALSE(util->navData);
  EXPECT_FALSE(Walkable({0, 0, 0}));
  NavMeshUtilForCollider::TryToBuildORUpdate(false, nullptr);  // now it exists: built at once
  EXPECT_TRUE(util->navData);
  EXPECT_TRUE(Walkable({0, 0, 0}));
}

TEST_F(NavMeshUtilForColliderTest, DestructionStopsTheUpdateAndTakesTheMeshOutOfTheWorld) {
  Floor();
  NavMeshUtilForCollider* util = MakeUtil();
  Frames(1);
  ASSERT_TRUE(Walkable({0, 0, 0}));
  engine::Debug::Capture capture;
  // Keeps the update in flight while its owner is destroyed. When the job is released afterwards,
  // it must neither bring the mesh back nor report completion.
  engine::NavMeshUpdateQueue::Instance().HoldJobs(true);
  util->BuildORUpdate(nullptr);
  engine::NavMeshUpdateQueue::Instance().WaitForRunning();
  engine::Object::DestroyImmediate(util->gameObject());
  engine::NavMeshUpdateQueue::Instance().HoldJobs(false);
  FinishUpdates();
  Frames(2);
  EXPECT_FALSE(Walkable({0, 0, 0}));
  EXPECT_EQ(LinesSaying(capture, "Navmesh update complete"), 0);
}

}  // namespace
}  // namespace navtest
