/*
 * Isolates each 3D physics test from the one before and gives it a short way to build scenes and
 * compare results. SetUp and TearDown reset process-wide state around the test body. Inside it,
 * Box and Sphere place one collider each, a query or a tick runs, and NamesOf reduces the answer
 * to names.
 */
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

namespace engine::test {

// Every test starts from an empty world with default query settings.
class PhysicsTest : public ::testing::Test {
 protected:
  // The runtime, the trigger pairs and the query switches outlive a single test, so they are reset
  // here as well as in TearDown.
  void SetUp() override {
    Runtime::Shutdown();
    PhysicsWorld::Instance().ClearTriggerState();
    Debug::SetConsoleOutput(false);
    Physics::setQueriesHitTriggers(true);
    Physics::setFastBoxQueries(true);
  }
  void TearDown() override {
    Runtime::Shutdown();
    PhysicsWorld::Instance().ClearTriggerState();
    Physics::setQueriesHitTriggers(true);
    Physics::setFastBoxQueries(true);
    Debug::SetConsoleOutput(true);
  }

  // The size is a full edge length, so a unit box at z = 4 spans 3.5 to 4.5.
  static BoxCollider* Box(const std::string& name, const Vector3& position, const Vector3& size = Vector3::one(),
                          int layer = 0) {
    GameObject* object = GameObject::Create(name);
    object->transform()->setPosition(position);
    object->setLayer(layer);
    BoxCollider* box = object->AddComponent<BoxCollider>();
    box->setSize(size);
    return box;
  }
  static SphereCollider* Sphere(const std::string& name, const Vector3& position, float radius) {
    GameObject* object = GameObject::Create(name);
    object->transform()->setPosition(position);
    SphereCollider* sphere = object->AddComponent<SphereCollider>();
    sphere->setRadius(radius);
    return sphere;
  }

  // Sorting makes the comparison independent of query order, so expected lists must be
  // alphabetical. Duplicates are kept, so a collider reported twice fails the test.
  static std::vector<std::string> NamesOf(const std::vector<Collider*>& colliders) {
    std::vector<std::string> names;
    for (const Collider* c : colliders) names.push_back(c->gameObject()->name());
    std::sort(names.begin(), names.end());
    return names;
  }
  static std::vector<std::string> NamesOf(const std::vector<RaycastHit>& hits) {
    std::vector<Collider*> colliders;
    for (const RaycastHit& hit : hits) colliders.push_back(hit.collider);
    return NamesOf(colliders);
  }
};

using Names = std::vector<std::string>;

}  // namespace engine::test
