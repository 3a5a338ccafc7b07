#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/content/BundleCache.h"
#include "engine/content/ContentSystem.h"
#include "engine/io/File.h"
#include "engine/io/Prefs.h"
#include "host/assets/BundleRecord.h"
#include "tests/host/assets/ManagerFixture.h"

namespace assetstest {
namespace {

using VeViruzirudo::AddressablesManager;
using VeViruzirudo::BundleRecord;

// The demo content (a local group, remote "art" and "extra" groups) with a
// preference store of its own.
class AddressablesManagerCatalogTest : public ManagerFixture {
 protected:
  void SetUp() override {
    ManagerFixture::SetUp();
    previousPrefs_ = engine::Prefs::path();
    ASSERT_TRUE(engine::Prefs::Open(root_ / "prefs/"));
    ASSERT_FALSE(Build(true).empty());
    ASSERT_TRUE(Initialise());
  }
  void TearDown() override {
    engine::Prefs::Close();
    if (!previousPrefs_.empty()) engine::Prefs::Open(previousPrefs_);
    ManagerFixture::TearDown();
  }
  static void Plant(const std::string& bundle, const engine::Hash128& hash) {
    const auto file = engine::ContentSystem::instance().bundleCache().PathFor(bundle, hash);
    ASSERT_TRUE(file.has_value());
    contenttest::WriteText(*file, "bundle");
  }

  fs::path previousPrefs_;
};

TEST_F(AddressablesManagerCatalogTest, LabelsComeInOrderAndNeverTwice) {
  const struct {
    const char* stored;
    std::vector<std::string> expected;
  } cases[] = {
      // Off Android a device takes the small packs.
      {"", {"lua_min", "default", "game_default", "build_default"}},
      {";;art;default;art;;extra", {"lua_min", "default", "game_default", "build_default", "art", "extra"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    engine::Prefs::SetString("groub_lables", c.stored);
    EXPECT_EQ(Manager().GetAddressableLable(), c.expected);
  }
  engine::Prefs::DeleteKey("groub_lables");
}

TEST_F(AddressablesManagerCatalogTest, EveryLocationOfTheCatalogIsListedOnce) {
  engine::Debug::Capture capture;
  const std::vector<engine::ResourceLocationPtr> all = Manager().GetAllResourceLocations();
  EXPECT_TRUE(capture.Contains("GetAllResourceLocations use ========="));
  std::set<const engine::ResourceLocation*> distinct;
  std::set<std::string> keys;
  for (const auto& location : all) {
    distinct.insert(location.get());
    keys.insert(location->PrimaryKey());
  }
  EXPECT_EQ(distinct.size(), all.size());
  for (const char* address : {"greeting", "hero", "bullet", "red", "level", "extra"})
    EXPECT_EQ(keys.count(address), 1u) << address;
}

TEST_F(AddressablesManagerCatalogTest, PruningKeepsCurrentVersionsAndDropsBundlesNoCatalogNames) {
  const AddressablesManager::BundleMap current = Manager().CollectBundleNames(Manager().GetAllResourceLocations());
  ASSERT_GE(current.size(), 3u) << "one bundle per group";
  EXPECT_EQ(Manager().CollectBundleNames(std::vector<std::string>{"hero"}).size(), 1u);
  const engine::Hash128 old = engine::Hash128::Parse("0123456789abcdef0123456789abcdef");
  for (const auto& [name, hash] : current) {
    Plant(name, engine::Hash128::Parse(hash));
    Plant(name, old);
  }
  Plant("gone_bundle", old);
  BundleRecord::Write({{"gone_bundle", old.ToString()}, {current.begin()->first, "stale"}});

  engine::Debug::Capture capture;
  Manager().CleanAddressableCache();
  engine::BundleCache& cache = engine::ContentSystem::instance().bundleCache();
  for (const auto& [name, hash] : current)
    EXPECT_EQ(cache.GetCachedVersions(name), std::vector<engine::Hash128>{engine::Hash128::Parse(hash)}) << name;
  EXPECT_TRUE(cache.GetCachedVersions("gone_bundle").empty());
  EXPECT_TRUE(capture.Contains("ClearAllCachedVersions===old==gone_bundleTrue"));
  EXPECT_FALSE(capture.Contains("ClearAllCachedVersions===old==" + current.begin()->first));
  EXPECT_EQ(BundleRecord::Read(), current);
  EXPECT_EQ(engine::File::ReadAllText(BundleRecord::Path()).find('\n'), std::string::npos) << "no indentation";
}

TEST_F(AddressablesManagerCatalogTest, AStoredCatalogHashThatIsNoFileNameIsNotUsed) {
  const struct {
    const char* stored;
    const char* expected;
  } cases[] = {{"0a1b2c", "0a1b2c"}, {"../../elsewhere", ""}, {"a/b", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    engine::Prefs::SetString("addressableHash", c.stored);
    EXPECT_EQ(Manager().catalogHash, c.expected);
    engine::Object::DestroyImmediate(Manager().gameObject());
  }
  engine::Prefs::DeleteKey("addressableHash");
}

TEST_F(AddressablesManagerCatalogTest, ARecordedNameThatWouldLeaveTheCacheDeletesNothing) {
  const fs::path outside = engine::ContentSystem::instance().bundleCache().root().parent_path() / "keep";
  contenttest::WriteText(outside / "data", "keep me");
  BundleRecord::Write({{"../keep", "x"}});
  Manager().CleanAddressableCache();
  EXPECT_TRUE(fs::exists(outside / "data"));
  fs::remove_all(outside);
}

TEST_F(AddressablesManagerCatalogTest, AnAbsentEmptyOrBrokenRecordReadsAsEmpty) {
  EXPECT_TRUE(BundleRecord::Read().empty());
  for (const char* text : {"", "[1, 2]", "{\"a\": ", "{\"a\": 5, \"b\": \"h\"}"}) {
    SCOPED_TRACE(text);
    contenttest::WriteText(BundleRecord::Path(), text);
    const BundleRecord::Entries entries = BundleRecord::Read();
    EXPECT_EQ(entries.size(), std::string(text).find("\"b\"") != std::string::npos ? 1u : 0u);
  }
  Manager().CleanAddressableCache();
  EXPECT_FALSE(BundleRecord::Read().empty()) << "replaced whole by the current set";
}

}  // namespace
}  // namespace assetstest
