#pragma once

#include <cstdint>

namespace Level::PropSelect {

// How a condition compares the board's value with its own.
enum class Comparer : std::int32_t { Less = 0, Lequal = 1, Equal = 2, Gequal = 3, Greater = 4 };

}  // namespace Level::PropSelect
