#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tools/corvane/AppPackage.h"
#include "tools/corvane/DeviceProfile.h"

namespace corvane {
namespace {
namespace fs = std::filesystem;

class PackageFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("corvane-pkg-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(root_ / "Scenes");
  }
  void TearDown() override { fs::remove_all(root_); }

  void Write(const std::string& relative, const std::string& text) {
    std::ofstream(root_ / relative) << text;
  }
  std::string Open(AppPackage& package) {
    std::string error;
    return package.Open(root_.string(), error) ? "" : error;
  }

  fs::path root_;
};

TEST_F(PackageFolder, ReadsIdentityAndScenesInBuildOrder) {
  Write("Scenes/update.json", "{}");
  Write("Scenes/ugui.json", "{}");
  Write("package.json", R"({"productName": "P", "identifier": "com.x", "version": "2.1",
                            "scenes": ["update", "ugui"], "layers": {"8": "Tile"}})");
  AppPackage package;
  ASSERT_EQ(Open(package), "");
  EXPECT_EQ(package.productName(), "P");
  EXPECT_EQ(package.version(), "2.1");
  EXPECT_EQ(package.scenes(), (std::vector<std::string>{"update", "ugui"}));
  ASSERT_EQ(package.layers().size(), 1u);
  EXPECT_EQ(package.layers()[0].first, 8);
  EXPECT_EQ(package.streamingAssetsPath(), package.root() + "/StreamingAssets");
}

TEST_F(PackageFolder, RejectsBadManifestsNamingTheKey) {
  Write("Scenes/update.json", "{}");
  const struct {
    const char* manifest;
    const char* error;
  } cases[] = {
      {"not json", "package.json: not valid JSON"},
      {R"({"identifier": "x", "scenes": ["update"]})", "package.json: productName: missing"},
      {R"({"productName": 3, "identifier": "x", "scenes": ["update"]})",
       "package.json: productName: expected a string, got number"},
      {R"({"productName": "p", "identifier": "x", "scenes": ["update"], "scene": 1})",
       "package.json: scene: unknown key"},
      {R"({"productName": "p", "identifier": "x", "scenes": []})",
       "package.json: scenes: expected at least one scene name"},
      {R"({"productName": "p", "identifier": "x", "scenes": ["missing"]})",
       "package.json: scenes: no Scenes/missing.json in the package"},
      {R"({"productName": "p", "identifier": "x", "scenes": ["../update"]})",
       "package.json: scenes: \"../update\" is not a plain scene name"},
      {R"({"productName": "p", "identifier": "x", "scenes": ["update"], "layers": {"3": "Low"}})",
       "package.json: layers.3: expected an index from 8 to 31"},
  };
  for (const auto& c : cases) {
    Write("package.json", c.manifest);
    AppPackage package;
    EXPECT_EQ(Open(package), c.error) << c.manifest;
  }
}

TEST_F(PackageFolder, MissingManifestOrFolderIsAnError) {
  AppPackage package;
  EXPECT_NE(Open(package).find("package.json is missing"), std::string::npos);
  std::string error;
  EXPECT_FALSE(package.Open((root_ / "nowhere").string(), error));
  EXPECT_NE(error.find("not a folder"), std::string::npos);
}

TEST_F(PackageFolder, DeviceProfileReadsAndRejects) {
  Write("device.json", R"({"platform": "android", "screenWidth": 1080, "screenHeight": 1920,
                           "language": "ChineseSimplified", "native": {"isSupport64": false}})");
  DeviceProfile profile;
  std::string error;
  ASSERT_TRUE(profile.Load((root_ / "device.json").string(), error)) << error;
  EXPECT_TRUE(profile.hasPlatform());
  EXPECT_EQ(profile.platform(), engine::RuntimePlatform::Android);
  EXPECT_EQ(profile.screenHeight(), 1920);
  EXPECT_EQ(profile.native()["isSupport64"], false);

  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {R"({"platform": "symbian"})", "platform: expected \"android\", \"ios\" or \"desktop\""},
      {R"({"language": "Klingon"})", "language: unknown language \"Klingon\""},
      {R"({"native": []})", "native: expected an object, got array"},
      {R"({"screenWidth": -1})", "must not be negative"},
      {R"({"dpii": 3})", "dpii: unknown key"},
  };
  for (const auto& c : cases) {
    Write("bad.json", c.text);
    DeviceProfile bad;
    error.clear();
    EXPECT_FALSE(bad.Load((root_ / "bad.json").string(), error)) << c.text;
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace corvane
