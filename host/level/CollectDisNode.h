/*
 * Plain data for one condition: a number and how to compare with it, 0 and Less until set.
 */
#pragma once

#include <cstdint>

#include "host/level/Comparer.h"
#include "host/level/NodeBase.h"

namespace Level::PropSelect {

class CollectDisNode : public NodeBase {
  ENGINE_OBJECT(Level::PropSelect::CollectDisNode, NodeBase)

 public:
  CollectDisNode() : NodeBase(NodeType::CollectDis) {}

  std::int32_t dis = 0;
  Comparer compare = Comparer::Less;
};

}  // namespace Level::PropSelect
