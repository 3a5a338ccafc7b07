/*
 * A condition node with a count and a comparer; its constructor sets the type that rebuilding
 * after a load switches on.
 */
#pragma once

#include <cstdint>

#include "host/level/Comparer.h"
#include "host/level/NodeBase.h"

namespace Level::PropSelect {

class SpareTargetCountNode : public NodeBase {
  ENGINE_OBJECT(Level::PropSelect::SpareTargetCountNode, NodeBase)

 public:
  SpareTargetCountNode() : NodeBase(NodeType::SpareTargetCount) {}

  std::int32_t count = 0;
  Comparer compare = Comparer::Less;
};

}  // namespace Level::PropSelect
