#pragma once

namespace engine {

class TypeRegistry;

// Registers the navigation classes (module "Engine"); call after
// EnsurePhysicsTypesRegistered() and seal again.
void RegisterNavigationTypes(TypeRegistry& registry);
// Registers core, physics and navigation types once and seals the global registry.
void EnsureNavigationTypesRegistered();

}  // namespace engine
