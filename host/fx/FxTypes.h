#pragma once

namespace engine {
class TypeRegistry;
}

// Script-visible classes of host/fx: ShaderMapSO and its KeyValueShader pairs.
void RegisterFxTypes(engine::TypeRegistry& registry);

// Registers them into the global registry once and seals it, for loaders
// that meet the shader directory before (or without) the script binding.
void EnsureFxTypesRegistered();
