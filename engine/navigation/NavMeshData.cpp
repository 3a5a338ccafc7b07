/*
 * Calls the data empty when no tile holds bytes; null and zero-length both qualify.
 */
#include "engine/navigation/NavMeshData.h"

namespace engine {

NavMeshData::NavMeshData() : Object("NavMeshData") {}

bool NavMeshData::empty() const {
  for (const NavMeshTile& tile : tiles_)
    if (tile.bytes && !tile.bytes->empty()) return false;
  return true;
}

}  // namespace engine
