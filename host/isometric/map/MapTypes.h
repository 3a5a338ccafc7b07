#pragma once

namespace engine {
class TypeRegistry;
}

namespace Velmora::Isometric {

// Registers IsoMap, Grid and GridCoordinates (module "Velmora.Isometric")
// and the InGameDirection enumeration (module "Velmora.Util").
void RegisterMapTypes(engine::TypeRegistry& registry);

}  // namespace Velmora::Isometric
