#pragma once

namespace engine {
class TypeRegistry;
}

namespace Velmora::Isometric {

// Registers the sorting classes (module "Velmora.Isometric").
void RegisterSortingTypes(engine::TypeRegistry& registry);

}  // namespace Velmora::Isometric
