#pragma once

#include <vector>

#include "host/movement/InGameDirection.h"

namespace Velmora::Util {

// Arithmetic on the eight screen directions (1 Right .. 8 RT, clockwise).
class InGameDirectionUtil {
 public:
  // iDir modulo 8 (the remainder keeps iDir's sign), a remainder of 0 giving 8:
  // 16 -> 8, 9 -> 1, -3 -> -3.
  static InGameDirection To8WayDir(int iDir);
  static InGameDirection To8WayDir(InGameDirection dir) { return To8WayDir(static_cast<int>(dir)); }

  // The directions around `dir`, in this order: itself; its sides (dir+1,
  // dir+7); its rights (dir+2, dir+6); the sides of its opposite (dir+3,
  // dir+5); its opposite (dir+4). Each flag adds its group.
  static std::vector<InGameDirection> Get(InGameDirection dir, bool self, bool sides, bool rights,
                                          bool sides_of_opposite, bool opposite);
  static std::vector<InGameDirection> Get(int dir, bool self, bool sides, bool rights,
                                          bool sides_of_opposite, bool opposite) {
    return Get(static_cast<InGameDirection>(dir), self, sides, rights, sides_of_opposite, opposite);
  }
};

}  // namespace Velmora::Util
