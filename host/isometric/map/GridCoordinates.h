#pragma once

#include <string_view>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"
#include "host/isometric/map/IGridOperator.h"

namespace Velmora::Isometric {

class Grid;
class IsoTile;

// Ties a scene object (a tile, a bulk) to grid coordinates: converts
// between its local position and coordinates, snaps it to the grid and tells
// the tile system when it moves. The undo arguments serve the map editor and
// are only passed on.
class GridCoordinates : public engine::Behaviour, public IGridOperator {
  ENGINE_OBJECT(GridCoordinates, engine::Behaviour)

 public:
  GridCoordinates();
  ~GridCoordinates() override;
  std::uint32_t UsedHooks() const override { return engine::FrameHooks::None; }

  // Forgets the grid and records the coordinates again, so a tile moved
  // while disabled re-tiles its neighbours.
  void OnEnable() override;

  // The recorded coordinates.
  const engine::Vector3& _xyz() const { return _lastXYZ; }

  // The grid on this object, else the nearest ancestor's, else the map's.
  Grid* grid();
  void GridReset();
  // The tile that owns this object (IsoTile::Find), cached.
  IsoTile* Tile();

  engine::Vector3 PositionToCoordinates(const engine::Vector3& globalPosition, bool bSnap) override;
  engine::Vector3 CoordinatesToPosition(const engine::Vector3& coordinates, bool bSnap) override;
  int CoordinatesCountInTile(const engine::Vector3& _direction) override;
  engine::Vector3 TileSize() override;
  engine::Vector3 GridInterval() override;
  bool IsInheritGrid() override;

  // The local position the recorded coordinates stand for.
  engine::Vector3 XYZPosition();
  // Local position minus XYZPosition(); zero when free, gridless or disabled.
  engine::Vector3 GetDelta();

  // Records the coordinates of the local position; false when unchanged.
  bool UpdateXYZ(bool bRecordForUndo = false, std::string_view undoName = "GridCoordinates: Position Changed");
  // Records, then puts the object exactly on its recorded coordinates.
  bool Apply_SnapToGrid();
  // The neighbours at the tile's current place re-tile without it; the tile
  // re-tiles itself after the next frame's updates.
  void JustBeforeMoving(bool bRecordForUndo, std::string_view undoName);
  void _reset(bool bRecordForUndo = false, std::string_view undoName = "GridCoordinates: reset");

  // Moves by whole coordinate steps (the vector form rounds first).
  void Translate(const engine::Vector3& _coord, std::string_view _undoName = "");
  void Translate(int _x, int _y, int _z, std::string_view _undoName = "");
  // Moves to whole coordinates (the vector and float forms round first).
  void Move(const engine::Vector3& _coord, std::string_view _undoName = "");
  void Move(int _x, int _y, int _z, std::string_view _undoName = "");
  void Move(float _x, float _y, float _z, std::string_view _undoName = "");
  void MoveToWorldPosition(const engine::Vector3& position);

  // Distance below fTolerance; a negative fTolerance means Grid::fGridTolerance.
  static bool IsSameWithTolerance(const engine::Vector3& _coordinatesA, const engine::Vector3& _coordinatesB,
                                  float fTolerance = -1.0f);
  // Each selected axis of the recorded coordinates equals the reference exactly.
  bool IsSame(const engine::Vector3& _ref_coordinates, bool X, bool Y, bool Z) const;

  engine::Ref<Grid> _grid;
  bool bSnapFree = false;
  engine::Vector3 _lastXYZ{0.0f, 0.0f, 0.0f};
  engine::Ref<IsoTile> _tile;

 protected:
  // Drops the cached references (the tile caches this component too).
  void OnDeath() override;
};

}  // namespace Velmora::Isometric
