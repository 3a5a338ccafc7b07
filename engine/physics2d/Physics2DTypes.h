#pragma once

namespace engine {

class TypeRegistry;

// Registers the 2D physics classes (module "Engine"); call after
// EnsureEngineTypesRegistered() and seal again.
void RegisterPhysics2DTypes(TypeRegistry& registry);
// Registers core and 2D physics types once and seals the global registry.
void EnsurePhysics2DTypesRegistered();

}  // namespace engine
