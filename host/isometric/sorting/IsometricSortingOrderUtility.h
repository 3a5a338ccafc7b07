#pragma once

#include "engine/math/Vector3.h"

namespace engine {
class Transform;
}

namespace Velmora::Isometric {

// The one formula that turns a world point into a sorting order.
class IsometricSortingOrderUtility {
 public:
  // 0 in normal mode (no map, or isometric sorting off); otherwise
  // round((x*r.x + y*r.y) - z*r.z) in single precision, halves to even,
  // with r the map's fResolutionOfIsometric.
  static int IsometricSortingOrder(const engine::Vector3& _position);
  // The same for the transform's world position (0 without a transform).
  static int IsometricSortingOrder(const engine::Transform* _transform);
  // The formula itself, for callers that already hold the weights.
  static int IsometricSortingOrder(const engine::Vector3& _position, const engine::Vector3& r);
};

}  // namespace Velmora::Isometric
