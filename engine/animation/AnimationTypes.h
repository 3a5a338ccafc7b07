#pragma once

namespace engine {

class TypeRegistry;

// Registers curves, gradients, clips, controllers, the animator and the
// legacy Animation (module "Engine"); call after EnsureEngineTypesRegistered()
// and seal again.
void RegisterAnimationTypes(TypeRegistry& registry);
// Registers core and animation types once and seals the global registry.
void EnsureAnimationTypesRegistered();

}  // namespace engine
