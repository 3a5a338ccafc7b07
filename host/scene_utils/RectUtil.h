#pragma once

#include <optional>
#include <span>
#include <vector>

#include "engine/math/Rect.h"

namespace Velmora::Util {

// Rectangle splitting (x, y, width, height; y grows upwards).
class RectUtil {
 public:
  // Cuts the strip of height sub_y off the bottom of rt: answers the strip
  // (rt's position and width) and moves rt's minimum y to the strip's top.
  static engine::Rect Sub_Vertical(engine::Rect& rt, float sub_y);
  // Likewise along x: a strip of width sub_x off rt's left side.
  static engine::Rect Sub_Horizontal(engine::Rect& rt, float sub_x);
  // rt shrunk by a/2 on the left and on the right, b/2 at the bottom and at the top.
  static engine::Rect ReSize(const engine::Rect& rt, float a, float b);
  // Rows from the bottom, each rt.height * yList[i] high; in each row cells
  // from the left, each rt.width * xList[j] wide; row by row. An empty list
  // counts as one entry of 1, an empty entry (nullopt) as 1.
  static std::vector<engine::Rect> Division(const engine::Rect& rt,
                                            std::span<const std::optional<float>> xList,
                                            std::span<const std::optional<float>> yList);
  // An even grid of cols x rows (counts below 2 taken as 1), row by row from the bottom.
  static std::vector<engine::Rect> Division(const engine::Rect& rt, int cols, int rows);
};

}  // namespace Velmora::Util
