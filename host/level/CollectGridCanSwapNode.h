/*
 * Adds no fields to NodeBase; the type its constructor sets is what distinguishes it.
 */
#pragma once

#include "host/level/NodeBase.h"

namespace Level::PropSelect {

class CollectGridCanSwapNode : public NodeBase {
  ENGINE_OBJECT(Level::PropSelect::CollectGridCanSwapNode, NodeBase)

 public:
  CollectGridCanSwapNode() : NodeBase(NodeType::CollectGridCanSwap) {}
};

}  // namespace Level::PropSelect
