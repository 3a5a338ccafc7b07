/*
 * Makes curve sets and their entries known to the type registry, for asset loading and for lookups
 * by key.
 */
#include "host/scene_utils/AnimationCurveSetTypes.h"

#include "engine/animation/AnimationTypes.h"
#include "engine/reflect/EngineTypes.h"
#include "engine/reflect/TypeRegistry.h"
#include "host/scene_utils/CommonAnimationCurveSo.h"

void RegisterAnimationCurveSetTypes(engine::TypeRegistry& r) {
  r.Class<CommonACItem>("", "CommonACItem", {.isRecord = true})
      .Constructor<>()
      .Field<&CommonACItem::key>("key", {.serialized = true})
      .Field<&CommonACItem::ac>("ac", {.serialized = true});
  // m_dict is not registered because refresh() rebuilds it from m_acList after loading.
  r.Class<CommonAnimationCurveSo>("", "CommonAnimationCurveSo")
      .Constructor<>()
      .Method<&CommonAnimationCurveSo::GetACByKey>("GetACByKey", {.doc = "An error for a key that is not stored"})
      .Method<&CommonAnimationCurveSo::refresh>("refresh")
      .Field<&CommonAnimationCurveSo::m_acList>("m_acList", {.serialized = true});
}

// The local static runs its block on the first call only, with the engine and animation types
// registered ahead of the classes that build on them; Seal runs on each call.
void EnsureAnimationCurveSetTypesRegistered() {
  static const bool once = [] {
    engine::EnsureEngineTypesRegistered();
    engine::EnsureAnimationTypesRegistered();
    RegisterAnimationCurveSetTypes(engine::TypeRegistry::Global());
    return true;
  }();
  (void)once;
  engine::TypeRegistry::Global().Seal();
}
