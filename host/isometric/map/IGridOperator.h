#pragma once

#include "engine/math/Vector3.h"

namespace Velmora::Isometric {

// What Grid and GridCoordinates share: conversions between positions and
// grid coordinates and the measures of one tile.
class IGridOperator {
 public:
  virtual ~IGridOperator() = default;

  // Position divided by GridInterval; rounded (halves to even) with bSnap.
  virtual engine::Vector3 PositionToCoordinates(const engine::Vector3& globalPosition, bool bSnap) = 0;
  // Coordinates (rounded first with bSnap) scaled by GridInterval, relative
  // to the grid's origin.
  virtual engine::Vector3 CoordinatesToPosition(const engine::Vector3& coordinates, bool bSnap) = 0;
  // How many coordinate steps one tile spans along _direction.
  virtual int CoordinatesCountInTile(const engine::Vector3& _direction) = 0;

  virtual engine::Vector3 TileSize() = 0;
  virtual engine::Vector3 GridInterval() = 0;
  virtual bool IsInheritGrid() = 0;
};

}  // namespace Velmora::Isometric
