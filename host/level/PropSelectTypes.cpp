/*
 * Describes the prop rule types to the engine's type registry, so that scripts and asset loaders
 * can reach them by name. Enums go in first, then the node classes, then the wrapper, the option
 * and the data asset that hold them. Fields marked as serialized form the stored shape; the node
 * classes carry no such mark because their values are stored through SerializationNode's flat
 * fields. The ensure function does this once for the global registry and then seals it.
 */
#include "host/level/PropSelectTypes.h"

#include "engine/reflect/EngineTypes.h"
#include "engine/reflect/TypeRegistry.h"
#include "host/level/CollectDisNode.h"
#include "host/level/CollectGridCanSwapNode.h"
#include "host/level/PropSelectScriptableObject.h"
#include "host/level/SpareSameRC.h"
#include "host/level/SpareTargetCountNode.h"
#include "host/level/SpareTargetInMapNode.h"

namespace Level::PropSelect {
namespace {

constexpr const char* kModule = "Level.PropSelect";
const engine::ClassOptions kRecord{.isRecord = true};
// Marks a field as part of the stored form; fields registered without it are reachable by name
// only.
engine::MemberOptions Stored() { return {.serialized = true}; }

void RegisterEnums(engine::TypeRegistry& r) {
  // The values jump from 0 to 7. Stored rules hold the number and not the name, so renumbering an
  // entry would change the meaning of existing data.
  r.Enum<OptionLeaf>(kModule, "OptionLeaf",
                     {{"None", 0}, {"HAMMER", 7}, {"Gloves", 8}, {"WINDMILL", 9}, {"CROSS_FIREWORK", 10}});
  r.Enum<Comparer>(kModule, "Comparer", {{"Less", 0}, {"Lequal", 1}, {"Equal", 2}, {"Gequal", 3}, {"Greater", 4}});
  r.Enum<NodeType>(kModule, "NodeType",
                   {{"CollectDis", 1}, {"CollectGridCanSwap", 2}, {"SpareSameRC", 3}, {"SpareTargetCount", 4},
                    {"SpareTargetInMap", 5}});
}

void RegisterNodes(engine::TypeRegistry& r) {
  // Registered without a constructor: a NodeBase is reached through a derived node or a wrapper's
  // `node`, not created by itself.
  r.Class<NodeBase>(kModule, "NodeBase", kRecord)
      .Field<&NodeBase::type>("type")
      .Field<&NodeBase::isPos>("isPos");
  r.Class<CollectDisNode>(kModule, "CollectDisNode", kRecord)
      .Constructor<>()
      .Field<&CollectDisNode::dis>("dis")
      .Field<&CollectDisNode::compare>("compare");
  r.Class<CollectGridCanSwapNode>(kModule, "CollectGridCanSwapNode", kRecord).Constructor<>();
  // Has a count but no comparer, unlike the two target nodes below.
  r.Class<SpareSameRC>(kModule, "SpareSameRC", kRecord).Constructor<>().Field<&SpareSameRC::count>("count");
  r.Class<SpareTargetCountNode>(kModule, "SpareTargetCountNode", kRecord)
      .Constructor<>()
      .Field<&SpareTargetCountNode::count>("count")
      .Field<&SpareTargetCountNode::compare>("compare");
  r.Class<SpareTargetInMapNode>(kModule, "SpareTargetInMapNode", kRecord)
      .Constructor<>()
      .Field<&SpareTargetInMapNode::count>("count")
      .Field<&SpareTargetInMapNode::compare>("compare");
}

}  // namespace

void RegisterPropSelectTypes(engine::TypeRegistry& r) {
  RegisterEnums(r);
  RegisterNodes(r);
  // The two constructors differ in effect: the plain one leaves `node` empty, while the one taking
  // a NodeType creates the matching node at once.
  r.Class<SerializationNode>(kModule, "SerializationNode", kRecord)
      .Constructor<>()
      .Constructor<NodeType>()
      .Method<&SerializationNode::SetNode>("SetNode")
      .Method<&SerializationNode::OnAfterDeserialize>("OnAfterDeserialize")
      .Method<&SerializationNode::OnBeforeSerialize>("OnBeforeSerialize")
      .Field<&SerializationNode::node>("node", {.doc = "The condition in memory; never stored"})
      .Field<&SerializationNode::type>("type", Stored())
      .Field<&SerializationNode::isPos>("isPos", Stored())
      .Field<&SerializationNode::compare>("compare", Stored())
      .Field<&SerializationNode::intVal>("intVal", {.doc = "The node's dis or count", .serialized = true});
  r.Class<Option>(kModule, "Option", kRecord)
      .Constructor<>()
      .Field<&Option::leaf>("leaf", Stored())
      .Field<&Option::desc>("desc", Stored())
      .Field<&Option::level>("level", Stored())
      .Field<&Option::move>("move", Stored())
      .Field<&Option::eleID>("eleID", Stored())
      .Field<&Option::nodeList>("nodeList", Stored());
  // Registered without the record option, unlike the classes above, since it is an asset in its
  // own right.
  r.Class<PropSelectScriptableObject>(kModule, "PropSelectScriptableObject")
      .Constructor<>()
      .Field<&PropSelectScriptableObject::m_options>("m_options", Stored());
}

void EnsurePropSelectTypesRegistered() {
  // A function-local static is initialised once even when several threads arrive together, so the
  // types are not registered twice. The engine's own types go in ahead of this module's.
  static const bool once = [] {
    engine::EnsureEngineTypesRegistered();
    RegisterPropSelectTypes(engine::TypeRegistry::Global());
    return true;
  }();
  (void)once;
  // Stands outside the static, so it runs on every call; registrations must be finished before
  // this point.
  engine::TypeRegistry::Global().Seal();
}

}  // namespace Level::PropSelect
