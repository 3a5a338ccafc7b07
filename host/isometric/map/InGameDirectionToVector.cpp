/*
 * Looks up a fixed grid step for a direction; the result depends on the argument alone.
 */
#include "host/isometric/map/InGameDirectionToVector.h"

namespace Velmora::Isometric {

using Velmora::Util::InGameDirection;

// Each diagonal is the sum of its two neighbours: Right (1, 0, 1) is RD (1, 0, 0) plus RT (0, 0,
// 1).
engine::Vector3 InGameDirectionToVector::ToVector3(InGameDirection _dir) {
  switch (_dir) {
    case InGameDirection::Right: return {1.0f, 0.0f, 1.0f};
    case InGameDirection::RD: return {1.0f, 0.0f, 0.0f};
    case InGameDirection::Down: return {1.0f, 0.0f, -1.0f};
    case InGameDirection::LD: return {0.0f, 0.0f, -1.0f};
    case InGameDirection::Left: return {-1.0f, 0.0f, -1.0f};
    case InGameDirection::LT: return {-1.0f, 0.0f, 0.0f};
    case InGameDirection::Top: return {-1.0f, 0.0f, 1.0f};
    case InGameDirection::RT: return {0.0f, 0.0f, 1.0f};
    case InGameDirection::Jump_Move: return {0.0f, 1.0f, 0.0f};
    default: return {0.0f, 0.0f, 0.0f};
  }
}

}  // namespace Velmora::Isometric
