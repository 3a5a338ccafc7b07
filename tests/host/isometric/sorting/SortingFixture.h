#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/ParticleSystemRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "host/isometric/colliders/RegularCollider.h"
#include "host/isometric/map/Grid.h"
#include "host/isometric/map/IsoMap.h"
#include "host/isometric/sorting/ISOBasis.h"
#include "host/isometric/sorting/IsometricSortingOrder.h"
#include "host/isometric/tiles/Iso2DObject.h"
#include "host/isometric/tiles/IsoTile.h"
#include "tests/support/EmptyWorldTest.h"

namespace Velmora::Isometric::test {

using engine::GameObject;
using engine::Vector3;

// A fresh world with a map (auto mode, default weights) for every test.
// Objects are built detached and released into the scene in one piece, so
// their components see the whole tree when they are first enabled.
class SortingTest : public engine::test::EmptyWorldTest {
 protected:
  void SetUp() override {
    EmptyWorldTest::SetUp();
    GameObject* root = GameObject::Create("Map");
    root->AddComponent<Grid>();
    map = root->AddComponent<IsoMap>();
  }

  static engine::Ref<GameObject> Detached(const std::string& name, const Vector3& local = Vector3::zero(),
                                          GameObject* parent = nullptr) {
    engine::Ref<GameObject> object = GameObject::CreateDetached(name);
    object->transform()->setLocalPosition(local);
    if (parent != nullptr) object->transform()->SetParent(parent->transform(), false);
    return object;
  }
  static engine::SpriteRenderer* LooseSprite(const std::string& name, GameObject* parent,
                                             const Vector3& local = Vector3::zero()) {
    return Detached(name, local, parent)->AddComponent<engine::SpriteRenderer>();
  }
  // A collider group (box of `size`) holding one sprite.
  static engine::SpriteRenderer* GroupSprite(const std::string& name, GameObject* parent, const Vector3& local,
                                             const Vector3& size = Vector3::one()) {
    engine::Ref<GameObject> group = Detached(name, local, parent);
    group->AddComponent<engine::BoxCollider>()->setSize(size);
    group->AddComponent<RegularCollider>();
    engine::Ref<GameObject> sprite = Detached(name + "Sprite", Vector3::zero(), group.get());
    sprite->AddComponent<Iso2DObject>();
    return sprite->AddComponent<engine::SpriteRenderer>();
  }
  // Releases a detached tree into the active scene (hooks run now).
  static GameObject* Live(const engine::Ref<GameObject>& root) {
    engine::SceneManager::Adopt(root.get(), engine::SceneManager::GetActiveScene());
    return root.get();
  }
  static void Frame() { engine::Runtime::Tick(1.0f / 60.0f); }

  IsoMap* map = nullptr;
};

}  // namespace Velmora::Isometric::test
