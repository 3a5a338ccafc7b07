/*
 * Describes the navigation components to the type registry, under the names that scene documents
 * and scripts use. The public entry point registers the bake component itself and then runs one
 * helper for each of the other two. Each name is a string literal apart from the C++ identifier,
 * so renaming a member in code leaves the registered name as it was.
 */
#include "host/navigation/NavigationKitTypes.h"

#include "engine/reflect/TypeRegistry.h"
#include "host/navigation/NavMeshUtilForCollider.h"
#include "host/navigation/RuntimeBake.h"
#include "host/navigation/SimplePathfinder.h"

namespace Velmora::Util {
namespace {

constexpr const char* kModule = "Velmora.Util";
const engine::MemberOptions kSceneSetting{.serialized = true, .scriptVisible = false};

// The layer mask goes through a getter and a setter, so it is registered as a plain int; the other
// settings bind straight to their fields. The mesh, the cached sources and the update routine are
// run-time state and are not registered.
void RegisterNavMeshUtilForCollider(engine::TypeRegistry& r) {
  using U = NavMeshUtilForCollider;
  r.Class<U>(kModule, "NavMeshUtilForCollider")
      .Field<&U::staticCenterTransform>("staticCenterTransform", kSceneSetting)
      .Field<&U::vCentor>("vCentor", kSceneSetting)
      .Field<&U::vSize>("vSize", kSceneSetting)
      .Property<[](const U& u) { return u.targetLayerMask.value(); },
                [](U& u, int mask) { u.targetLayerMask.setValue(mask); }>("targetLayerMask", kSceneSetting)
      .Field<&U::iSettingID>("iSettingID", kSceneSetting)
      .Field<&U::bAutoBuildOnStart>("bAutoBuildOnStart", kSceneSetting)
      .Field<&U::bAutoGlobalUpdateNavMesh>("bAutoGlobalUpdateNavMesh", kSceneSetting)
      .Field<&U::fRefreshInterval>("fRefreshInterval", kSceneSetting);
}

void RegisterSimplePathfinder(engine::TypeRegistry& r) {
  using P = SimplePathfinder;
  r.Class<P>(kModule, "SimplePathfinder")
      .Field<&P::bIgnoreYAxis>("bIgnoreYAxis", kSceneSetting)
      .Field<&P::followTransform>("followTransform", kSceneSetting)
      .Field<&P::fKeepRangeFromTarget>("fKeepRangeFromTarget", kSceneSetting)
      .Field<&P::bClearFollowTransform>("bClearFollowTransform", kSceneSetting)
      .Field<&P::AnchorTemplate>("AnchorTemplate", kSceneSetting)
      .Field<&P::bSelfUpdateNavMesh>("bSelfUpdateNavMesh", kSceneSetting)
      .Field<&P::fRefreshInterval>("fRefreshInterval", kSceneSetting);
}

}  // namespace

void RegisterNavigationKitTypes(engine::TypeRegistry& registry) {
  registry.Class<RuntimeBake>("", "RuntimeBake")
      .Method<&RuntimeBake::Bake>("Bake", {.doc = "Rebuilds the navigation-mesh surface on this object now"});
  RegisterNavMeshUtilForCollider(registry);
  RegisterSimplePathfinder(registry);
}

}  // namespace Velmora::Util
