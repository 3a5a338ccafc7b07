/*
 * Pins down how ShaderMapSO turns its list of pairs into a lookup map, from C++, from a loaded
 * JSON document and from Lua. Refresh is the central step: it fills m_dict from m_keyValueArr,
 * logs each entry and makes the map the static instance. A repeated key causes the list to be
 * rewritten without the repeats, with an empty "default" added if there is none. Since the
 * instance is static, both fixtures clear it in TearDown.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/reflect/DocumentLoader.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/reflect/Value.h"
#include "host/fx/FxTypes.h"
#include "host/fx/ShaderMapSO.h"
#include "tests/host/HostFixture.h"

namespace Corvane::test {
namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Fills only the list; the caller runs Refresh to build the lookup map.
engine::Ref<ShaderMapSO> MapOf(const Pairs& pairs) {
  engine::Ref<ShaderMapSO> map = engine::MakeRef<ShaderMapSO>();
  for (const auto& [key, shader] : pairs) map->m_keyValueArr.push_back(engine::MakeRef<KeyValueShader>(key, shader));
  return map;
}

// Copies the pairs into plain strings so that they compare by value; the list itself holds
// references to objects.
Pairs ListOf(const ShaderMapSO& map) {
  Pairs out;
  for (const auto& pair : map.m_keyValueArr) out.emplace_back(pair->key, pair->shader);
  return out;
}

class ShaderMap : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureFxTypesRegistered();
    engine::Debug::SetConsoleOutput(false);
  }
  void TearDown() override {
    ShaderMapSO::setInstance(nullptr);
    engine::Debug::SetConsoleOutput(true);
  }
};

TEST_F(ShaderMap, RefreshBuildsTheMapFirstPairWinning) {
  struct Case {
    const char* what;
    Pairs given;
    Pairs map;   // expected m_dict, in insertion order
    Pairs list;  // expected m_keyValueArr afterwards
  };
  // In the first case "a" keeps S1, S2 is dropped, and the repeat appends "default", so map and
  // list both end with two entries.
  const Case cases[] = {
      {"a repeat adds an empty default and rewrites the list",
       {{"a", "S1"}, {"a", "S2"}}, {{"a", "S1"}, {"default", ""}}, {{"a", "S1"}, {"default", ""}}},
      {"no repeat keeps the list", {{"b", "Sprites/Default"}, {"a", "S1"}},
       {{"b", "Sprites/Default"}, {"a", "S1"}}, {{"b", "Sprites/Default"}, {"a", "S1"}}},
      {"a default already there is kept", {{"default", "D"}, {"x", "X1"}, {"x", "X2"}},
       {{"default", "D"}, {"x", "X1"}}, {{"default", "D"}, {"x", "X1"}}},
      {"a repeated default adds nothing", {{"default", "D1"}, {"default", "D2"}}, {{"default", "D1"}},
       {{"default", "D1"}}},
      {"empty", {}, {}, {}},
  };
  for (const Case& c : cases) {
    engine::Ref<ShaderMapSO> map = MapOf(c.given);
    // Opened right before Refresh, so the captured lines are its own.
    engine::Debug::Capture capture;
    map->Refresh();
    Pairs got;
    // Looks up the expected keys one by one, and the size check below rules out extra ones. The
    // order of entries is checked through the log lines.
    for (const auto& [key, shader] : c.map) got.emplace_back(key, map->getShader(key));
    EXPECT_EQ(got, c.map) << c.what;
    EXPECT_EQ(map->m_dict.size(), c.map.size()) << c.what;
    EXPECT_EQ(ListOf(*map), c.list) << c.what;
    std::vector<std::string> logged;
    for (const auto& line : capture.lines()) logged.push_back(line.message);
    std::vector<std::string> expected;
    // Must match to the letter: for "a" and "S1" the line is "ShaderMap:refresh key avalue S1",
    // with no space after the key.
    for (const auto& [key, shader] : c.map) expected.push_back("ShaderMap:refresh key " + key + "value " + shader);
    EXPECT_EQ(logged, expected) << c.what;
    EXPECT_EQ(ShaderMapSO::instance(), map.get()) << c.what;
  }
}

TEST_F(ShaderMap, UnknownNameIsAnError) {
  engine::Ref<ShaderMapSO> map = MapOf({{"a", "S1"}});
  map->Refresh();
  EXPECT_THROW(map->getShader("b"), std::out_of_range);
}

TEST_F(ShaderMap, LoadedDocumentRefreshesAndBecomesTheInstance) {
  std::string error;
  // Refresh is not called here: loading the document has to run it, as the instance, the winning
  // first pair and the added "default" show.
  engine::Ref<engine::DataAsset> asset = engine::DocumentLoader(engine::TypeRegistry::Global(), nullptr)
                                             .LoadDataAsset("ShaderMapSO", R"({"type": "ShaderMapSO", "fields": {
        "m_keyValueArr": [{"fields": {"key": "grey", "shader": "Custom/Grey"}},
                          {"fields": {"key": "grey", "shader": "Custom/Other"}}]}})",
                                                            &error);
  ASSERT_NE(asset, nullptr) << error;
  EXPECT_EQ(ShaderMapSO::instance(), asset.get());
  EXPECT_EQ(ShaderMapSO::instance()->getShader("grey"), "Custom/Grey");
  EXPECT_EQ(ListOf(*ShaderMapSO::instance()), (Pairs{{"grey", "Custom/Grey"}, {"default", ""}}));
}

class ShaderMapLua : public LuaHostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(BootLuaHost());
  }
  void TearDown() override {
    // The script leaves a map of its own as the instance, so it is cleared before the Lua host
    // goes down.
    ShaderMapSO::setInstance(nullptr);
    LuaHostTest::TearDown();
  }
};

TEST_F(ShaderMapLua, ScriptsAskTheInstanceForShaders) {
  // The repeated "fill" gives this map a "default" entry. An unknown name still raises an error in
  // the script, so lookups do not fall back to that entry.
  engine::Ref<ShaderMapSO> map = MapOf({{"fill", "Custom/ImageFill"}, {"fill", "Custom/Old"}});
  map->Refresh();
  EXPECT_TRUE(Lua(R"(
    local map = ShaderMapSO.instance
    assert(map ~= nil and map:getShader("fill") == "Custom/ImageFill")
    assert(map:getShader("default") == nil, "no shader reads as nil")
    local ok, err = pcall(map.getShader, map, "nothing")
    assert(not ok and err:find("nothing", 1, true), tostring(err))
    local fresh = ShaderMapSO.New()
    assert(ShaderMapSO.instance == map, "a new map is no instance until set")
    ShaderMapSO.instance = fresh
    assert(ShaderMapSO.instance == fresh)
  )"));
}

}  // namespace
}  // namespace Corvane::test
