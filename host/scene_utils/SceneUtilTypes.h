#pragma once

namespace engine {
class TypeRegistry;
}

namespace Velmora::Util {

// Registers the small scene utilities (module "Velmora.Util"; Range and
// RangedValue under "Velmora.RandomDesigner"). InGameDirection itself is
// registered with the map types.
void RegisterSceneUtilTypes(engine::TypeRegistry& registry);

}  // namespace Velmora::Util
