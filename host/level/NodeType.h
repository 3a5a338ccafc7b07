#pragma once

#include <cstdint>

namespace Level::PropSelect {

// Kind of a board condition; each value has its own node class.
enum class NodeType : std::int32_t {
  CollectDis = 1,
  CollectGridCanSwap = 2,
  SpareSameRC = 3,
  SpareTargetCount = 4,
  SpareTargetInMap = 5,
  RainbowSwap = 6,
};

}  // namespace Level::PropSelect
