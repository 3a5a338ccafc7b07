#pragma once

namespace engine {

class TypeRegistry;

// Registers the physics classes (module "Engine"); call after
// EnsureEngineTypesRegistered() and seal again.
void RegisterPhysicsTypes(TypeRegistry& registry);
// Registers core and physics types once and seals the global registry.
void EnsurePhysicsTypesRegistered();

}  // namespace engine
