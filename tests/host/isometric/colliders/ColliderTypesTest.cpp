/*
 * Loads a small map from JSON through the type registry and checks that a collider group comes out
 * wired to the basis stored beside it. The registry has to be filled before the loader can resolve
 * the type names, and the group is then asked for its order without any further set-up.
 */
#include <string>
#include <vector>

#include "engine/core/SceneManager.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/reflect/DocumentLoader.h"
#include "engine/reflect/TypeRegistry.h"
#include "host/isometric/colliders/ColliderTypes.h"
#include "host/isometric/colliders/RegularCollider.h"
#include "host/isometric/map/MapTypes.h"
#include "host/isometric/sorting/ISOBasis.h"
#include "host/isometric/sorting/SortingTypes.h"
#include "tests/host/isometric/MapBuilder.h"
#include "tests/host/isometric/map/MapTestWorld.h"

namespace Velmora::Isometric::test {
namespace {

// The world kit's types, registered once and sealed without problems.
engine::TypeRegistry& Registry() {
  const std::vector<std::string>& problems = EnsureWorldTypesRegistered();
  // The message calls front() on the list, which is fine only because gtest evaluates the streamed
  // part after a failure, when the list is not empty.
  EXPECT_TRUE(problems.empty()) << problems.front();
  return engine::TypeRegistry::Global();
}

class ColliderTypesTest : public MapTestWorld {};

TEST_F(ColliderTypesTest, AGroupKeepsTheBasisStoredWithTheMap) {
  // The group's reference to 5 matches the id on the ISOBasis entry, so the loader must resolve it
  // to that component on the same object.
  const std::string scene = R"({
    "objects": [
      {"name": "Map", "components": [{"type": "IsoMap"}, {"type": "Grid"}]},
      {"name": "Prop", "transform": {"localPosition": [7, 1, 0]},
       "components": [
         {"type": "BoxCollider", "fields": {"size": [1, 1, 1]}},
         {"id": 5, "type": "ISOBasis", "fields": {"isOnGroundObject": false}},
         {"type": "RegularCollider", "fields": {"_ISOBasis": {"ref": 5}}}
       ]}
    ]
  })";
  engine::DocumentLoader loader(Registry());
  std::string error;
  ASSERT_TRUE(loader.LoadScene("props", scene, engine::SceneManager::GetActiveScene(), &error)) << error;

  GameObject* prop = GameObject::Find("Prop");
  ASSERT_NE(prop, nullptr);
  RegularCollider* group = prop->GetComponent<RegularCollider>();
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->_ISOBasis.get(), prop->GetComponent<ISOBasis>());
  // Used directly: the basis point is the bottom centre (7, 0.5, 0).
  EXPECT_EQ(group->CalcSortingOrder(true), 750);
  EXPECT_NE(Registry().FindClass("Velmora.Isometric.ColliderHelper"), nullptr);
}

}  // namespace
}  // namespace Velmora::Isometric::test
