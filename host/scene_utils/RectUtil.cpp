/*
 * Cuts rectangles into strips and grids with plain float arithmetic. The two Sub_ functions also
 * move an edge of the caller's rectangle, so repeated calls peel one strip after another off what
 * is left, while ReSize and both Division overloads leave their input alone and return new
 * rectangles.
 */
#include "host/scene_utils/RectUtil.h"

namespace Velmora::Util {
namespace {

constexpr std::optional<float> kWhole[] = {1.0f};

// The result only views kWhole or the caller's list, so that list must outlive it.
std::span<const std::optional<float>> OrWhole(std::span<const std::optional<float>> list) {
  return list.empty() ? std::span<const std::optional<float>>(kWhole) : list;
}

}  // namespace

engine::Rect RectUtil::Sub_Vertical(engine::Rect& rt, float sub_y) {
  const engine::Rect strip(rt.x, rt.y, rt.width, sub_y);
  rt.setYMin(strip.yMax());
  return strip;
}

engine::Rect RectUtil::Sub_Horizontal(engine::Rect& rt, float sub_x) {
  const engine::Rect strip(rt.x, rt.y, sub_x, rt.height);
  rt.setXMin(strip.xMax());
  return strip;
}

engine::Rect RectUtil::ReSize(const engine::Rect& rt, float a, float b) {
  return engine::Rect(rt.x + a * 0.5f, rt.y + b * 0.5f, rt.width - a, rt.height - b);
}

std::vector<engine::Rect> RectUtil::Division(const engine::Rect& rt,
                                             std::span<const std::optional<float>> xList,
                                             std::span<const std::optional<float>> yList) {
  const auto columns = OrWhole(xList);
  const auto rows = OrWhole(yList);
  std::vector<engine::Rect> cells;
  cells.reserve(columns.size() * rows.size());
  // Fractions are of rt's full size, and an empty entry is a whole width, not the remainder: with
  // rt.width 200, {0.25, 0.75} gives 50 and 150.
  float y = rt.yMin();
  for (const std::optional<float>& row : rows) {
    const float height = rt.height * row.value_or(1.0f);
    float x = rt.xMin();
    for (const std::optional<float>& column : columns) {
      const float width = rt.width * column.value_or(1.0f);
      cells.emplace_back(x, y, width, height);
      x += width;
    }
    y += height;
  }
  return cells;
}

std::vector<engine::Rect> RectUtil::Division(const engine::Rect& rt, int cols, int rows) {
  cols = cols < 2 ? 1 : cols;
  rows = rows < 2 ? 1 : rows;
  const float width = rt.width / static_cast<float>(cols);
  const float height = rt.height / static_cast<float>(rows);
  std::vector<engine::Rect> cells;
  cells.reserve(static_cast<std::size_t>(cols) * static_cast<std::size_t>(rows));
  // Origins come from the index, not from a running sum, so rounding doesn't build up across
  // cells.
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c)
      cells.emplace_back(rt.xMin() + width * static_cast<float>(c),
                         rt.yMin() + height * static_cast<float>(r), width, height);
  return cells;
}

}  // namespace Velmora::Util
