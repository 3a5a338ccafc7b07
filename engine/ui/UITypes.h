#pragma once

namespace engine {

class TypeRegistry;

// Registers the UI classes (module "Engine"); call after
// EnsureEngineTypesRegistered() and seal again.
void RegisterUITypes(TypeRegistry& registry);
// Registers core and UI types once and seals the global registry.
void EnsureUITypesRegistered();

}  // namespace engine
