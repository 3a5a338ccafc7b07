#pragma once

#include <cstdint>

namespace Velmora::Util {

// Screen directions and movement commands. Screen-axis directions (Right,
// Down, Left, Top) are grid diagonals; the in-between ones are grid axes.
// Several names share a value; a negative value is the turn-only form of
// the positive direction.
enum class InGameDirection : std::int32_t {
  BaseField = 0,
  No_Move = 0,
  Right = 1,
  Right_Move = 1,
  RD = 2,
  RD_Move = 2,
  DR_Move = 2,
  Down = 3,
  Down_Move = 3,
  LD = 4,
  LD_Move = 4,
  DL_Move = 4,
  OppositeDir = 4,  // the distance between opposite directions
  Left = 5,
  Left_Move = 5,
  LT = 6,
  LT_Move = 6,
  TL_Move = 6,
  Top = 7,
  Top_Move = 7,
  RT = 8,
  RT_Move = 8,
  TR_Move = 8,
  Right_Rotate = -1,
  RD_Rotate = -2,
  Down_Rotate = -3,
  LD_Rotate = -4,
  Left_Rotate = -5,
  LT_Rotate = -6,
  Top_Rotate = -7,
  RT_Rotate = -8,
  Dash = 9,
  OutField = 100,
  Jump_Move = 101,
  ParentField = 102,
  None = 1000,
};

}  // namespace Velmora::Util
