/*
 * Checks how selection rules move between their stored form and the typed nodes. A stored node is
 * four flat values, type, intVal, compare and isPos; after loading they are turned into one node
 * object, and before saving that node is flattened again. Whole trees arrive by two routes, the
 * flat JSON of PropJsonFormat and data asset documents, and both have to end in the same nodes.
 * Stored and ReadNode let the tests state either form as plain numbers.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/reflect/DocumentLoader.h"
#include "engine/reflect/Instantiate.h"
#include "engine/reflect/TypeRegistry.h"
#include "host/level/CollectDisNode.h"
#include "host/level/CollectGridCanSwapNode.h"
#include "host/level/PropJsonFormat.h"
#include "host/level/PropSelectScriptableObject.h"
#include "host/level/PropSelectTypes.h"
#include "host/level/RainbowSwapNode.h"
#include "host/level/SpareSameRC.h"
#include "host/level/SpareTargetCountNode.h"
#include "host/level/SpareTargetInMapNode.h"

namespace Level::PropSelect {
namespace {

using engine::Ref;

class PropSelectRules : public ::testing::Test {
 protected:
  // Runs before each test in the same process, so the registration has to bear being called
  // repeatedly.
  void SetUp() override { EnsurePropSelectTypesRegistered(); }
  void TearDown() override { engine::Runtime::Shutdown(); }
};

// Builds a node as a loader would fill it, before conversion. The numbers are cast unchecked on
// purpose, so that values no enum name covers, such as type 99 or compare 7, can be tried as well.
Ref<SerializationNode> Stored(int type, int intVal, int compare, bool isPos) {
  Ref<SerializationNode> n = engine::MakeRef<SerializationNode>();
  n->type = static_cast<NodeType>(type);
  n->intVal = intVal;
  n->compare = static_cast<Comparer>(compare);
  n->isPos = isPos;
  return n;
}

// What a node holds, flattened for comparison: class, type, value, compare, isPos.
struct Read {
  std::string cls;
  int type;
  int value;
  int compare;
  bool isPos;
  // Compares all five members, so an expectation has to state the ones a class lacks too; ReadNode
  // gives those as 0.
  bool operator==(const Read&) const = default;
};

// gtest prints values through this operator, so a mismatch shows the numbers instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const Read& r) {
  return os << r.cls << " type " << r.type << " value " << r.value << " compare " << r.compare << " isPos " << r.isPos;
}

// Tries each class that carries values and copies what it finds. value and compare start at 0 and
// stay so for classes without them: SpareSameRC sets only value, and the two swap nodes set
// neither. A 0 can therefore mean either a stored zero or no such member.
Read ReadNode(const NodeBase& node) {
  Read r{std::string(engine::TypeIds::NameOf(node.GetTypeId())), static_cast<int>(node.type), 0, 0, node.isPos};
  if (const auto* d = node.As<CollectDisNode>()) r.value = d->dis, r.compare = static_cast<int>(d->compare);
  if (const auto* s = node.As<SpareSameRC>()) r.value = s->count;
  if (const auto* c = node.As<SpareTargetCountNode>()) r.value = c->count, r.compare = static_cast<int>(c->compare);
  if (const auto* m = node.As<SpareTargetInMapNode>()) r.value = m->count, r.compare = static_cast<int>(m->compare);
  return r;
}

TEST_F(PropSelectRules, StoredNodesReadBackAsTheirClass) {
  struct Case {
    int type, intVal, compare;
    bool isPos;
    Read expected;
  };
  // Columns are stored type, intVal, compare and isPos, then the expected node. Types 0, 99 and -1
  // match no class of their own and become a CollectDisNode, whose type reads 1 and not the stored
  // number.
  const Case cases[] = {
      {4, 3, 2, false, {"Level::PropSelect::SpareTargetCountNode", 4, 3, 2, false}},
      {2, 9, 4, true, {"Level::PropSelect::CollectGridCanSwapNode", 2, 0, 0, true}},  // ignores intVal and compare
      {0, 5, 1, true, {"Level::PropSelect::CollectDisNode", 1, 5, 1, true}},
      {1, -7, 3, false, {"Level::PropSelect::CollectDisNode", 1, -7, 3, false}},
      {3, 6, 4, true, {"Level::PropSelect::SpareSameRC", 3, 6, 0, true}},  // keeps no comparer
      {5, 2, 0, false, {"Level::PropSelect::SpareTargetInMapNode", 5, 2, 0, false}},
      {6, 8, 2, false, {"Level::PropSelect::RainbowSwapNode", 6, 0, 0, false}},
      {99, 4, 2, true, {"Level::PropSelect::CollectDisNode", 1, 4, 2, true}},
      {-1, 4, 7, true, {"Level::PropSelect::CollectDisNode", 1, 4, 7, true}},  // a comparer outside the names stays
  };
  for (const Case& c : cases) {
    Ref<SerializationNode> n = Stored(c.type, c.intVal, c.compare, c.isPos);
    n->OnAfterDeserialize();
    // Has to be fatal, because the next line dereferences the node.
    ASSERT_NE(n->node, nullptr) << "type " << c.type;
    EXPECT_EQ(ReadNode(*n->node), c.expected) << "type " << c.type;
  }
}

TEST_F(PropSelectRules, ConstructorMakesTheDefaultNodeOfItsType) {
  for (const auto& [type, cls] : std::vector<std::pair<int, std::string>>{
           {1, "CollectDisNode"}, {2, "CollectGridCanSwapNode"}, {3, "SpareSameRC"}, {4, "SpareTargetCountNode"},
           {5, "SpareTargetInMapNode"}, {6, "RainbowSwapNode"}, {0, "CollectDisNode"}}) {
    SerializationNode n(static_cast<NodeType>(type));
    // The holder keeps the type it was given. For 0 that differs from its node, a CollectDisNode.
    EXPECT_EQ(static_cast<int>(n.type), type);
    ASSERT_NE(n.node, nullptr);
    EXPECT_EQ(ReadNode(*n.node).cls, "Level::PropSelect::" + cls);
    EXPECT_TRUE(n.node->isPos) << "new nodes are positive";
  }
}

// SetNode only fills an empty holder. Changing type afterwards does not swap the node, so here the
// holder says SpareTargetCount while the SpareSameRC node stays.
TEST_F(PropSelectRules, SetNodeKeepsANodeThatExists) {
  SerializationNode n(NodeType::SpareSameRC);
  NodeBase* first = n.node.get();
  n.type = NodeType::SpareTargetCount;
  n.SetNode();
  EXPECT_EQ(n.node.get(), first);
}

// When a node exists it is the source: its values overwrite the flat ones, not the other way
// round.
TEST_F(PropSelectRules, BeforeSerialisationFlattensTheNode) {
  SerializationNode n(NodeType::SpareTargetInMap);
  auto* m = n.node->As<SpareTargetInMapNode>();
  m->count = 12;
  m->compare = Comparer::Gequal;
  m->isPos = false;
  n.OnBeforeSerialize();
  EXPECT_EQ(n.intVal, 12);
  EXPECT_EQ(n.compare, Comparer::Gequal);
  EXPECT_FALSE(n.isPos);

  // A node without values leaves the flat ones alone.
  SerializationNode swap(NodeType::CollectGridCanSwap);
  // Set to something other than the defaults, so that a flattening step which reset them would be
  // seen.
  swap.intVal = 5;
  swap.compare = Comparer::Greater;
  swap.OnBeforeSerialize();
  EXPECT_EQ(swap.intVal, 5);
  EXPECT_EQ(swap.compare, Comparer::Greater);

  SerializationNode empty;  // nothing to copy from: nothing changes, nothing breaks
  empty.intVal = 3;
  empty.OnBeforeSerialize();
  EXPECT_EQ(empty.intVal, 3);
  EXPECT_EQ(empty.node, nullptr);
}

// Reading a file relies on these defaults too: an option without a desc comes back as "new item".
TEST_F(PropSelectRules, NewOptionIsANewItemWithoutNodes) {
  Option o;
  EXPECT_EQ(o.desc, "new item");
  EXPECT_TRUE(o.nodeList.empty());
  EXPECT_EQ(o.leaf, OptionLeaf::None);
  EXPECT_EQ(o.level, 0);
}

TEST_F(PropSelectRules, FlatFormRoundTrips) {
  PropJsonObj rules;
  Ref<Option> hammer = engine::MakeRef<Option>();
  hammer->leaf = OptionLeaf::HAMMER;
  // Text outside ASCII has to survive writing and reading unchanged.
  hammer->desc = "锤子 early";
  hammer->level = 12;
  hammer->move = -3;
  // The largest 32-bit value, to show that the upper limit itself is accepted.
  hammer->eleID = 2147483647;
  hammer->nodeList.push_back(engine::MakeRef<SerializationNode>(NodeType::SpareTargetCount));
  auto* count = hammer->nodeList[0]->node->As<SpareTargetCountNode>();
  count->count = 3;
  count->compare = Comparer::Equal;
  count->isPos = false;
  hammer->nodeList.push_back(engine::MakeRef<SerializationNode>(NodeType::CollectGridCanSwap));
  rules.m_options.push_back(hammer);
  rules.m_options.push_back(engine::MakeRef<Option>());

  // The test set count, compare and isPos only on the typed node, never on the flat members.
  // Finding 3, 2 and false in the text proves that Write flattens the node first.
  const std::string text = PropJsonFormat::Write(rules.m_options);
  EXPECT_NE(text.find(R"({"type":4,"isPos":false,"compare":2,"intVal":3})"), std::string::npos) << text;
  // The closing quote is part of the search, so the legitimate key "nodeList" does not match.
  EXPECT_EQ(text.find("node\""), std::string::npos) << "the in-memory node is never stored";

  PropJsonObj back;
  std::string error;
  ASSERT_TRUE(PropJsonFormat::Read(text, "rules.json", back, error)) << error;
  ASSERT_EQ(back.m_options.size(), 2u);
  const Option& h = *back.m_options[0];
  EXPECT_EQ(h.leaf, OptionLeaf::HAMMER);
  EXPECT_EQ(h.desc, "锤子 early");
  EXPECT_EQ(h.level, 12);
  EXPECT_EQ(h.move, -3);
  EXPECT_EQ(h.eleID, 2147483647);
  ASSERT_EQ(h.nodeList.size(), 2u);
  EXPECT_EQ(ReadNode(*h.nodeList[0]->node), (Read{"Level::PropSelect::SpareTargetCountNode", 4, 3, 2, false}));
  EXPECT_EQ(ReadNode(*h.nodeList[1]->node), (Read{"Level::PropSelect::CollectGridCanSwapNode", 2, 0, 0, true}));
  EXPECT_EQ(back.m_options[1]->desc, "new item");
  // Writing what was read gives the identical text, so saving an unchanged file alters nothing.
  EXPECT_EQ(PropJsonFormat::Write(back.m_options), text);
}

// A node given only as type 5 reads back with count 0, compare 0 and isPos true, the same as a
// newly made one.
TEST_F(PropSelectRules, FlatFormMissingMembersKeepDefaults) {
  PropJsonObj rules;
  std::string error;
  ASSERT_TRUE(PropJsonFormat::Read(R"({"m_options": [{"leaf": 9, "nodeList": [{"type": 5}]}]})", "a.json", rules, error))
      << error;
  ASSERT_EQ(rules.m_options.size(), 1u);
  EXPECT_EQ(rules.m_options[0]->leaf, OptionLeaf::WINDMILL);
  EXPECT_EQ(rules.m_options[0]->desc, "new item");
  EXPECT_EQ(ReadNode(*rules.m_options[0]->nodeList[0]->node),
            (Read{"Level::PropSelect::SpareTargetInMapNode", 5, 0, 0, true}));
  // rules still holds the option from the first read. An empty object has to replace it with an
  // empty list, not leave it or append to it.
  ASSERT_TRUE(PropJsonFormat::Read("{}", "b.json", rules, error)) << error;
  EXPECT_TRUE(rules.m_options.empty());
}

TEST_F(PropSelectRules, FlatFormRefusesBadInputWhole) {
  // Each input is paired with its full message, whose path leads to the exact member. The two
  // range cases sit one step outside the 32-bit limits, 2147483648 and -2147483649, and 300 nested
  // arrays exceed the depth limit of 256.
  const std::pair<std::string, std::string> cases[] = {
      {R"([1])", R"(prop rules "bad.json": $: expected an object, got array)"},
      {R"({"m_options": {}})", R"(prop rules "bad.json": m_options: expected an array, got object)"},
      {R"({"m_options": [null]})", R"(prop rules "bad.json": m_options[0]: expected an object, got null)"},
      {R"({"m_options": [{"level": "3"}]})", R"(prop rules "bad.json": m_options[0].level: expected a 32-bit integer, got string)"},
      {R"({"m_options": [{"move": 2147483648}]})",
       R"(prop rules "bad.json": m_options[0].move: expected a 32-bit integer, got integer 2147483648)"},
      {R"({"m_options": [{"eleID": -2147483649}]})",
       R"(prop rules "bad.json": m_options[0].eleID: expected a 32-bit integer, got integer -2147483649)"},
      {R"({"m_options": [{"leaf": 1.5}]})", R"(prop rules "bad.json": m_options[0].leaf: expected a 32-bit integer, got number 1.5)"},
      {R"({"m_options": [{"desc": 4}]})", R"(prop rules "bad.json": m_options[0].desc: expected a string, got integer 4)"},
      {R"({"m_options": [{"nodeList": [{"isPos": 1}]}]})",
       R"(prop rules "bad.json": m_options[0].nodeList[0].isPos: expected a boolean, got integer 1)"},
      {R"({"m_options": [{"nodeList": [{"intVal": true}]}]})",
       R"(prop rules "bad.json": m_options[0].nodeList[0].intVal: expected a 32-bit integer, got boolean)"},
      {R"({"m_options": [{"nodeList": [{"node": {}}]}]})", R"(prop rules "bad.json": m_options[0].nodeList[0].node: unknown member)"},
      {R"({"m_option": []})", R"(prop rules "bad.json": $.m_option: unknown member)"},
      {std::string(300, '[') + std::string(300, ']'), R"(prop rules "bad.json": JSON nested deeper than 256 levels)"},
  };
  for (const auto& [text, expected] : cases) {
    PropJsonObj rules;
    // Puts one option in beforehand; without it, a failed read that cleared the list could not be
    // told from one that left it alone.
    rules.m_options.push_back(engine::MakeRef<Option>());
    std::string error;
    EXPECT_FALSE(PropJsonFormat::Read(text, "bad.json", rules, error)) << text;
    EXPECT_EQ(error, expected) << text;
    EXPECT_EQ(rules.m_options.size(), 1u) << "nothing replaced: " << text;
  }
  PropJsonObj rules;
  std::string error;
  EXPECT_FALSE(PropJsonFormat::Read(R"({"m_options": [)", "cut.json", rules, error));
  // rfind with position 0 can only match at the start, so this is a prefix test. The byte offset
  // after it is left open.
  EXPECT_EQ(error.rfind(R"(prop rules "cut.json": invalid JSON at byte)", 0), 0u) << error;
}

// A number written as 3.0 has no fraction and counts as the integer 3, for plain members and enums
// alike, while 1.5 is refused above.
TEST_F(PropSelectRules, IntegralFloatsAreIntegers) {
  PropJsonObj rules;
  std::string error;
  ASSERT_TRUE(PropJsonFormat::Read(R"({"m_options": [{"level": 3.0, "nodeList": [{"type": 4.0, "intVal": -2.0}]}]})",
                                   "f.json", rules, error))
      << error;
  EXPECT_EQ(rules.m_options[0]->level, 3);
  EXPECT_EQ(ReadNode(*rules.m_options[0]->nodeList[0]->node).value, -2);
}

TEST_F(PropSelectRules, DataAssetDocumentBuildsNodesAndCopiesKeepThem) {
  std::string error;
  // Enums may be given by name or number in this format, here "Gloves" and "Equal" beside type 4.
  // The loader converts the nodes itself; the test never calls OnAfterDeserialize.
  Ref<engine::DataAsset> asset = engine::DocumentLoader(engine::TypeRegistry::Global(), nullptr)
                                     .LoadDataAsset("props", R"({"type": "PropSelectScriptableObject", "fields": {
        "m_options": [{"fields": {"leaf": "Gloves", "desc": "gloves", "nodeList": [
          {"fields": {"type": 4, "isPos": false, "compare": "Equal", "intVal": 3}},
          {"fields": {"type": 2, "intVal": 8}}]}}]}})",
                                                    &error);
  ASSERT_NE(asset, nullptr) << error;
  auto* props = asset->As<PropSelectScriptableObject>();
  ASSERT_NE(props, nullptr);
  ASSERT_EQ(props->m_options.size(), 1u);
  const Option& gloves = *props->m_options[0];
  EXPECT_EQ(gloves.leaf, OptionLeaf::Gloves);
  ASSERT_EQ(gloves.nodeList.size(), 2u);
  EXPECT_EQ(ReadNode(*gloves.nodeList[0]->node), (Read{"Level::PropSelect::SpareTargetCountNode", 4, 3, 2, false}));
  EXPECT_EQ(ReadNode(*gloves.nodeList[1]->node), (Read{"Level::PropSelect::CollectGridCanSwapNode", 2, 0, 0, true}));

  // The document stored 3. If the copy were built from that old flat value it would read 3, so the
  // 11 expected below shows that the live node is what gets copied.
  gloves.nodeList[0]->node->As<SpareTargetCountNode>()->count = 11;  // a change in memory only
  Ref<PropSelectScriptableObject> copy = engine::Instantiate(props);
  ASSERT_NE(copy, nullptr);
  const SerializationNode& copied = *copy->m_options[0]->nodeList[0];
  // Both the holder and its node have to be new objects, otherwise editing the copy would change
  // the original.
  EXPECT_NE(&copied, gloves.nodeList[0].get());
  EXPECT_NE(copied.node.get(), gloves.nodeList[0]->node.get());
  EXPECT_EQ(ReadNode(*copied.node), (Read{"Level::PropSelect::SpareTargetCountNode", 4, 11, 2, false}));
}

// 4294967296 is 2 to the power 32, which would become 0 if cut to 32 bits. The load has to fail
// instead of wrapping.
TEST_F(PropSelectRules, DataAssetDocumentRefusesValuesOutside32Bits) {
  std::string error;
  EXPECT_EQ(engine::DocumentLoader(engine::TypeRegistry::Global(), nullptr)
                .LoadDataAsset("props", R"({"type": "PropSelectScriptableObject", "fields": {
        "m_options": [{"fields": {"nodeList": [{"fields": {"intVal": 4294967296}}]}}]}})",
                               &error),
            nullptr);
  // Paths in this format include the "fields" steps of the document, unlike the shorter paths of
  // the flat form.
  EXPECT_NE(error.find("m_options[0].fields.nodeList[0].fields.intVal"), std::string::npos) << error;
}

}  // namespace
}  // namespace Level::PropSelect
