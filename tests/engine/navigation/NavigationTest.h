#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavMeshAreaCosts.h"
#include "engine/navigation/NavMeshBuilder.h"
#include "engine/navigation/NavMeshUpdateQueue.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine::test {

// Every test starts with an empty scene and no navmesh in the world, and
// puts the builder's global settings back afterwards.
class NavigationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Reset();
    Debug::SetConsoleOutput(false);
    threads_ = NavMeshBuilder::buildThreads();
  }
  void TearDown() override {
    NavMeshUpdateQueue::Instance().HoldJobs(false);  // a failed test may have left it held
    NavMeshBuilder::WaitForAsyncUpdates();
    Reset();
    NavMeshBuilder::setVoxelBudget(NavMeshBuilder::kDefaultVoxelBudget);
    NavMeshBuilder::setBuildThreads(threads_);
    Debug::SetConsoleOutput(true);
  }
  static void Reset() {
    Runtime::Shutdown();
    Runtime::Tick(0.0f);  // applies (and so drops) updates still in flight
    NavMesh::RemoveAllNavMeshData();
    NavMeshAreaCosts::Reset();
    PhysicsWorld::Instance().ClearTriggerState();
  }

  // Coarse settings keep builds quick: 0.2 cells, tiles of 6.4 units.
  static NavMeshBuildSettings Settings() {
    NavMeshBuildSettings s;
    s.agentRadius = 0.4f;
    s.voxelSize = 0.2f;
    s.tileSize = 32;
    return s;
  }

  static BoxCollider* Box(const std::string& name, const Vector3& center, const Vector3& size, int layer = 0) {
    GameObject* object = GameObject::Create(name);
    object->transform()->setPosition(center);
    object->setLayer(layer);
    BoxCollider* box = object->AddComponent<BoxCollider>();
    box->setSize(size);
    return box;
  }
  // A floor whose top is y = 0, centred on `center` in x and z.
  static BoxCollider* Floor(const Vector3& center, float sizeX, float sizeZ) {
    return Box("floor", {center.x, -0.5f, center.z}, {sizeX, 1.0f, sizeZ});
  }

  static Bounds BoxAround(const Vector3& center, const Vector3& size) { return Bounds(center, size); }

  // Collects the colliders in `box` and builds, adding the result to the world.
  static Ref<NavMeshData> BuildAndAdd(const Bounds& box, const NavMeshBuildSettings& settings = Settings(),
                                      const std::vector<NavMeshLinkData>& links = {}) {
    std::vector<NavMeshBuildSource> sources;
    NavMeshBuilder::CollectSources(box, -1, 0, {}, sources);
    Ref<NavMeshData> data =
        NavMeshBuilder::BuildNavMeshData(settings, sources, box, Vector3::zero(), Quaternion::identity(), links);
    if (data) NavMesh::AddNavMeshData(data.get());
    return data;
  }

  static std::vector<NavMeshBuildSource> SourcesIn(const Bounds& box) {
    std::vector<NavMeshBuildSource> sources;
    NavMeshBuilder::CollectSources(box, -1, 0, {}, sources);
    return sources;
  }

  // The standard scene: a 20 x 20 floor around the origin and a wall along
  // z = 0 from x = -10 to x = 6, so walking from z = -5 to z = 5 goes round
  // its end at x = 6.
  static Bounds WallScene() {
    Floor({0, 0, 0}, 20, 20);
    Box("wall", {-2, 1, 0}, {16, 2, 1});
    return BoxAround({0, 1, 0}, {20, 4, 20});
  }

  int threads_ = 1;
};

}  // namespace engine::test
