/*
 * Has the same fields as SpareTargetCountNode but is a separate class, so saving tells the two
 * apart by class.
 */
#pragma once

#include <cstdint>

#include "host/level/Comparer.h"
#include "host/level/NodeBase.h"

namespace Level::PropSelect {

class SpareTargetInMapNode : public NodeBase {
  ENGINE_OBJECT(Level::PropSelect::SpareTargetInMapNode, NodeBase)

 public:
  SpareTargetInMapNode() : NodeBase(NodeType::SpareTargetInMap) {}

  std::int32_t count = 0;
  Comparer compare = Comparer::Less;
};

}  // namespace Level::PropSelect
