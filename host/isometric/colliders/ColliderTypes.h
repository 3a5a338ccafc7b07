#pragma once

namespace engine {
class TypeRegistry;
}

namespace Velmora::Isometric {

// Registers SubColliderHelper and RegularCollider (module "Velmora.Isometric").
void RegisterColliderTypes(engine::TypeRegistry& registry);

}  // namespace Velmora::Isometric
