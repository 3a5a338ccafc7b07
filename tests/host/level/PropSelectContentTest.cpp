/*
 * Packs two rule documents into a content bundle and loads them back by address through the
 * content system. SetUp registers the rule types, writes the project, builds it and then
 * initialises, in that order, because each step needs the result of the one before. One test
 * follows a good document down to its typed node, the other checks that a malformed one fails with
 * a usable message. Each test releases the handle it opened.
 */
#include <gtest/gtest.h>

#include "engine/content/ContentSystem.h"
#include "host/level/PropSelectScriptableObject.h"
#include "host/level/PropSelectTypes.h"
#include "host/level/SpareTargetCountNode.h"
#include "tests/engine/content/ContentFixture.h"

namespace Level::PropSelect {
namespace {

using engine::AsyncOperationHandle;
using engine::AsyncOperationStatus;
using engine::ContentSystem;

// The rule tree as the game gets it: an entry of a content bundle, loaded by
// address with a typed load.
class PropSelectContent : public contenttest::ContentFixture {
 protected:
  void SetUp() override {
    ContentFixture::SetUp();
    EnsurePropSelectTypesRegistered();
    const auto project = root_ / "project";
    contenttest::WriteText(project / "level/props.json", R"({"type": "PropSelectScriptableObject", "fields": {
      "m_options": [{"fields": {"leaf": "CROSS_FIREWORK", "level": 40,
                                "nodeList": [{"fields": {"type": 4, "isPos": false, "compare": 2, "intVal": 3}}]}}]}})");
    // The level is text where a number belongs. The build below still succeeds with this file in
    // it, so the mistake only shows when the asset is loaded.
    contenttest::WriteText(project / "level/broken.json", R"({"type": "PropSelectScriptableObject", "fields": {
      "m_options": [{"fields": {"level": "forty"}}]}})");
    // An address is a free label: the first entry's differs from its file path and the second is a
    // single word. Loads use the address, not the path.
    contenttest::WriteText(project / "content.json", R"({"name": "levels", "localLoadPath": "{ContentOut}/local",
      "groups": [{"name": "level", "location": "local", "assets": [
        {"path": "level/props.json", "address": "Assets/AssetPackage/level/props.asset", "type": "PropSelectScriptableObject"},
        {"path": "level/broken.json", "address": "broken", "type": "PropSelectScriptableObject"}]}]})");
    ASSERT_FALSE(BuildProject(project / "content.json").empty());
    ASSERT_TRUE(Initialise());
  }
};

TEST_F(PropSelectContent, TypedLoadByAddressBuildsTheNodes) {
  AsyncOperationHandle handle =
      ContentSystem::instance().LoadAssetAsync<PropSelectScriptableObject>("Assets/AssetPackage/level/props.asset");
  ASSERT_TRUE(handle.WaitForCompletion());
  ASSERT_EQ(handle.Status(), AsyncOperationStatus::Succeeded) << handle.OperationException();
  engine::Ref<PropSelectScriptableObject> props = handle.ResultAs<PropSelectScriptableObject>();
  ASSERT_NE(props, nullptr);
  ASSERT_EQ(props->m_options.size(), 1u);
  EXPECT_EQ(props->m_options[0]->leaf, OptionLeaf::CROSS_FIREWORK);
  EXPECT_EQ(props->m_options[0]->level, 40);
  ASSERT_EQ(props->m_options[0]->nodeList.size(), 1u);
  // The node is held as its base type and As answers null for another class, so this also proves
  // that type 4 became a SpareTargetCountNode, with intVal 3 as its count.
  const auto* count = props->m_options[0]->nodeList[0]->node->As<SpareTargetCountNode>();
  ASSERT_NE(count, nullptr);
  EXPECT_EQ(count->count, 3);
  EXPECT_EQ(count->compare, Comparer::Equal);
  EXPECT_FALSE(count->isPos);
  // Drops the test's own reference before the handle is released; count points into the same tree
  // and is not used after this.
  props = nullptr;
  handle.Release();
}

TEST_F(PropSelectContent, MalformedRulesFailTheLoadNamingTheField) {
  AsyncOperationHandle handle = ContentSystem::instance().LoadAssetAsync<PropSelectScriptableObject>("broken");
  // The result is not checked here, since the status below tells how the load ended.
  handle.WaitForCompletion();
  EXPECT_EQ(handle.Status(), AsyncOperationStatus::Failed);
  const std::string error = handle.OperationException();
  EXPECT_NE(error.find("broken"), std::string::npos) << error;
  EXPECT_NE(error.find("m_options[0].fields.level"), std::string::npos) << error;
  handle.Release();
}

}  // namespace
}  // namespace Level::PropSelect
