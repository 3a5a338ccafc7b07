#pragma once

#include <cstdint>

namespace Level::PropSelect {

// The prop a rule offers.
enum class OptionLeaf : std::int32_t { None = 0, HAMMER = 7, Gloves = 8, WINDMILL = 9, CROSS_FIREWORK = 10 };

}  // namespace Level::PropSelect
