/*
 * Finds tiles by grid coordinates for one bulk object. A point query turns coordinates into a
 * world position, collects tiles through a small overlap box and keeps those whose recorded
 * _lastXYZ agrees. The stepped query repeats the point query cell by cell, while the continuous
 * one scans the child tiles and walks along a line. These queries need the bulk's own
 * GridCoordinates, fetched through coordinates(), and return an empty list without it.
 */
#include "host/isometric/tiles/IsoTileBulk.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "host/isometric/map/Grid.h"
#include "host/isometric/map/GridCoordinates.h"
#include "host/isometric/tiles/IsoTile.h"

namespace Velmora::Isometric {

IsoTileBulk::IsoTileBulk() = default;
IsoTileBulk::~IsoTileBulk() = default;

namespace {

int StepsPerTile(GridCoordinates* coords, const engine::Vector3& direction, bool bApplyRefTileSize) {
  return bApplyRefTileSize ? coords->CoordinatesCountInTile(direction) : 1;
}

// Keeps the order of first discovery, and a tile met at several steps is entered once.
void AppendUnique(std::vector<IsoTile*>& into, const std::vector<IsoTile*>& tiles) {
  for (IsoTile* tile : tiles)
    if (std::find(into.begin(), into.end(), tile) == into.end()) into.push_back(tile);
}

}  // namespace

void IsoTileBulk::OnDeath() {
  _coordinates = nullptr;
  Behaviour::OnDeath();
}

GridCoordinates* IsoTileBulk::coordinates() {
  // The cached component may have gone since the last call, so it is looked up again once it is no
  // longer alive.
  if (!_coordinates.IsAlive()) _coordinates = GetComponent<GridCoordinates>();
  return _coordinates.get();
}

std::vector<IsoTile*> IsoTileBulk::GetAllTiles() const {
  std::vector<IsoTile*> tiles;
  if (gameObject() != nullptr) gameObject()->GetComponentsInChildren(tiles, true);
  return tiles;
}

std::vector<IsoTile*> IsoTileBulk::GetTiles_At(const engine::Vector3& atCoordinates) {
  std::vector<IsoTile*> result;
  GridCoordinates* coords = coordinates();
  if (coords == nullptr) return result;
  Grid* grid = coords->grid();
  const engine::Vector3 origin = grid != nullptr ? grid->transform()->position() : engine::Vector3::zero();
  const engine::Vector3 point = origin + coords->CoordinatesToPosition(atCoordinates, false);
  const engine::Vector3 tileSize = grid != nullptr ? grid->TileSize() : coords->TileSize();
  for (IsoTile* tile : IsoTile::GetTile_At_OverlapBox(point, tileSize * 0.125f)) {
    GridCoordinates* tc = tile->coordinates();
    // The overlap can also catch a tile that merely reaches into the box, so the recorded
    // coordinates decide.
    if (tc != nullptr && GridCoordinates::IsSameWithTolerance(tc->_lastXYZ, atCoordinates, Grid::fGridTolerance))
      result.push_back(tile);
  }
  return result;
}

std::vector<IsoTile*> IsoTileBulk::GetTiles_At(const engine::Vector3& startingCoordinates,
                                               const engine::Vector3& _direction, bool bContinuously,
                                               bool bApplyRefTileSize) {
  if (bContinuously) return GetTiles_At_Continuously(startingCoordinates, _direction, bApplyRefTileSize);
  std::vector<IsoTile*> result;
  GridCoordinates* coords = coordinates();
  if (coords == nullptr) return result;
  const int n = StepsPerTile(coords, _direction, bApplyRefTileSize);
  // Counting from 1 leaves out the start cell: from y = 0 along (0, 1, 0) with 3 steps per tile,
  // cells 1, 2 and 3 are queried.
  for (int i = 1; i <= n; ++i)
    AppendUnique(result, GetTiles_At(startingCoordinates + _direction * static_cast<float>(i)));
  return result;
}

std::vector<IsoTile*> IsoTileBulk::GetTiles_At_Continuously(const engine::Vector3& startingCoordinates,
                                                            const engine::Vector3& _direction,
                                                            bool bApplyRefTileSize) {
  std::vector<IsoTile*> result;
  GridCoordinates* coords = coordinates();
  // A zero direction has no unit vector, so there is no line to follow.
  if (coords == nullptr || _direction.sqrMagnitude() == 0.0f) return result;
  const float n = static_cast<float>(StepsPerTile(coords, _direction, bApplyRefTileSize));
  const engine::Vector3 unit = _direction.normalized();

  // Tiles strictly ahead of the start and on the line from it, nearest first.
  std::vector<std::pair<float, IsoTile*>> ahead;
  for (IsoTile* tile : GetAllTiles()) {
    GridCoordinates* tc = tile->coordinates();
    if (tc == nullptr) continue;
    const engine::Vector3 v = tc->_lastXYZ - startingCoordinates;
    const float along = engine::Vector3::Dot(v, unit);
    if (along <= 0.0f) continue;
    // Subtracting the part along the line leaves the sideways offset: with unit (0, 1, 0) and v
    // (1, 2, 0), along is 2 and the offset has length 1.
    if ((v - unit * along).magnitude() >= Grid::fGridTolerance) continue;
    ahead.emplace_back(v.magnitude(), tile);
  }
  std::stable_sort(ahead.begin(), ahead.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });

  // With n = 1, a start at y = 0 and tiles at y = 1, 2, 4 and 5, the walk takes 1, 2 and 4, then
  // stops because 4 lies 2 away from 2.
  engine::Vector3 last = startingCoordinates;
  for (const auto& [distance, tile] : ahead) {
    const engine::Vector3 at = tile->coordinates()->_lastXYZ;
    result.push_back(tile);
    // A gap: the tile after it is still taken, and the walk ends there.
    if (engine::Vector3::Distance(at, last) > n) break;
    last = at;
  }
  return result;
}

}  // namespace Velmora::Isometric
