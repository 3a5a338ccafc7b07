#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Vector3.h"

namespace Velmora::Isometric {

class IsoTile;

// Stack operations on the tiles of a bulk.
class IsometricUtility {
 public:
  // The top (or bottom) tile of the tile's column; the tile itself when alone.
  static IsoTile* FindTop(IsoTile* tile);
  static IsoTile* FindBottom(IsoTile* tile);
  // The first tile one coordinate step along the direction, or none.
  static IsoTile* NextTile(IsoTile* tile, const engine::Vector3& _direction);
  // Nothing stands one tile further along the direction.
  static bool IsLastTile(IsoTile* tile, const engine::Vector3& _direction);
  // A full copy under the same parent (local values kept); the copy's tile.
  static IsoTile* Duplicate(IsoTile* tile);
  // Grows the column by one tile towards the direction; the new tile or none.
  static IsoTile* Extrude(IsoTile* tile, const engine::Vector3& _direction, bool _bWithAttachment);
  // Moves the tile one step along the direction onto the next tile, which goes. Always true.
  static bool Press(IsoTile* tile, const engine::Vector3& _direction);

  // The component of type T on the object or its ancestors.
  template <class T>
  static T* FindComponentInParent(engine::GameObject* start) {
    for (engine::Transform* t = start != nullptr ? start->transform() : nullptr; t != nullptr; t = t->parent())
      if (T* c = t->gameObject()->GetComponent<T>()) return c;
    return nullptr;
  }
};

}  // namespace Velmora::Isometric
