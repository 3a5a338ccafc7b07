/*
 * Runs Lua scripts against the rule types found under Level.PropSelect. Most checks are asserts
 * inside the scripts; where the host has to see a change, C++ expectations follow the script. The
 * tests cover building rules from nothing, reading and editing a tree that the host loaded, and
 * the errors a script gets for bad arguments.
 */
#include <gtest/gtest.h>

#include "engine/reflect/DocumentLoader.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/reflect/Value.h"
#include "host/level/PropSelectScriptableObject.h"
#include "host/level/SpareSameRC.h"
#include "tests/host/HostFixture.h"

namespace Corvane::test {
namespace {

class PropSelectLua : public LuaHostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    // A fatal failure inside a called function only leaves that function. The macro notices it and
    // ends SetUp too, so no test runs without a booted host.
    ASSERT_NO_FATAL_FAILURE(BootLuaHost());
  }
};

// Takes a node both ways: sn is edited as a typed node and flattened, while flat gets plain
// values, type 1 and intVal 9, and becomes a CollectDis node with dis 9. Type 6 has no name for
// scripts, so its node can only be used through the base members type and isPos. Lua tables
// assigned to nodeList and m_options turn into host lists.
TEST_F(PropSelectLua, ScriptsBuildOptionsAndConvertNodes) {
  EXPECT_TRUE(Lua(R"(
    local P = Level.PropSelect
    assert(P.OptionLeaf.HAMMER:ToInt() == 7 and P.OptionLeaf.CROSS_FIREWORK:ToInt() == 10)
    assert(P.Comparer.Gequal:ToInt() == 3 and P.NodeType.SpareTargetInMap:ToInt() == 5)
    assert(P.NodeType.RainbowSwap == nil, "RainbowSwap is not for scripts")

    local o = P.Option.New()
    assert(o.desc == "new item" and #o.nodeList == 0 and o.leaf == P.OptionLeaf.None)

    local sn = P.SerializationNode.New(P.NodeType.SpareTargetCount)
    assert(sn.type == P.NodeType.SpareTargetCount)
    assert(sn.node.count == 0 and sn.node.compare == P.Comparer.Less and sn.node.isPos == true)
    sn.node.count = 6
    sn.node.compare = P.Comparer.Greater
    sn.node.isPos = false
    sn:OnBeforeSerialize()
    assert(sn.intVal == 6 and sn.compare == P.Comparer.Greater and sn.isPos == false)

    local flat = P.SerializationNode.New()
    flat.type = 1; flat.intVal = 9; flat.compare = P.Comparer.Lequal
    flat:OnAfterDeserialize()
    assert(flat.node.dis == 9 and flat.node.compare == P.Comparer.Lequal and flat.node.type == P.NodeType.CollectDis)

    local rainbow = P.SerializationNode.New(6)
    assert(rainbow.node.type:ToInt() == 6 and rainbow.node.isPos == true, "seen as a NodeBase")

    o.leaf = P.OptionLeaf.WINDMILL
    o.nodeList = {sn, flat}
    local rules = P.PropSelectScriptableObject.New()
    rules.m_options = {o}
    assert(#rules.m_options == 1 and rules.m_options[1].nodeList[2].node.dis == 9)
    assert(rules.m_options[1].leaf == P.OptionLeaf.WINDMILL)

    local n = P.CollectDisNode.New(); assert(n.type == P.NodeType.CollectDis and n.dis == 0)
    assert(P.CollectGridCanSwapNode.New().type == P.NodeType.CollectGridCanSwap)
    assert(P.SpareSameRC.New().count == 0)
    assert(P.SpareTargetInMapNode.New().type == P.NodeType.SpareTargetInMap)
  )"));
}

TEST_F(PropSelectLua, ScriptsReadALoadedRuleTree) {
  std::string error;
  // No resolver is passed, as the document names no other asset.
  engine::Ref<engine::DataAsset> asset = engine::DocumentLoader(engine::TypeRegistry::Global(), nullptr)
                                             .LoadDataAsset("props", R"({"type": "PropSelectScriptableObject", "fields": {
        "m_options": [{"fields": {"leaf": 7, "eleID": 21, "nodeList": [{"fields": {"type": 3, "intVal": 2, "isPos": false}}]}},
                      {"fields": {"leaf": 8}}]}})",
                                                            &error);
  ASSERT_NE(asset, nullptr) << error;
  // Hands the script a plain pointer; asset holds the reference that keeps the tree alive while
  // the script runs.
  Global("rules", engine::Value(asset.get()));
  EXPECT_TRUE(Lua(R"(
    local P = Level.PropSelect
    local first = rules.m_options[1]
    assert(#rules.m_options == 2 and first.leaf == P.OptionLeaf.HAMMER and first.eleID == 21)
    local node = first.nodeList[1].node
    assert(node.type == P.NodeType.SpareSameRC and node.count == 2 and node.isPos == false)
    node.count = 5
  )"));
  auto* props = asset->As<Level::PropSelect::PropSelectScriptableObject>();
  // Lua counts from 1, so the script's m_options[1].nodeList[1] is element 0 of both lists here.
  // The count was loaded as 2 and the script set it to 5.
  EXPECT_EQ(props->m_options[0]->nodeList[0]->node->As<Level::PropSelect::SpareSameRC>()->count, 5)
      << "scripts change the host's node, not a copy";
}

TEST_F(PropSelectLua, BadArgumentsAreScriptErrors) {
  // The first pcall can take the constructor and its argument directly. An assignment is a
  // statement in Lua, so the second one needs a function around it.
  EXPECT_TRUE(Lua(R"(
    local P = Level.PropSelect
    local ok, err = pcall(P.SerializationNode.New, "four")
    assert(not ok and err == "invalid arguments to ctor method: Level.PropSelect.SerializationNode.New", err)
    ok, err = pcall(function() P.Option.New().level = 2^40 end)
    assert(not ok, "a level beyond 32 bits is refused")
  )"));
}

}  // namespace
}  // namespace Corvane::test
