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
#include "engine/navigation/NavMeshHit.h"
#include "engine/navigation/NavMeshUpdateQueue.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "host/navigation/NavMeshUtilForCollider.h"

namespace navtest {

using engine::Vector3;

// An empty world with no navigation mesh around every test; game time only
// moves through Frames().
class NavigationKitFixture : public ::testing::Test {
 protected:
  static constexpr float kFrame = 1.0f / 60.0f;

  void SetUp() override {
    Reset();
    engine::Debug::SetConsoleOutput(false);
  }
  void TearDown() override {
    engine::NavMeshUpdateQueue::Instance().HoldJobs(false);  // a failed test may have left it held
    engine::NavMeshBuilder::WaitForAsyncUpdates();
    Reset();
    engine::Debug::SetConsoleOutput(true);
  }
  static void Reset() {
    engine::Runtime::Shutdown();
    engine::Runtime::Tick(0.0f);  // drops updates still in flight
    engine::NavMesh::RemoveAllNavMeshData();
    engine::NavMeshAreaCosts::Reset();
    engine::PhysicsWorld::Instance().ClearTriggerState();
  }

  static void Frames(int count) {
    for (int i = 0; i < count; ++i) engine::Runtime::Tick(kFrame);
  }
  // Lets the navigation worker finish and the result land at the next frame start.
  static void FinishUpdates() {
    engine::NavMeshBuilder::WaitForAsyncUpdates();
    Frames(1);
  }

  static engine::BoxCollider* Box(const std::string& name, const Vector3& center, const Vector3& size) {
    engine::GameObject* object = engine::GameObject::Create(name);
    object->transform()->setPosition(center);
    engine::BoxCollider* box = object->AddComponent<engine::BoxCollider>();
    box->setSize(size);
    return box;
  }
  // A 10 x 10 floor whose top is y = 0 around (x, z).
  static engine::BoxCollider* Floor(float x = 0, float z = 0, float size = 10) {
    return Box("floor", {x, -0.5f, z}, {size, 1, size});
  }
  // A 1 x 2 x 1 crate standing on the floor at (x, z).
  static engine::BoxCollider* Crate(float x, float z, const std::string& name = "crate") {
    return Box(name, {x, 1, z}, {1, 2, 1});
  }

  static Velmora::Util::NavMeshUtilForCollider* MakeUtil(bool autoBuild = true, bool timed = false) {
    engine::GameObject* object = engine::GameObject::Create("navmesh");
    auto* util = object->AddComponent<Velmora::Util::NavMeshUtilForCollider>();
    util->bAutoBuildOnStart = autoBuild;
    util->bAutoGlobalUpdateNavMesh = timed;
    return util;
  }

  static bool Walkable(const Vector3& p) {
    engine::NavMeshHit hit;
    return engine::NavMesh::SamplePosition(p, hit, 0.2f, engine::NavMesh::AllAreas);
  }

  static int LinesSaying(const engine::Debug::Capture& capture, const std::string& text) {
    int count = 0;
    for (const engine::Debug::Line& line : capture.lines()) count += line.message == text ? 1 : 0;
    return count;
  }
};

}  // namespace navtest
