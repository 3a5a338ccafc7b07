/*
 * Checks that the reflection data of the map types matches the code: a scene document can set
 * their fields by name, and the direction enumeration is known with its names and values. Both
 * tests go through Registry, which has the types registered before it returns the global registry.
 * The scene test loads into the active scene and then reads the result through the ordinary
 * IsoMap, Grid and GridCoordinates members.
 */
#include <string>
#include <vector>

#include "engine/core/SceneManager.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/reflect/DocumentLoader.h"
#include "engine/reflect/EnumInfo.h"
#include "engine/reflect/TypeRegistry.h"
#include "host/isometric/map/MapTypes.h"
#include "tests/host/isometric/MapBuilder.h"
#include "tests/host/isometric/map/MapTestWorld.h"

namespace Velmora::Isometric::test {
namespace {

// The world kit's types, registered once and sealed without problems.
engine::TypeRegistry& Registry() {
  const std::vector<std::string>& problems = EnsureWorldTypesRegistered();
  // The message is built only when the check fails, so front() is not reached on an empty list.
  EXPECT_TRUE(problems.empty()) << problems.front();
  return engine::TypeRegistry::Global();
}

class MapTypesTest : public MapTestWorld {};

TEST_F(MapTypesTest, ASceneSetsTheSerialisedFieldsByName) {
  const std::string scene = R"({
    "objects": [{
      "name": "Map",
      "components": [
        {"type": "IsoMap", "fields": {"bUseIsometricSorting": false, "bUseGroundObjectOffset": true,
          "fOnGroundOffset": 0.25, "ReferencePPU": 64, "TileAngle": [20, -30],
          "fResolutionOfIsometric": [10, 20, 30]}},
        {"type": "Grid", "fields": {"bUseLocalGrid": true, "_TileSize": [2, 2, 2], "_GridInterval": [1, 0.5, 1]}}
      ],
      "children": [{
        "name": "Bulk",
        "transform": {"localPosition": [4, 3, -2]},
        "components": [{"type": "GridCoordinates", "fields": {"bSnapFree": false, "_lastXYZ": [2, 3, -1]}}]
      }]
    }]
  })";
  engine::DocumentLoader loader(Registry());
  std::string error;
  ASSERT_TRUE(loader.LoadScene("map", scene, engine::SceneManager::GetActiveScene(), &error)) << error;

  IsoMap* map = IsoMap::Map();
  ASSERT_NE(map, nullptr);
  EXPECT_FALSE(map->bUseIsometricSorting);
  EXPECT_TRUE(map->bUseGroundObjectOffset);
  // 0.25, 64, 20 and -30 have exact float values, so plain equality holds here.
  EXPECT_EQ(map->fOnGroundOffset, 0.25f);
  EXPECT_EQ(map->ReferencePPU, 64.0f);
  EXPECT_EQ(map->TileAngle.x, 20.0f);
  EXPECT_EQ(map->TileAngle.y, -30.0f);
  EXPECT_TRUE(Near(map->fResolutionOfIsometric, {10, 20, 30}));
  ASSERT_NE(map->gGrid(), nullptr);
  // The interval is scaled by the tile size: (1, 0.5, 1) times (2, 2, 2).
  EXPECT_TRUE(Near(map->gGrid()->GridInterval(), {2, 1, 2}));

  GridCoordinates* bulk = map->transform()->GetChild(0)->GetComponent<GridCoordinates>();
  ASSERT_NE(bulk, nullptr);
  // Stored coordinates match the position, so enabling recorded nothing new.
  EXPECT_TRUE(Near(bulk->_lastXYZ, {2, 3, -1}));
  // Position (4, 3, -2) divided by the interval (2, 1, 2) is (2, 3, -1), the stored value, so
  // there is no change to report.
  EXPECT_FALSE(bulk->UpdateXYZ());
}

TEST_F(MapTypesTest, InGameDirectionIsAnEnumerationWithEveryName) {
  const engine::EnumInfo* info = Registry().FindEnum("Velmora.Util.InGameDirection");
  ASSERT_NE(info, nullptr);
  struct Case {
    const char* name;
    int value;
  };
  // Several names may share a value, as BaseField and No_Move do, and values may be negative.
  const std::vector<Case> cases = {
      {"BaseField", 0},  {"No_Move", 0},     {"Right", 1},        {"DR_Move", 2},      {"OppositeDir", 4},
      {"TL_Move", 6},    {"TR_Move", 8},     {"RT_Rotate", -8},   {"Right_Rotate", -1}, {"Dash", 9},
      {"OutField", 100}, {"Jump_Move", 101}, {"ParentField", 102}, {"None", 1000},
  };
  for (const Case& c : cases) {
    std::int32_t value = 0;
    ASSERT_TRUE(info->FindValue(c.name, value)) << c.name;
    EXPECT_EQ(value, c.value) << c.name;
  }
  // The first name declared names a shared value.
  EXPECT_EQ(info->NameOf(4), "LD");
  // 10 lies between Dash at 9 and OutField at 100, with no name of its own.
  EXPECT_FALSE(info->IsDefined(10));
}

}  // namespace
}  // namespace Velmora::Isometric::test
