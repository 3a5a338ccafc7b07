/*
 * Checks how the manager reads its shipped setting files and turns them into answers about the
 * build, the server and where bundles and catalogs are found. Tables of cases write the files,
 * create a manager and compare its answers. Since a manager belongs to the files it was created
 * with, loops over different files destroy it after each case. A second fixture emulates an
 * Android device to check the answers that come from the native bridge.
 */
#include <gtest/gtest.h>

#include "engine/content/ContentSystem.h"
#include "engine/content/ResourceLocation.h"
#include "engine/core/Application.h"
#include "engine/io/Path.h"
#include "engine/native/DesktopNativeServices.h"
#include "engine/native/DesktopNativeSettings.h"
#include "host/boot/KaBuild.h"
#include "tests/host/assets/ManagerFixture.h"

namespace assetstest {
namespace {

using engine::ResourceLocation;

using AddressablesManagerSettingsTest = ManagerFixture;

// The assetbundle fields are counted from the end: "rel" last, the version before it and
// "notUpdate" before that. With A, B, notUpdate, 1.2, rel this gives version 1.2, while the two
// lines A, B are too few and leave the version empty. In serverindex the first line is the index
// and a second line of 1 turns the release log on.
TEST_F(AddressablesManagerSettingsTest, SettingFilesAnswerTheBuildQuestions) {
  const struct {
    const char* name;
    std::optional<std::string> assetbundle;
    std::optional<std::string> serverindex;
    bool notUpdate, rel;
    const char* version;
    int serverIndex;
    bool relLog;
  } cases[] = {
      {"five lines", "A\r\nB\r\nnotUpdate\r\n1.2\r\nrel", "3\r\n1", true, true, "1.2", 3, true},
      {"two lines", "A\r\nB", "x\r\n1", false, false, "", 0, true},
      {"LF only", "A\nB\nnotUpdate\n1.2\nrel\n", "2\n0", true, true, "1.2", 2, false},
      {"one line", "rel", "7", false, false, "", 7, false},
      {"empty pieces dropped", "A\r\n\r\nnotUpdate\r\n1.3\r\nrelease\r\n", "12x", true, false, "1.3", 0, false},
      {"serverindex missing", "A\r\nupdate\r\n2.0\r\nrel", std::nullopt, false, true, "2.0", 0, false},
      {"both missing", std::nullopt, std::nullopt, false, false, "", 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The folder is emptied so that a case without a file really finds none, and not the one
    // written by the case before.
    fs::remove_all(resources_);
    fs::create_directories(resources_);
    WriteSetting("assetbundle", c.assetbundle);
    WriteSetting("serverindex", c.serverindex);
    VeViruzirudo::AddressablesManager& manager = Manager();
    EXPECT_EQ(manager.IsNotUpdate(), c.notUpdate);
    EXPECT_EQ(manager.IsRel(), c.rel);
    EXPECT_EQ(manager.GetAddressableGroupVersion(), c.version);
    EXPECT_EQ(manager.IsRelLog(), c.relLog);
    engine::Debug::Capture capture;
    EXPECT_EQ(manager.GetServerIndex(), c.serverIndex);
    EXPECT_TRUE(capture.Contains("GetServerIndex=" + std::to_string(c.serverIndex)));
    // Makes the next Manager() call build a new manager, which then meets the new files.
    engine::Object::DestroyImmediate(manager.gameObject());
  }
}

TEST_F(AddressablesManagerSettingsTest, LfSplittingOnlyTakesOverWhenCrLfGivesOneLine) {
  using VeViruzirudo::AddressablesManager;
  // Splitting at CR LF already gives three pieces, so the lone LF stays inside the middle one.
  EXPECT_EQ(AddressablesManager::SplitLines("A\r\nB\nC\r\nrel"), (std::vector<std::string>{"A", "B\nC", "rel"}));
  // CR LF yields the single piece "A\nB", so the whole text is split again at LF. That leaves the
  // CR attached to the last piece.
  EXPECT_EQ(AddressablesManager::SplitLines("A\nB\r\n"), (std::vector<std::string>{"A", "B\r"}));
  // Dropping the empty piece leaves just "\n", again a single one. The LF split then gives "\r"
  // and two empty pieces, which are dropped.
  EXPECT_EQ(AddressablesManager::SplitLines("\r\n\n"), (std::vector<std::string>{"\r"}));
  // No piece at all is not one piece: the LF split does not take over, or the result would be two
  // "\r" entries.
  EXPECT_TRUE(AddressablesManager::SplitLines("\r\n\r\n").empty());
}

// Builds a location whose key, bundle name and id all derive from one string, so an untouched
// location still reads "remote/" plus its key.
ResourceLocation BundleLocation(const std::string& key) {
  engine::BundleRequestOptions options;
  options.BundleName = key;
  return ResourceLocation("remote/" + key, key, "Bundle", {}, options);
}

// The last two lines are the version and the release mark, and the lines before them name the
// shipped bundles. For A, B, notUpdate, 1.2, rel the names are A, B and also "notUpdate", whereas
// 1.2 and rel are not redirected. The file with only A and B has nothing left before its last two
// lines, so A stays remote.
TEST_F(AddressablesManagerSettingsTest, ShippedBundlesAreRedirectedIntoTheStreamingAssetsFolder) {
  const std::string bundles = engine::Path::Combine(engine::Application::streamingAssetsPath(), "bundles");
  const struct {
    const char* assetbundle;
    const char* key;
    bool redirected;
  } cases[] = {
      {"A\r\nB\r\nnotUpdate\r\n1.2\r\nrel", "A", true},
      {"A\r\nB\r\nnotUpdate\r\n1.2\r\nrel", "B", true},
      {"A\r\nB\r\nnotUpdate\r\n1.2\r\nrel", "notUpdate", true},
      {"A\r\nB\r\nnotUpdate\r\n1.2\r\nrel", "1.2", false},
      {"A\r\nB\r\nnotUpdate\r\n1.2\r\nrel", "rel", false},
      {"A\r\nB\r\nnotUpdate\r\n1.2\r\nrel", "C", false},
      {"A\r\nB", "A", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.assetbundle) + " / " + c.key);
    WriteSetting("assetbundle", std::string(c.assetbundle));
    VeViruzirudo::AddressablesManager& manager = Manager();
    const ResourceLocation location = BundleLocation(c.key);
    const std::string expected = c.redirected ? engine::Path::Combine(bundles, c.key) : "remote/" + std::string(c.key);
    EXPECT_EQ(manager.TransformInternalId(location), expected);
    // Asks the content system as well, which must use the manager's transform without any further
    // set-up call.
    EXPECT_EQ(engine::ContentSystem::instance().TransformInternalId(location), expected) << "installed on creation";
    engine::Object::DestroyImmediate(manager.gameObject());
  }
}

TEST_F(AddressablesManagerSettingsTest, CatalogLocationsFollowTheCatalogHash) {
  const ResourceLocation settings("local/settings.json", "RuntimeData", "Settings");
  const ResourceLocation catalog("local/catalog.bundle", "AddressablesMainContentCatalog", "Catalog");
  // Has the same type as the catalog but another key, which shows that the key decides what is
  // redirected.
  const ResourceLocation other("local/other.json", "Other", "Catalog");
  const std::string folder = Corvane::KaBuild::getCatalogPath();

  WriteSetting("assetbundle", std::string("A\r\nupdate\r\n1.0\r\nrel"));
  VeViruzirudo::AddressablesManager& manager = Manager();
  ASSERT_TRUE(manager.HasCatalogHash()) << "nothing stored reads as the empty hash";
  engine::Debug::Capture capture;
  // With an empty hash the name is built all the same, as "settings_" plus nothing plus ".json".
  EXPECT_EQ(manager.TransformInternalId(settings), folder + "settings_.json");
  EXPECT_TRUE(capture.Contains("RuntimeData = " + folder + "settings_.json"));
  EXPECT_EQ(manager.TransformInternalId(other), "local/other.json");

  manager.SetCatLogHash("abc");
  manager.SetCatLogHash("");
  EXPECT_EQ(manager.catalogHash, "abc") << "an empty hash is ignored";
  // The hash alone names the catalog bundle, while the settings file puts it after "settings_".
  EXPECT_EQ(manager.TransformInternalId(catalog), folder + "abc.bundle");
  EXPECT_EQ(manager.TransformInternalId(settings), folder + "settings_abc.json");

  // The hash names a file in the catalog folder: one that would leave it is refused.
  for (const char* hash : {"../../outside", "a/b", ".."}) {
    // A refused hash must leave the earlier one in place, so the locations checked above keep
    // working.
    manager.SetCatLogHash(hash);
    EXPECT_EQ(manager.catalogHash, "abc") << hash;
  }
  EXPECT_TRUE(capture.Contains("catalog hash refused, not a file name: ../../outside", engine::LogType::Error));
}

// With "notUpdate" third from the end there is no catalog hash, and the settings location keeps
// its local id.
TEST_F(AddressablesManagerSettingsTest, ABuildThatNeverUpdatesLeavesCatalogLocationsAlone) {
  WriteSetting("assetbundle", std::string("A\r\nnotUpdate\r\n1.0\r\nrel"));
  VeViruzirudo::AddressablesManager& manager = Manager();
  EXPECT_FALSE(manager.HasCatalogHash());
  EXPECT_EQ(manager.TransformInternalId(ResourceLocation("local/settings.json", "RuntimeData", "Settings")),
            "local/settings.json");
}

// "A" is a shipped bundle in this file and would be redirected while the manager lives. Getting
// the remote id back shows that the content system no longer calls into the destroyed manager.
TEST_F(AddressablesManagerSettingsTest, DestroyingTheManagerUninstallsItsTransform) {
  WriteSetting("assetbundle", std::string("A\r\nB\r\nnotUpdate\r\n1.2\r\nrel"));
  engine::Object::DestroyImmediate(Manager().gameObject());
  EXPECT_EQ(engine::ContentSystem::instance().TransformInternalId(BundleLocation("A")), "remote/A");
}

// The emulated Android device answers through the real desktop native side.
class AddressablesManagerDeviceTest : public ManagerFixture {
 protected:
  // The platform and the native services are set for the whole process, so they are undone here
  // even when an assertion ends a test early.
  void TearDown() override {
    engine::DesktopNativeServices::Uninstall();
    engine::Application::ClearEmulatedPlatform();
    ManagerFixture::TearDown();
  }
  void Android(engine::DesktopNativeSettings settings) {
    engine::Application::SetEmulatedPlatform(engine::RuntimePlatform::Android);
    engine::DesktopNativeServices::Install(settings);
  }
};

// IsGetArm64 is false until IsArm64 has been asked once, so the order of these checks matters.
TEST_F(AddressablesManagerDeviceTest, OffAndroidTheDeviceIs64BitWithoutAnExtraLabel) {
  EXPECT_FALSE(Manager().IsGetArm64());
  EXPECT_TRUE(Manager().IsArm64());
  EXPECT_TRUE(Manager().IsGetArm64());
  EXPECT_EQ(Manager().IsAvg(), "");
}

// The text "null" and the empty string both count as no label, yet they log differently: "null" is
// a real string and prints False, the empty one prints True. A missing value has its own shorter
// message.
TEST_F(AddressablesManagerDeviceTest, OnAndroidTheNativeBridgeAnswers) {
  const struct {
    bool supports64;
    std::optional<std::string> avgbook;
    const char* arm64Log;
    const char* avg;
    const char* avgLog;
  } cases[] = {
      {false, "book1", "IsArm64--------------false", "book1", "avgbook--------------book1 is null = False"},
      {true, "null", "IsArm64--------------true", "", "avgbook--------------null is null = False"},
      {true, "", "IsArm64--------------true", "", "avgbook-------------- is null = True"},
      {true, std::nullopt, "IsArm64--------------true", "", "avgbook-------------- is null"},
  };
  // The manager is not destroyed between cases, so it has to ask the bridge again each time and
  // not keep the first answer.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.avgLog);
    engine::DesktopNativeSettings settings;
    settings.isSupport64 = c.supports64;
    settings.xmlData["avgbook"] = c.avgbook;
    Android(settings);
    engine::Debug::Capture capture;
    EXPECT_EQ(Manager().IsArm64(), c.supports64);
    EXPECT_TRUE(capture.Contains(c.arm64Log));
    EXPECT_EQ(Manager().IsAvg(), c.avg);
    EXPECT_TRUE(capture.Contains(c.avgLog));
    engine::DesktopNativeServices::Uninstall();
  }
}

// The device's answer picks the Lua packs: the small ones (label "lua_min")
// on 64-bit code, the full pack (label "lua_android32") on 32-bit code.
TEST_F(AddressablesManagerDeviceTest, TheDeviceChoosesTheLuaPackLabel) {
  for (const bool supports64 : {true, false}) {
    SCOPED_TRACE(supports64);
    engine::DesktopNativeSettings settings;
    settings.isSupport64 = supports64;
    Android(settings);
    EXPECT_EQ(Manager().IsMinLuaData(), supports64);
    // Only the first label is compared, because the Lua pack has to lead the list.
    EXPECT_EQ(Manager().GetAddressableLable().front(), supports64 ? "lua_min" : "lua_android32");
    engine::DesktopNativeServices::Uninstall();
  }
}

}  // namespace
}  // namespace assetstest
