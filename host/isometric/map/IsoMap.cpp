/*
 * Answers questions about the world's settings, with fallbacks for a scene without a map. The
 * static queries go through Map(), which tries the registered singleton before searching and
 * remembers the frame of a failed search. The map's own Grid is cached until the map dies.
 */
#include "host/isometric/map/IsoMap.h"

#include "engine/core/Time.h"
#include "engine/math/Quaternion.h"
#include "host/isometric/map/Grid.h"

namespace Velmora::Isometric {

IsoMap::IsoMap() = default;
IsoMap::~IsoMap() = default;

void IsoMap::OnDeath() {
  _grid = nullptr;
  Singleton<IsoMap>::OnDeath();
}

IsoMap* IsoMap::Map() {
  if (IsoMap* map = instance()) return map;
  const int frame = engine::Time::frameCount();
  // After a failed search, a map that has not registered itself stays unseen until the frame count
  // changes.
  if (frame == noMapFrame_) return nullptr;
  IsoMap* map = Instance();
  if (map == nullptr) noMapFrame_ = frame;
  return map;
}

bool IsoMap::isAutoISOMode() {
  const IsoMap* map = Map();
  return map != nullptr && map->bUseIsometricSorting;
}

bool IsoMap::isUsingGlobalGroundOffset() {
  const IsoMap* map = Map();
  return map != nullptr && map->bUseGroundObjectOffset;
}

float IsoMap::fCurrentOnGroundOffset() {
  const IsoMap* map = Map();
  return map != nullptr && map->bUseGroundObjectOffset ? map->fOnGroundOffset : 0.0f;
}

engine::Vector2 IsoMap::Angle() {
  const IsoMap* map = Map();
  return map != nullptr ? map->TileAngle : DefaultTileAngle;
}

engine::Vector3 IsoMap::VOnGroundOffset() const { return engine::Vector3::up() * fOnGroundOffset; }

Grid* IsoMap::gGrid() {
  // The liveness test also repeats the lookup when the cached Grid has been destroyed.
  if (!_grid.IsAlive()) _grid = GetComponent<Grid>();
  return _grid.get();
}

engine::Vector3 IsoMap::vDepthFudge(float fFudge, const engine::Vector2& vTileAngle) {
  return engine::Quaternion::Euler(vTileAngle.x, vTileAngle.y, 0.0f) * engine::Vector3::forward() * fFudge;
}

}  // namespace Velmora::Isometric
