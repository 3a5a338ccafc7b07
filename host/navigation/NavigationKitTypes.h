#pragma once

namespace engine {
class TypeRegistry;
}

namespace Velmora::Util {

// Registers RuntimeBake (top module, `Bake` for scripts) and the collider
// mesh and route follower (module "Velmora.Util"), whose settings scene
// documents hold but scripts do not see.
void RegisterNavigationKitTypes(engine::TypeRegistry& registry);

}  // namespace Velmora::Util
