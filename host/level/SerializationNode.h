#pragma once

#include <cstdint>

#include "engine/core/Ref.h"
#include "engine/reflect/SerializationNotices.h"
#include "host/level/Comparer.h"
#include "host/level/NodeBase.h"
#include "host/level/NodeType.h"

namespace Level::PropSelect {

// One stored condition: the polymorphic `node` in memory, kept flat in the
// stored form (`type`, `isPos`, `compare`, `intVal` = the node's dis or
// count). A record; the engine's notices convert between the two forms.
class SerializationNode : public engine::Object, public engine::SerializationNotices {
  ENGINE_OBJECT(Level::PropSelect::SerializationNode, engine::Object)

 public:
  SerializationNode() = default;
  // Sets `type`, then SetNode().
  explicit SerializationNode(NodeType nodeType);
  ~SerializationNode() override;

  // Creates the node class of `type` with defaults when `node` is missing;
  // a type outside 2..6 makes a CollectDisNode.
  void SetNode();

  // Flat fields from `node`; nothing to copy while there is no node.
  void OnBeforeSerialize() override;
  // A fresh node of the node's class from the flat fields.
  void OnAfterDeserialize() override;

  engine::Ref<NodeBase> node;  // never stored
  NodeType type = NodeType{0};
  bool isPos = true;
  Comparer compare = Comparer::Less;
  std::int32_t intVal = 0;

 protected:
  void OnDeath() override;
};

}  // namespace Level::PropSelect
