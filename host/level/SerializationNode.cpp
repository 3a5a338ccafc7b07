/*
 * Moves one condition between its polymorphic node and the flat fields that are stored. Before
 * saving, the node's values are copied out; after loading, a new node is built from the flat
 * fields and takes the old one's place. The node wins over the flat `type` whenever one exists, so
 * `type` decides the class only while `node` is empty.
 */
#include "host/level/SerializationNode.h"

#include "host/level/CollectDisNode.h"
#include "host/level/CollectGridCanSwapNode.h"
#include "host/level/RainbowSwapNode.h"
#include "host/level/SpareSameRC.h"
#include "host/level/SpareTargetCountNode.h"
#include "host/level/SpareTargetInMapNode.h"

namespace Level::PropSelect {
namespace {

engine::Ref<NodeBase> DefaultNode(NodeType type) {
  switch (type) {
    case NodeType::CollectGridCanSwap: return engine::MakeRef<CollectGridCanSwapNode>();
    case NodeType::SpareSameRC: return engine::MakeRef<SpareSameRC>();
    case NodeType::SpareTargetCount: return engine::MakeRef<SpareTargetCountNode>();
    case NodeType::SpareTargetInMap: return engine::MakeRef<SpareTargetInMapNode>();
    case NodeType::RainbowSwap: return engine::MakeRef<RainbowSwapNode>();
    default: return engine::MakeRef<CollectDisNode>();
  }
}

// Serves the node classes that have both `count` and `compare`; another type argument would not
// compile.
template <class Node>
engine::Ref<NodeBase> CountNode(std::int32_t count, Comparer compare) {
  engine::Ref<Node> node = engine::MakeRef<Node>();
  node->count = count;
  node->compare = compare;
  return node;
}

}  // namespace

SerializationNode::SerializationNode(NodeType nodeType) : type(nodeType) { SetNode(); }

SerializationNode::~SerializationNode() = default;

// An existing node is left alone even if `type` has changed since; clear `node` first to get
// another class.
void SerializationNode::SetNode() {
  if (!node) node = DefaultNode(type);
}

// Without a node the flat fields keep their last values, and those are what gets written.
void SerializationNode::OnBeforeSerialize() {
  if (!node) return;
  isPos = node->isPos;
  type = node->type;
  // By class rather than by `type`: a script may have changed the node's
  // type, and a value is only copied from a node that has it.
  if (const auto* d = node->As<CollectDisNode>()) {
    intVal = d->dis;
    compare = d->compare;
  } else if (const auto* c = node->As<SpareTargetCountNode>()) {
    intVal = c->count;
    compare = c->compare;
  } else if (const auto* m = node->As<SpareTargetInMapNode>()) {
    intVal = m->count;
    compare = m->compare;
  } else if (const auto* s = node->As<SpareSameRC>()) {
    // This class has no comparer, so the flat `compare` keeps whatever it held before.
    intVal = s->count;
  }
}

// Replaces the node object, so a reference taken earlier still points to the old one and does not
// see the loaded values.
void SerializationNode::OnAfterDeserialize() {
  SetNode();
  engine::Ref<NodeBase> rebuilt;
  // Switches on the node's type, not the flat one. A present node of type 3 is rebuilt as a
  // SpareSameRC even if the flat `type` says 4.
  switch (node->type) {
    case NodeType::CollectDis: {
      engine::Ref<CollectDisNode> d = engine::MakeRef<CollectDisNode>();
      d->dis = intVal;
      d->compare = compare;
      rebuilt = d;
      break;
    }
    case NodeType::SpareSameRC: {
      engine::Ref<SpareSameRC> s = engine::MakeRef<SpareSameRC>();
      s->count = intVal;
      rebuilt = s;
      break;
    }
    case NodeType::SpareTargetCount: rebuilt = CountNode<SpareTargetCountNode>(intVal, compare); break;
    case NodeType::SpareTargetInMap: rebuilt = CountNode<SpareTargetInMapNode>(intVal, compare); break;
    case NodeType::CollectGridCanSwap: rebuilt = engine::MakeRef<CollectGridCanSwapNode>(); break;
    case NodeType::RainbowSwap: rebuilt = engine::MakeRef<RainbowSwapNode>(); break;
  }
  // A type without a case leaves `rebuilt` empty; the current node then stays and receives only
  // `isPos`.
  if (rebuilt) node = rebuilt;
  node->isPos = isPos;
}

void SerializationNode::OnDeath() { node = nullptr; }

}  // namespace Level::PropSelect
