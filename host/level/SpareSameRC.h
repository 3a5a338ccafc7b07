/*
 * A condition node with a single count and no comparer, so saving it leaves the flat comparer
 * untouched.
 */
#pragma once

#include <cstdint>

#include "host/level/NodeBase.h"

namespace Level::PropSelect {

class SpareSameRC : public NodeBase {
  ENGINE_OBJECT(Level::PropSelect::SpareSameRC, NodeBase)

 public:
  SpareSameRC() : NodeBase(NodeType::SpareSameRC) {}

  std::int32_t count = 0;
};

}  // namespace Level::PropSelect
