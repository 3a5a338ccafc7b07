/*
 * Checks how the navigation components behave when reached through reflection instead of direct
 * C++ calls: from a Lua script and from stored scene text. The types are registered once and the
 * registry sealed before the first test, since both the script binding and the document loader
 * look them up there. One test lets a script trigger a bake and probes the mesh; the other loads
 * scene text and compares the resulting fields, first with set values and then with defaults.
 */
#include <string>

#include "engine/navigation/NavMeshSurface.h"
#include "engine/navigation/NavigationTypes.h"
#include "engine/reflect/DocumentLoader.h"
#include "engine/reflect/TypeRegistry.h"
#include "host/navigation/NavigationKitTypes.h"
#include "host/navigation/RuntimeBake.h"
#include "host/navigation/SimplePathfinder.h"
#include "tests/host/navigation/NavigationKitFixture.h"
#include "tests/support/FrameDrivenLua.h"

namespace navtest {
namespace {

using engine::Value;

class NavigationKitTypesTest : public NavigationKitFixture {
 protected:
  static void SetUpTestSuite() {
    // The static initialiser runs once per process, so repeating the suite does not register the
    // types again in a sealed registry. Registration has to come before Seal.
    static const bool once = [] {
      engine::EnsureNavigationTypesRegistered();
      Velmora::Util::RegisterNavigationKitTypes(engine::TypeRegistry::Global());
      engine::TypeRegistry::Global().Seal();
      return true;
    }();
    (void)once;
  }
};

TEST_F(NavigationKitTypesTest, AScriptBakesTheSurfaceOnItsObject) {
  Floor();
  engine::GameObject* baker = engine::GameObject::Create("baker");
  baker->AddComponent<engine::NavMeshSurface>()->center = {0, 0, 0};
  auto* bake = baker->AddComponent<RuntimeBake>();
  // The component picks up the surface on its own object by the end of this frame; the script call
  // below relies on it.
  Frames(1);
  EXPECT_EQ(bake->surface.get(), baker->GetComponent<engine::NavMeshSurface>());

  corvane::test::FrameDrivenLua lua;
  ASSERT_TRUE(lua.Start());
  lua.Set("bake", Value(bake));
  {
    engine::Debug::Capture capture;
    ASSERT_TRUE(lua.Run("bake:Bake()"));
    // The log line shows that the script call reached the C++ method exactly once.
    EXPECT_EQ(LinesSaying(capture, "RuntimeBake Bake"), 1);
  }
  EXPECT_TRUE(Walkable({2, 0, 2}));

  Crate(2, 2);  // rebuilt at once on the next bake, no frame needed
  ASSERT_TRUE(lua.Run("bake:Bake()"));
  EXPECT_FALSE(Walkable({2, 0, 2}));

  // Scripts see Bake only; the surface is the component's own business.
  ASSERT_TRUE(lua.Run(R"(
    hidden = errorOf(function() bake.surface = false end)
  )"));
  // The assignment must fail with a message that names the field, so an unrelated script error
  // does not pass for the expected one.
  EXPECT_NE(lua.Get("hidden").ToString().find("surface"), std::string::npos) << lua.Get("hidden").ToString();
  lua.Stop();
}

TEST_F(NavigationKitTypesTest, StoredScenesKeepTheMeshAndRouteSettings) {
  // Both components refer to transform id 7, which appears only later under children, so the
  // loader has to resolve references forward. The mask 9 has bits 0 and 3 set.
  const char* text = R"({"name": "level", "root": {"name": "level", "components": [
      {"type": "NavMeshUtilForCollider", "fields": {"vSize": [30, 4, 30], "targetLayerMask": 9,
          "iSettingID": 0, "bAutoBuildOnStart": false, "bAutoGlobalUpdateNavMesh": true,
          "fRefreshInterval": 0.5, "staticCenterTransform": {"ref": 7}}},
      {"type": "SimplePathfinder", "fields": {"bIgnoreYAxis": false, "fKeepRangeFromTarget": 2,
          "bClearFollowTransform": true, "bSelfUpdateNavMesh": true, "fRefreshInterval": 3,
          "followTransform": {"ref": 7}}}],
    "children": [{"name": "centre", "transform": {"id": 7}}]}})";
  engine::DocumentLoader loader(engine::TypeRegistry::Global());
  std::string error;
  engine::Ref<engine::GameObject> level = loader.LoadTemplate("level", text, &error);
  ASSERT_TRUE(level) << error;
  auto* util = level->GetComponent<Velmora::Util::NavMeshUtilForCollider>();
  auto* finder = level->GetComponent<Velmora::Util::SimplePathfinder>();
  ASSERT_TRUE(util != nullptr && finder != nullptr);
  // The only child is the transform with id 7, so both references must yield this very pointer,
  // not a copy.
  engine::Transform* centre = level->transform()->GetChild(0);
  EXPECT_EQ(util->vSize, Vector3(30, 4, 30));
  EXPECT_EQ(util->targetLayerMask.value(), 9);
  EXPECT_FALSE(util->bAutoBuildOnStart);
  EXPECT_TRUE(util->bAutoGlobalUpdateNavMesh);
  EXPECT_FLOAT_EQ(util->fRefreshInterval, 0.5f);
  EXPECT_EQ(util->staticCenterTransform.get(), centre);
  EXPECT_FALSE(finder->bIgnoreYAxis);
  EXPECT_FLOAT_EQ(finder->fKeepRangeFromTarget, 2.0f);
  EXPECT_TRUE(finder->bClearFollowTransform);
  EXPECT_TRUE(finder->bSelfUpdateNavMesh);
  EXPECT_FLOAT_EQ(finder->fRefreshInterval, 3.0f);
  EXPECT_EQ(finder->followTransform.get(), centre);

  // What a scene leaves out keeps its default.
  ASSERT_TRUE(level = loader.LoadTemplate("bare", R"({"root": {"name": "bare", "components": [
      {"type": "NavMeshUtilForCollider"}, {"type": "SimplePathfinder"}]}})", &error)) << error;
  // The level was replaced by the second load, so the component pointers must be fetched again;
  // the old ones belong to the previous template.
  util = level->GetComponent<Velmora::Util::NavMeshUtilForCollider>();
  finder = level->GetComponent<Velmora::Util::SimplePathfinder>();
  EXPECT_EQ(util->vSize, Vector3(10, 10, 10));
  // -1 has all bits set, so by default no layer is filtered out.
  EXPECT_EQ(util->targetLayerMask.value(), -1);
  EXPECT_TRUE(util->bAutoBuildOnStart);
  EXPECT_FALSE(util->bAutoGlobalUpdateNavMesh);
  EXPECT_FLOAT_EQ(util->fRefreshInterval, 0.25f);
  // Both caches start out marked stale, which makes the first request for sources collect them.
  EXPECT_TRUE(util->bBaseBuildSourcesCorrupted && util->bExternBuildSourcesCorrupted);
  EXPECT_TRUE(finder->bIgnoreYAxis);
  EXPECT_FLOAT_EQ(finder->fKeepRangeFromTarget, 1.0f);
  EXPECT_FLOAT_EQ(finder->fRefreshInterval, 1.0f);
  EXPECT_FALSE(finder->isActive() || finder->bClearFollowTransform || finder->bSelfUpdateNavMesh);
  EXPECT_FLOAT_EQ(Velmora::Util::SimplePathfinder::fTolerance, 0.01f);
}

}  // namespace
}  // namespace navtest
