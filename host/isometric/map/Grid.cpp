/*
 * Converts between positions and grid coordinates, using a tile size and a step that are either
 * local, inherited or estimated. TileSize and GridInterval choose the source in that order: own
 * values with bUseLocalGrid, then the parent grid, then an estimate from the tiles below. The
 * conversions and the step count read their measures through these two, so they follow the same
 * choice. Estimates are cached and outlive changes to the tiles until ResetEstimatedValue is
 * called.
 */
#include "host/isometric/map/Grid.h"

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "host/isometric/map/GridCoordinates.h"
#include "host/isometric/map/IsoMap.h"
#include "host/isometric/tiles/IsoTile.h"

namespace Velmora::Isometric {

using engine::Vector3;

namespace {

bool IsZero(const Vector3& v) { return v == Vector3::zero(); }

// A tile without a coordinates component counts as standing at the zero coordinate.
Vector3 RecordedCoordinates(IsoTile* tile) {
  GridCoordinates* coordinates = tile->coordinates();
  return coordinates != nullptr ? coordinates->_lastXYZ : Vector3::zero();
}

}  // namespace

Grid::Grid() = default;
Grid::~Grid() = default;

void Grid::OnDeath() {
  _parentGrid = nullptr;
  Behaviour::OnDeath();
}

Grid* Grid::parentGrid() {
  if (_parentGrid.IsAlive()) return _parentGrid.get();
  if (transform() == nullptr) return nullptr;
  Grid* found = nullptr;
  // Only the immediate parent object: grids further up are reached through it.
  if (engine::Transform* parent = transform()->parent()) found = parent->GetComponent<Grid>();
  if (found == nullptr) {
    if (IsoMap* map = IsoMap::Map()) found = map->gGrid();
  }
  // The map's grid can be this very grid, which must not become its own parent. The null stored
  // then is no lasting answer, as the next call searches again.
  if (found == this) found = nullptr;
  _parentGrid = found;
  return found;
}

Grid* Grid::InheritedFrom() {
  // A chain of inheriting grids that loops back (a grid above the map root
  // whose parent is the map grid) ends at the grid met twice, which then
  // estimates instead of recursing forever.
  return _inheriting ? nullptr : parentGrid();
}

Vector3 Grid::TileSize() {
  if (bUseLocalGrid) return _TileSize;
  if (Grid* parent = InheritedFrom()) {
    // The flag must be up while the parent answers: if the chain comes back here, InheritedFrom
    // gives null and the estimate ends the loop.
    _inheriting = true;
    const Vector3 size = parent->TileSize();
    _inheriting = false;
    return size;
  }
  return CalcEstimatedTileSize();
}

Vector3 Grid::GridInterval() {
  // The local interval is a fraction of the tile size: a tile 1 high with 0.33333334 gives a step
  // of about 0.333. An inherited interval is already in position units and is not scaled again.
  if (bUseLocalGrid) return Vector3::Scale(TileSize(), _GridInterval);
  if (Grid* parent = InheritedFrom()) {
    _inheriting = true;
    const Vector3 interval = parent->GridInterval();
    _inheriting = false;
    return interval;
  }
  return CalcEstimatedGridInterval();
}

Vector3 Grid::CalcEstimatedTileSize() {
  // Zero marks an estimate that has not been made yet.
  if (!IsZero(_vEstimatedTileSize)) return _vEstimatedTileSize;
  Vector3 estimate = Vector3::one();
  std::vector<IsoTile*> tiles;
  if (gameObject() != nullptr) gameObject()->GetComponentsInChildren(tiles, true);
  for (IsoTile* tile : tiles) estimate = Vector3::Min(estimate, tile->GetBounds_SideOnly().size());
  _vEstimatedTileSize = estimate;
  return estimate;
}

Vector3 Grid::CalcEstimatedGridInterval() {
  if (!IsZero(_vEstimatedGridInterval)) return _vEstimatedGridInterval;
  // The tile size is the starting value, and it remains on an axis where no tile's coordinate
  // differs from the first tile's, or where there are fewer than two tiles.
  Vector3 estimate = CalcEstimatedTileSize();
  std::vector<IsoTile*> tiles;
  if (gameObject() != nullptr) gameObject()->GetComponentsInChildren(tiles, true);
  if (tiles.size() >= 2) {
    IsoTile* reference = tiles.front();
    const Vector3 refCoordinates = RecordedCoordinates(reference);
    const Vector3 refPosition = reference->transform()->position();
    bool settled[3] = {false, false, false};
    for (std::size_t i = 1; i < tiles.size() && !(settled[0] && settled[1] && settled[2]); ++i) {
      const Vector3 dc = RecordedCoordinates(tiles[i]) - refCoordinates;
      const Vector3 dp = tiles[i]->transform()->position() - refPosition;
      for (int axis = 0; axis < 3; ++axis) {
        if (settled[axis] || dc[axis] == 0.0f) continue;
        // The world distance itself, not divided by the coordinate distance.
        estimate[axis] = engine::Mathf::Abs(dp[axis]);
        settled[axis] = true;
      }
    }
  }
  _vEstimatedGridInterval = estimate;
  return estimate;
}

void Grid::ResetEstimatedValue() {
  _vEstimatedTileSize = Vector3::zero();
  _vEstimatedGridInterval = Vector3::zero();
}

// Counts the coordinate steps a tile spans along a direction. Up (0, 1, 0) with tile height 1 and
// step 0.33333334 gives 3, and down gives 3 as well because the sign is dropped. Each interval
// component must be non-zero, even on an axis the direction leaves out, since 0/0 would spoil the
// sum.
int Grid::CoordinatesCountInTile(const Vector3& _direction, const Vector3& tileSize, const Vector3& gridInterval) {
  const Vector3 v = Vector3::Scale(_direction, tileSize);
  const Vector3& g = gridInterval;
  return engine::Mathf::Abs(engine::Mathf::RoundToInt((v.x / g.x + v.y / g.y) + v.z / g.z));
}

int Grid::CoordinatesCountInTile(const Vector3& _direction) {
  return CoordinatesCountInTile(_direction, TileSize(), GridInterval());
}

Vector3 Grid::CoordinatesToPosition(const Vector3& coordinates, bool bSnap) {
  const Vector3 c = bSnap ? RoundToIntVector(coordinates) : coordinates;
  return Vector3::Scale(c, GridInterval());
}

// Snapping rounds after the division: with a step of 0.33333334, a height of 0.7 is about 2.1 and
// becomes 2, which CoordinatesToPosition turns back into about 0.667.
Vector3 Grid::PositionToCoordinates(const Vector3& globalPosiion, bool bSnap) {
  const Vector3 g = GridInterval();
  const Vector3 c(globalPosiion.x / g.x, globalPosiion.y / g.y, globalPosiion.z / g.z);
  return bSnap ? RoundToIntVector(c) : c;
}

Vector3 Grid::RoundToIntVector(const Vector3& vector) {
  return {engine::Mathf::Round(vector.x), engine::Mathf::Round(vector.y), engine::Mathf::Round(vector.z)};
}

}  // namespace Velmora::Isometric
