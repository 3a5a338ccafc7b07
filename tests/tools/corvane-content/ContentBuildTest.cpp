#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/content/ContentBundle.h"
#include "engine/content/ContentCatalog.h"
#include "engine/content/Hash128.h"
#include "engine/io/File.h"
#include "engine/web/StreamHasher.h"
#include "tools/corvane-content/ContentBuilder.h"

namespace {

namespace fs = std::filesystem;

class ContentBuildTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("corvane-content-build-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    Write("project/a.txt", "alpha");
    Write("project/sub/b.bytes", std::string("\0\1\2", 3));
    Write("project/c.png", "not really an image");
  }
  void TearDown() override { fs::remove_all(root_); }
  void Write(const std::string& relative, const std::string& text) {
    fs::create_directories((root_ / relative).parent_path());
    std::ofstream(root_ / relative, std::ios::binary) << text;
  }
  std::string Project(const std::string& groups) {
    Write("project/content.json", R"({"name": "demo", "groups": )" + groups + "}");
    return (root_ / "project/content.json").string();
  }
  static std::string Slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
  }
  fs::path root_;
};

const char* kGroups = R"([
  {"name": "base", "location": "local", "assets": [{"path": "sub/b.bytes", "address": "b", "labels": ["x"]},
                                                   {"path": "a.txt", "address": "a"}]},
  {"name": "art", "assets": [{"path": "c.png", "address": "c", "labels": ["x", "art"]}]}])";

TEST_F(ContentBuildTest, SameProjectGivesByteIdenticalOutput) {
  corvane::content::ContentProject project;
  std::string error;
  ASSERT_TRUE(corvane::content::ContentProject::Load(Project(kGroups), project, error)) << error;
  corvane::content::ContentBuilder::Result first;
  corvane::content::ContentBuilder::Result second;
  ASSERT_TRUE(corvane::content::ContentBuilder::Build(project, (root_ / "out1").string(), nullptr, first, error)) << error;
  // Time stamps of the inputs must not matter.
  fs::last_write_time(root_ / "project/a.txt", fs::file_time_type::clock::now() - std::chrono::hours(30));
  ASSERT_TRUE(corvane::content::ContentBuilder::Build(project, (root_ / "out2").string(), nullptr, second, error)) << error;
  ASSERT_EQ(first.files, second.files);
  EXPECT_EQ(first.catalogHash, second.catalogHash);
  for (const std::string& file : first.files) {
    EXPECT_EQ(Slurp(root_ / "out1" / file), Slurp(root_ / "out2" / file)) << file;
  }

  // The names the update flow expects, and a catalog that matches its hash file.
  const std::string h = first.catalogHash;
  EXPECT_TRUE(fs::exists(root_ / "out1" / ("settings_" + h + ".json")));
  EXPECT_EQ(Slurp(root_ / "out1" / (h + ".hash")), h);
  std::string catalogText;
  engine::Ref<engine::ContentBundle> bundle = engine::ContentBundle::Open((root_ / "out1" / (h + ".bundle")).string(), error);
  ASSERT_TRUE(bundle) << error;
  ASSERT_TRUE(bundle->ReadText("catalog.json", catalogText, error));
  EXPECT_EQ(engine::Hash128::Compute(catalogText).ToString(), h);
  engine::ContentCatalog catalog;
  ASSERT_TRUE(engine::ContentCatalog::Parse(catalogText, catalog, error)) << error;
  ASSERT_EQ(catalog.bundles.size(), 2u);
  // Every bundle is named by (and checks against) the SHA-256 of its bytes.
  for (const auto& entry : catalog.bundles) {
    const std::string file = entry.internalId.substr(entry.internalId.rfind('/') + 1);
    const fs::path path = root_ / "out1" / (entry.name == "base" ? "local/" + file : file);
    EXPECT_EQ(engine::StreamHasher::HashFile(engine::HashAlgorithm::SHA256, path).value_or(""), entry.sha256);
    EXPECT_EQ(static_cast<std::int64_t>(fs::file_size(path)), entry.size);
    EXPECT_EQ(file, entry.name + "_" + entry.sha256.substr(0, 32) + ".bundle");
  }
  EXPECT_EQ(catalog.entries[2].type, "Sprite");
  EXPECT_EQ(catalog.entries[0].internalId, "sub/b.bytes");
}

TEST_F(ContentBuildTest, RefusesProjectsThatReachOutsideOrRepeatThemselves) {
  const struct {
    std::string groups;
    std::string expected;
  } cases[] = {
      {R"([{"name": "g", "assets": [{"path": "../secret"}]}])", "inside the project folder"},
      {R"([{"name": "g", "assets": [{"path": "/etc/passwd"}]}])", "inside the project folder"},
      {R"([{"name": "../g", "assets": []}])", "plain file name"},
      {R"([{"name": "g", "assets": []}, {"name": "g", "assets": []}])", "used twice"},
      {R"([{"name": "g", "location": "cloud", "assets": []}])", "location"},
  };
  for (const auto& c : cases) {
    corvane::content::ContentProject project;
    std::string error;
    EXPECT_FALSE(corvane::content::ContentProject::Load(Project(c.groups), project, error)) << c.groups;
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
  }
}

TEST_F(ContentBuildTest, CommandLineBuildsAndPrintsTheCatalogHash) {
  const std::string tool = std::string(CORVANE_BINARY_DIR) + "/tools/corvane-content/corvane-content";
  const std::string command = tool + " build " + Project(kGroups) + " --out " + (root_ / "cli").string() + " > " +
                              (root_ / "cli.txt").string() + " 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << Slurp(root_ / "cli.txt");
  std::istringstream lines(Slurp(root_ / "cli.txt"));
  std::string line;
  std::string last;
  while (std::getline(lines, line)) last = line;
  EXPECT_TRUE(fs::exists(root_ / "cli" / (last + ".bundle"))) << last;
  EXPECT_NE(Slurp(root_ / "cli.txt").find("[1/2] base"), std::string::npos);
}

}  // namespace
