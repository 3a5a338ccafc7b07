#pragma once

namespace Velmora::Isometric {

class Iso2DObject;

// One sprite of a tile's attachment list and its depth in the walk
// (0 for the tile object itself).
struct AttachedIso2D {
  Iso2DObject* AttachedObj = nullptr;
  int indentLevel = 0;
};

}  // namespace Velmora::Isometric
