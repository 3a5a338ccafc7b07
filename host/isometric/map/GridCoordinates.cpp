/*
 * Ties an object's local position to coordinates on a grid and records the last coordinates in
 * _lastXYZ. Movement sets the transform first and then calls UpdateXYZ, which derives the new
 * coordinates and, if they differ, has the tile and its neighbours re-tile before storing them.
 * Apply_SnapToGrid goes one step further and pulls the object onto the recorded cell. The grid and
 * tile are looked up when needed, and measures fall back to the tile's bounds when there is no
 * grid.
 */
#include "host/isometric/map/GridCoordinates.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "host/isometric/map/Grid.h"
#include "host/isometric/map/IsoMap.h"
#include "host/isometric/tiles/IsoTile.h"

namespace Velmora::Isometric {

using engine::Vector3;

namespace {

constexpr const char* kPositionChanged = "GridCoordinates: Position Changed";

Vector3 Rounded(const Vector3& v) { return Grid::RoundToIntVector(v); }

}  // namespace

GridCoordinates::GridCoordinates() = default;
GridCoordinates::~GridCoordinates() = default;

void GridCoordinates::OnDeath() {
  _grid = nullptr;
  _tile = nullptr;
  Behaviour::OnDeath();
}

void GridCoordinates::OnEnable() { _reset(false, "GridCoordinates: reset"); }

void GridCoordinates::_reset(bool bRecordForUndo, std::string_view undoName) {
  // Dropping the cached grid makes UpdateXYZ search again, so an object now under another grid is
  // measured by that one.
  _grid = nullptr;
  UpdateXYZ(bRecordForUndo, undoName);
}

Grid* GridCoordinates::grid() {
  if (!_grid.IsAlive()) GridReset();
  return _grid.get();
}

// The nearest grid up the hierarchy wins over the map's grid. If neither exists, null is stored
// and grid() searches again on its next call.
void GridCoordinates::GridReset() {
  Grid* found = gameObject() != nullptr ? gameObject()->GetComponentInParent<Grid>(true) : nullptr;
  if (found == nullptr) {
    if (IsoMap* map = IsoMap::Map()) found = map->gGrid();
  }
  _grid = found;
}

IsoTile* GridCoordinates::Tile() {
  if (!_tile.IsAlive()) _tile = IsoTile::Find(gameObject());
  return _tile.get();
}

Vector3 GridCoordinates::PositionToCoordinates(const Vector3& globalPosition, bool bSnap) {
  Grid* g = grid();
  return g != nullptr ? g->PositionToCoordinates(globalPosition, bSnap) : globalPosition;
}

Vector3 GridCoordinates::CoordinatesToPosition(const Vector3& coordinates, bool bSnap) {
  Grid* g = grid();
  return g != nullptr ? g->CoordinatesToPosition(coordinates, bSnap) : coordinates;
}

Vector3 GridCoordinates::TileSize() {
  if (Grid* g = grid()) return g->TileSize();
  if (IsoTile* tile = Tile()) return tile->GetBounds_SideOnly().size();
  return Vector3::one();
}

Vector3 GridCoordinates::GridInterval() {
  if (Grid* g = grid()) return g->GridInterval();
  if (IsoTile* tile = Tile()) return tile->GetBounds_SideOnly().size();
  // With neither a grid nor a tile the step is zero, so Translate leaves the object where it is.
  return Vector3::zero();
}

bool GridCoordinates::IsInheritGrid() {
  Grid* g = grid();
  return g != nullptr && g->IsInheritGrid();
}

int GridCoordinates::CoordinatesCountInTile(const Vector3& _direction) {
  return Grid::CoordinatesCountInTile(_direction, TileSize(), GridInterval());
}

Vector3 GridCoordinates::XYZPosition() {
  // With bSnapFree, or without a grid, the live position is the answer, so GetDelta has no offset
  // to report and Apply_SnapToGrid nothing to correct.
  if (bSnapFree || grid() == nullptr) return transform()->localPosition();
  return Vector3::Scale(_lastXYZ, GridInterval());
}

Vector3 GridCoordinates::GetDelta() {
  if (bSnapFree || grid() == nullptr || !enabled()) return Vector3::zero();
  return transform()->localPosition() - XYZPosition();
}

bool GridCoordinates::UpdateXYZ(bool bRecordForUndo, std::string_view undoName) {
  // Without a grid the result is true although nothing is recorded, so true does not prove that
  // _lastXYZ changed.
  if (grid() == nullptr) return true;
  // The parent-relative position: a grid is expected at the parent's origin.
  const Vector3 c = PositionToCoordinates(transform()->localPosition(), !bSnapFree);
  if (c == _lastXYZ) return false;
  // The tile is told first, so its neighbour update runs while _lastXYZ still holds the previous
  // coordinates.
  JustBeforeMoving(bRecordForUndo, undoName);
  _lastXYZ = c;
  return true;
}

bool GridCoordinates::Apply_SnapToGrid() {
  if (grid() == nullptr) return true;
  // Recording has to come before XYZPosition, which reads _lastXYZ; otherwise a moved object would
  // be pulled back to its old cell. With a step of 0.33333334, a local height of 0.7 records 2 and
  // then snaps to about 0.667.
  const bool recorded = UpdateXYZ(false, kPositionChanged);
  const Vector3 target = XYZPosition();
  if (transform()->localPosition() - target != Vector3::zero()) transform()->setLocalPosition(target);
  return recorded;
}

void GridCoordinates::JustBeforeMoving(bool bRecordForUndo, std::string_view undoName) {
  IsoTile* tile = Tile();
  if (tile == nullptr) return;
  // Called once the object has moved: the neighbours around its new place
  // re-tile now as if it were absent, the tile itself (and that ring again,
  // with it) after the next frame's updates. Neighbours left behind at the
  // old place are not searched.
  tile->UpdateTileSet_LastNeighbours(bRecordForUndo, undoName, -1);
  tile->NextUpdateTileSprite(bRecordForUndo, undoName);
}

void GridCoordinates::Translate(const Vector3& _coord, std::string_view _undoName) {
  const Vector3 c = Rounded(_coord);
  Translate(static_cast<int>(c.x), static_cast<int>(c.y), static_cast<int>(c.z), _undoName);
}

void GridCoordinates::Translate(int _x, int _y, int _z, std::string_view /*_undoName*/) {
  const Vector3 g = GridInterval();
  // The step is added to the current position, so an off-grid offset survives: with a step of 1, x
  // = 0.2 moved by 1 ends at 1.2, while the recorded x is 1 unless bSnapFree is set.
  transform()->setLocalPosition(transform()->localPosition() + Vector3(g.x * _x, g.y * _y, g.z * _z));
  UpdateXYZ(false, kPositionChanged);
}

void GridCoordinates::Move(const Vector3& _coord, std::string_view _undoName) {
  Move(_coord.x, _coord.y, _coord.z, _undoName);
}

void GridCoordinates::Move(float _x, float _y, float _z, std::string_view _undoName) {
  Move(engine::Mathf::RoundToInt(_x), engine::Mathf::RoundToInt(_y), engine::Mathf::RoundToInt(_z), _undoName);
}

// Unlike Translate, the coordinates are absolute, counted from the parent's origin, so the earlier
// position and its offset are lost.
void GridCoordinates::Move(int _x, int _y, int _z, std::string_view /*_undoName*/) {
  const Vector3 g = GridInterval();
  transform()->setLocalPosition(Vector3(g.x * _x, g.y * _y, g.z * _z));
  UpdateXYZ(false, kPositionChanged);
}

void GridCoordinates::MoveToWorldPosition(const Vector3& position) {
  // The world position is set first because the snap works on the local position that results from
  // it.
  transform()->setPosition(position);
  Apply_SnapToGrid();
}

bool GridCoordinates::IsSameWithTolerance(const Vector3& _coordinatesA, const Vector3& _coordinatesB,
                                          float fTolerance) {
  // A negative tolerance selects the grid's default. The comparison is strict, so a tolerance of
  // zero matches nothing, not even equal vectors.
  if (fTolerance < 0.0f) fTolerance = Grid::fGridTolerance;
  return Vector3::Distance(_coordinatesA, _coordinatesB) < fTolerance;
}

// Compares the recorded coordinates, not the live position, exactly and on the chosen axes alone;
// with no axis chosen the answer is true.
bool GridCoordinates::IsSame(const Vector3& _ref_coordinates, bool X, bool Y, bool Z) const {
  if (X && _lastXYZ.x != _ref_coordinates.x) return false;
  if (Y && _lastXYZ.y != _ref_coordinates.y) return false;
  if (Z && _lastXYZ.z != _ref_coordinates.z) return false;
  return true;
}

}  // namespace Velmora::Isometric
