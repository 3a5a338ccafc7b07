#pragma once

#include "engine/core/Object.h"
#include "host/level/NodeType.h"

namespace Level::PropSelect {

// A board condition in memory. Each class sets `type` to its own value;
// `isPos` is a flag the scripts read when they evaluate the condition.
class NodeBase : public engine::Object {
  ENGINE_OBJECT(Level::PropSelect::NodeBase, engine::Object)

 public:
  ~NodeBase() override = default;

  NodeType type;
  bool isPos = true;

 protected:
  explicit NodeBase(NodeType ownType) : type(ownType) {}
};

}  // namespace Level::PropSelect
