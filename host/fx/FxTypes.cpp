/*
 * Describes the shader directory and its pairs to the type registry, with a guarded entry that
 * registers engine types first, then these, and seals the registry.
 */
#include "host/fx/FxTypes.h"

#include "engine/reflect/EngineTypes.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/reflect/Value.h"
#include "host/fx/ShaderMapSO.h"

namespace {

// No shader reads as nil.
engine::Value ShaderValue(const std::string& shader) { return shader.empty() ? engine::Value() : engine::Value(shader); }

}  // namespace

void RegisterFxTypes(engine::TypeRegistry& r) {
  r.Class<KeyValueShader>("", "KeyValueShader", {.isRecord = true})
      .Field<&KeyValueShader::key>("key", {.serialized = true})
      .Field<&KeyValueShader::shader>("shader", {.doc = "Shader name; empty is none", .serialized = true});
  // Only getShader turns an empty name into nil; the pair's shader field still reads as an empty
  // string.
  r.Class<ShaderMapSO>("", "ShaderMapSO")
      .Constructor<>()
      .Method<[](ShaderMapSO& map, std::string_view name) { return ShaderValue(map.getShader(name)); }>(
          "getShader", {.doc = "The shader under name; an error for a name not in the map"})
      .Field<&ShaderMapSO::m_keyValueArr>("m_keyValueArr", {.serialized = true, .scriptVisible = false})
      .Property<[] { return ShaderMapSO::instance(); }, [](ShaderMapSO* v) { ShaderMapSO::setInstance(v); }>(
          "instance");
}

void EnsureFxTypesRegistered() {
  // The static's initialiser runs once, so later calls skip registration; if it throws, the next
  // call tries again.
  static const bool once = [] {
    engine::EnsureEngineTypesRegistered();
    RegisterFxTypes(engine::TypeRegistry::Global());
    return true;
  }();
  (void)once;
  // Outside the guard, so it runs on each call.
  engine::TypeRegistry::Global().Seal();
}
