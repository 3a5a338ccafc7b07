#pragma once

#include <cstdint>

#include "engine/math/Vector3.h"
#include "host/movement/InGameDirection.h"

namespace Velmora::Isometric {

// One-cell steps on the ground plane for the eight screen directions
// (screen axes are grid diagonals, the in-between directions grid axes),
// up for Jump_Move, zero for everything else.
class InGameDirectionToVector {
 public:
  static engine::Vector3 ToVector3(Velmora::Util::InGameDirection _dir);
  // The direction's numeric value, unchanged.
  static std::int32_t ToInt(Velmora::Util::InGameDirection _dir) { return static_cast<std::int32_t>(_dir); }
};

}  // namespace Velmora::Isometric
