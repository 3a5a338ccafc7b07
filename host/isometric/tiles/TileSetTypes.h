#pragma once

namespace engine {
class TypeRegistry;
}

namespace Velmora::Isometric {

// Registers TileSetSprites, SubTileSet and their enumerations under
// "Velmora.Isometric", so tile sets load from data asset documents.
void RegisterTileSetTypes(engine::TypeRegistry& registry);

}  // namespace Velmora::Isometric
