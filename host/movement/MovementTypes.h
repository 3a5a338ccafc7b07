#pragma once

namespace engine {
class TypeRegistry;
}

namespace Velmora::Isometric {

// Registers the kit's component base MethodBTN (module "Velmora.Util") and
// IsometricMovement (module "Velmora.Isometric"). The engine's animation and
// physics types and the sorting types must be in the same registry.
void RegisterMovementTypes(engine::TypeRegistry& registry);

}  // namespace Velmora::Isometric
