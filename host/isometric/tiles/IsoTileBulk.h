#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"

namespace Velmora::Isometric {

class GridCoordinates;
class IsoTile;

// The parent object of a group of tiles. Answers which tiles stand at given
// grid coordinates, or in a straight run from a start cell, through overlap
// queries on the tiles' collider groups.
class IsoTileBulk : public engine::Behaviour {
  ENGINE_OBJECT(IsoTileBulk, Behaviour)

 public:
  IsoTileBulk();
  ~IsoTileBulk() override;

  std::uint32_t UsedHooks() const override { return engine::FrameHooks::None; }

  // Cache of the bulk's own coordinates component.
  engine::Ref<GridCoordinates> _coordinates;

  GridCoordinates* coordinates();

  // Every tile below the bulk object (inactive ones included), in hierarchy order.
  std::vector<IsoTile*> GetAllTiles() const;
  // The tiles whose recorded coordinates are within the grid tolerance of the given ones.
  std::vector<IsoTile*> GetTiles_At(const engine::Vector3& atCoordinates);
  // The tiles one tile (bApplyRefTileSize) or one step along the direction;
  // bContinuously walks the whole run instead.
  std::vector<IsoTile*> GetTiles_At(const engine::Vector3& startingCoordinates, const engine::Vector3& _direction,
                                    bool bContinuously, bool bApplyRefTileSize);
  // The tiles on the line from the start along the direction, nearest first,
  // up to and including the first one after a gap.
  std::vector<IsoTile*> GetTiles_At_Continuously(const engine::Vector3& startingCoordinates,
                                                 const engine::Vector3& _direction, bool bApplyRefTileSize);

 protected:
  void OnDeath() override;
};

}  // namespace Velmora::Isometric
