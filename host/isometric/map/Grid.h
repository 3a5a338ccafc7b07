#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"
#include "host/isometric/map/IGridOperator.h"

namespace Velmora::Isometric {

// How big a tile is and how far apart grid coordinates lie. Grids nest: a
// grid with bUseLocalGrid off takes its measures from the grid above it,
// and estimates them from its tiles when there is none.
class Grid : public engine::Behaviour, public IGridOperator {
  ENGINE_OBJECT(Grid, engine::Behaviour)

 public:
  // Distance under which two coordinate vectors are the same.
  static inline float fGridTolerance = 0.01f;

  Grid();
  ~Grid() override;
  std::uint32_t UsedHooks() const override { return engine::FrameHooks::None; }

  // The grid on the parent object, else the map's grid; cached once found
  // (a map that appears later is still picked up). Never the grid itself.
  Grid* parentGrid();

  bool IsInheritGrid() override { return !bUseLocalGrid; }
  engine::Vector3 TileSize() override;
  engine::Vector3 GridInterval() override;

  // Component-wise minimum of (1, 1, 1) and the side-only bounds of every
  // tile below; cached until ResetEstimatedValue.
  engine::Vector3 CalcEstimatedTileSize();
  // Per axis, the world distance to the first tile whose recorded
  // coordinate differs from the first tile's on that axis; cached.
  engine::Vector3 CalcEstimatedGridInterval();
  void ResetEstimatedValue();

  int CoordinatesCountInTile(const engine::Vector3& _direction) override;
  // |round(v.x/g.x + v.y/g.y + v.z/g.z)| with v = _direction scaled by
  // tileSize and g = gridInterval (GridCoordinates uses it on its own measures).
  static int CoordinatesCountInTile(const engine::Vector3& _direction, const engine::Vector3& tileSize,
                                    const engine::Vector3& gridInterval);
  engine::Vector3 CoordinatesToPosition(const engine::Vector3& coordinates, bool bSnap) override;
  engine::Vector3 PositionToCoordinates(const engine::Vector3& globalPosiion, bool bSnap) override;

  // Each component to the nearest whole number, halves to the even neighbour.
  static engine::Vector3 RoundToIntVector(const engine::Vector3& vector);

  bool bUseLocalGrid = true;
  engine::Ref<Grid> _parentGrid;
  engine::Vector3 _TileSize{1.0f, 1.0f, 1.0f};
  // Three coordinate steps per tile height.
  engine::Vector3 _GridInterval{1.0f, 0.33333334f, 1.0f};
  engine::Vector3 _vEstimatedTileSize{0.0f, 0.0f, 0.0f};
  engine::Vector3 _vEstimatedGridInterval{0.0f, 0.0f, 0.0f};

 protected:
  // Drops the cached references: grids may cache each other.
  void OnDeath() override;

 private:
  // The parent to inherit from, or nullptr while this grid is already
  // answering further down the same chain.
  Grid* InheritedFrom();

  bool _inheriting = false;
};

}  // namespace Velmora::Isometric
