/*
 * Searches and edits columns of tiles. With a bulk, searches start at the tile's recorded
 * coordinates and are answered by that bulk. Extrude and Press both move the given tile itself:
 * Extrude puts a copy into the cell it left, Press destroys the tile it moves onto. Both consult
 * IsLastTile first, because the neighbour checks refer to the position before the move.
 */
#include "host/isometric/tiles/IsometricUtility.h"

#include <vector>

#include "engine/reflect/Instantiate.h"
#include "host/isometric/map/GridCoordinates.h"
#include "host/isometric/tiles/IsoTile.h"
#include "host/isometric/tiles/IsoTileBulk.h"

namespace Velmora::Isometric {

namespace {

// The tiles from the tile's recorded coordinates along the direction on its bulk.
std::vector<IsoTile*> Along(IsoTile* tile, const engine::Vector3& direction, bool bContinuously,
                            bool bApplyRefTileSize) {
  IsoTileBulk* bulk = tile->Bulk();
  GridCoordinates* coords = tile->coordinates();
  // Callers can't tell this from an empty cell: LastAlong then returns the tile itself, NextTile
  // returns null.
  if (bulk == nullptr || coords == nullptr) return {};
  return bulk->GetTiles_At(coords->_lastXYZ, direction, bContinuously, bApplyRefTileSize);
}

IsoTile* LastAlong(IsoTile* tile, const engine::Vector3& direction) {
  if (!engine::IsAlive(tile)) return nullptr;
  const std::vector<IsoTile*> tiles = Along(tile, direction, true, true);
  // The run is ordered nearest first, so its last entry is the farthest tile reached.
  return tiles.empty() ? tile : tiles.back();
}

}  // namespace

IsoTile* IsometricUtility::FindTop(IsoTile* tile) { return LastAlong(tile, engine::Vector3::up()); }

IsoTile* IsometricUtility::FindBottom(IsoTile* tile) { return LastAlong(tile, engine::Vector3::down()); }

IsoTile* IsometricUtility::NextTile(IsoTile* tile, const engine::Vector3& _direction) {
  if (!engine::IsAlive(tile)) return nullptr;
  const std::vector<IsoTile*> tiles = Along(tile, _direction, false, false);
  return tiles.empty() ? nullptr : tiles.front();
}

bool IsometricUtility::IsLastTile(IsoTile* tile, const engine::Vector3& _direction) {
  if (!engine::IsAlive(tile)) return false;
  // Looks a whole tile's length ahead, where NextTile looks a single step.
  if (tile->Bulk() != nullptr) return Along(tile, _direction, false, true).empty();
  // Without a bulk the tile itself overlaps its own bounds, so it is never the last.
  return IsoTile::GetTile_At_OverlapBox(tile->GetBounds_SideOnly()).empty();
}

IsoTile* IsometricUtility::Duplicate(IsoTile* tile) {
  if (!engine::IsAlive(tile)) return nullptr;
  engine::GameObject* copy = engine::Instantiate(tile->gameObject(), tile->transform()->parent(), false);
  return copy != nullptr ? copy->GetComponent<IsoTile>() : nullptr;
}

IsoTile* IsometricUtility::Extrude(IsoTile* tile, const engine::Vector3& _direction, bool _bWithAttachment) {
  if (!engine::IsAlive(tile) || !IsLastTile(tile, _direction)) return nullptr;
  GridCoordinates* coords = tile->coordinates();
  if (coords == nullptr) return nullptr;
  // The given tile becomes the new end: at y = 3 with direction (0, 1, 0) it moves to 4, and the
  // copy made there is translated by -1 to fill 3.
  coords->Translate(_direction, "Coordinates:Move");
  if (tile->IsAccumulatedTile_Collider(-_direction)) return nullptr;  // the tile stays moved
  IsoTile* copy = Duplicate(tile);
  if (copy == nullptr) return nullptr;
  if (!_bWithAttachment) copy->Clear_Attachment(false, false);
  if (GridCoordinates* copyCoords = copy->coordinates()) copyCoords->Translate(-_direction, "IsoTile: Extrude");
  IsoTile::UpdateTileSet(copy, false);
  return copy;
}

bool IsometricUtility::Press(IsoTile* tile, const engine::Vector3& _direction) {
  if (!engine::IsAlive(tile)) return true;
  if (IsLastTile(tile, -_direction) && !IsLastTile(tile, _direction)) {
    // Looked up before the move, while the recorded coordinates still name the old cell. It can be
    // null although IsLastTile found something, because NextTile covers one step; the tile then
    // just moves.
    IsoTile* next = NextTile(tile, _direction);
    if (GridCoordinates* coords = tile->coordinates()) coords->Translate(_direction, "Coordinates:Move");
    if (next != nullptr) engine::Object::Destroy(next->gameObject());
  }
  return true;
}

}  // namespace Velmora::Isometric
