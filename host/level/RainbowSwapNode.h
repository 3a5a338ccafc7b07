#pragma once

#include "host/level/NodeBase.h"

namespace Level::PropSelect {

// Known to the stored form; not visible to scripts.
class RainbowSwapNode : public NodeBase {
  ENGINE_OBJECT(Level::PropSelect::RainbowSwapNode, NodeBase)

 public:
  RainbowSwapNode() : NodeBase(NodeType::RainbowSwap) {}
};

}  // namespace Level::PropSelect
