/*
 * Wraps direction numbers by eights and lists the neighbours of a direction by adding offsets to
 * it.
 */
#include "host/scene_utils/InGameDirectionUtil.h"

namespace Velmora::Util {

InGameDirection InGameDirectionUtil::To8WayDir(int iDir) {
  const int remainder = iDir % 8;  // C++ keeps the dividend's sign
  return static_cast<InGameDirection>(remainder == 0 ? 8 : remainder);
}

std::vector<InGameDirection> InGameDirectionUtil::Get(InGameDirection dir, bool self, bool sides,
                                                      bool rights, bool sides_of_opposite,
                                                      bool opposite) {
  const int d = static_cast<int>(dir);
  std::vector<InGameDirection> out;
  out.reserve(7);
  auto add = [&](int offset) { out.push_back(To8WayDir(d + offset)); };
  if (self) add(0);
  // Offset 7 stands for one step back, since To8WayDir would leave a negative sum negative. For
  // dir 7 this adds 8, then 14 wrapped to 6.
  if (sides) add(1), add(7);
  if (rights) add(2), add(6);
  if (sides_of_opposite) add(3), add(5);
  if (opposite) add(4);
  return out;
}

}  // namespace Velmora::Util
