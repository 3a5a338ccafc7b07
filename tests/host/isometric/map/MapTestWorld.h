#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"
#include "engine/math/Vector3.h"
#include "host/isometric/map/Grid.h"
#include "host/isometric/map/GridCoordinates.h"
#include "host/isometric/map/IsoMap.h"
#include "tests/support/EmptyWorldTest.h"

namespace Velmora::Isometric::test {

using engine::GameObject;
using engine::Vector3;

// Every test starts from an empty world with no map; tests that need one
// call AddMap. Trees are built detached and released in one piece, so their
// components see the whole hierarchy when they are first enabled.
class MapTestWorld : public engine::test::EmptyWorldTest {
 protected:

  // A live map root carrying IsoMap and a default Grid.
  static IsoMap* AddMap() {
    GameObject* root = GameObject::Create("Map");
    root->AddComponent<Grid>();
    return root->AddComponent<IsoMap>();
  }
  static engine::Ref<GameObject> Detached(const std::string& name, const Vector3& local = Vector3::zero(),
                                          GameObject* parent = nullptr) {
    engine::Ref<GameObject> object = GameObject::CreateDetached(name);
    object->transform()->setLocalPosition(local);
    if (parent != nullptr) object->transform()->SetParent(parent->transform(), false);
    return object;
  }
  // Releases a detached tree into the active scene (hooks run now).
  static GameObject* Live(const engine::Ref<GameObject>& root) {
    engine::SceneManager::Adopt(root.get(), engine::SceneManager::GetActiveScene());
    return root.get();
  }
};

// Component-wise comparison with a float tolerance, printing both vectors.
inline ::testing::AssertionResult Near(const Vector3& actual, const Vector3& expected, float tolerance = 1e-5f) {
  const Vector3 d = actual - expected;
  if (std::abs(d.x) <= tolerance && std::abs(d.y) <= tolerance && std::abs(d.z) <= tolerance) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") != ("
                                       << expected.x << ", " << expected.y << ", " << expected.z << ")";
}

}  // namespace Velmora::Isometric::test
