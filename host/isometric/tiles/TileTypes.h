#pragma once

namespace engine {
class TypeRegistry;
}

namespace Velmora::Isometric {

// Registers IsoTile, IsoTileBulk and Iso2DObject (with Iso2DObject.Type)
// and the static IsometricUtility under "Velmora.Isometric".
void RegisterTileTypes(engine::TypeRegistry& registry);

}  // namespace Velmora::Isometric
