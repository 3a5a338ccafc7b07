#include "host/isometric/sorting/IsometricSortingOrderUtility.h"

#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "host/isometric/map/IsoMap.h"

namespace Velmora::Isometric {

int IsometricSortingOrderUtility::IsometricSortingOrder(const engine::Vector3& _position, const engine::Vector3& r) {
  // Kept in single precision and summed in this order, so that orders match
  // the authoring tools bit for bit at the halves.
  const float x = _position.x * r.x;
  const float y = _position.y * r.y;
  const float z = _position.z * r.z;
  const float sum = (x + y) - z;
  return engine::Mathf::RoundToInt(sum);
}

int IsometricSortingOrderUtility::IsometricSortingOrder(const engine::Vector3& _position) {
  IsoMap* map = IsoMap::Map();
  if (map == nullptr || !map->bUseIsometricSorting) return 0;
  return IsometricSortingOrder(_position, map->fResolutionOfIsometric);
}

int IsometricSortingOrderUtility::IsometricSortingOrder(const engine::Transform* _transform) {
  if (_transform == nullptr) return 0;
  IsoMap* map = IsoMap::Map();
  if (map == nullptr || !map->bUseIsometricSorting) return 0;
  return IsometricSortingOrder(_transform->position(), map->fResolutionOfIsometric);
}

}  // namespace Velmora::Isometric
