#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/content/ContentBundle.h"
#include "engine/content/ContentCatalog.h"
#include "engine/content/Hash128.h"
#include "engine/content/RuntimeSettings.h"
#include "engine/io/File.h"
#include "engine/web/StreamHasher.h"
#include "tools/corvane-content/ContentBuilder.h"

namespace {

namespace fs = std::filesystem;

// The project lives in root_/project and builds go to sibling folders under root_, so output never
// lands among the inputs.
class ContentBuildTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run side by side apart. Tests within one process
    // share the folder name, which is why it is emptied before and after each of them.
    root_ = fs::temp_directory_path() / ("corvane-content-build-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    Write("project/a.txt", "alpha");
    // The length is given because the first byte is zero: read as a C string, this literal would
    // be empty.
    Write("project/sub/b.bytes", std::string("\0\1\2", 3));
    // The catalog is expected to call this file a Sprite although its bytes are no image, so the
    // type must not depend on decoding it.
    Write("project/c.png", "not really an image");
  }
  void TearDown() override { fs::remove_all(root_); }
  // The stream is a temporary that closes at the end of its statement, so the bytes are on file
  // before the caller goes on. An existing file is replaced.
  void Write(const std::string& relative, const std::string& text) {
    fs::create_directories((root_ / relative).parent_path());
    std::ofstream(root_ / relative, std::ios::binary) << text;
  }
  // The groups are raw JSON pasted in as the value of "groups". Each call overwrites content.json,
  // so a loop can load one project after another, but only the latest stays on disk.
  std::string Project(const std::string& groups) {
    Write("project/content.json", R"({"name": "demo", "groups": )" + groups + "}");
    return (root_ / "project/content.json").string();
  }
  // A file that cannot be opened reads as an empty string.
  static std::string Slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
  }
  fs::path root_;
};

// The order counts: "b" stands before "a", and the first test looks up catalog entries by their
// position here. "base" is local while "art" leaves the location out, which covers both output
// places.
const char* kGroups = R"([
  {"name": "base", "location": "local", "assets": [{"path": "sub/b.bytes", "address": "b", "labels": ["x"]},
                                                   {"path": "a.txt", "address": "a"}]},
  {"name": "art", "assets": [{"path": "c.png", "address": "c", "labels": ["x", "art"]}]}])";

// Builds one loaded project twice, moving the time stamp of an input by 30 hours in between, and
// compares the two folders byte for byte. After that it checks how names, hashes and sizes in the
// first folder fit together.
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
  // Must stop the test on a mismatch, because the loop below walks only the first list.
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
  // The catalog hash covers the JSON text inside the bundle, not the bytes of the bundle file that
  // bears its name.
  EXPECT_EQ(engine::Hash128::Compute(catalogText).ToString(), h);
  engine::ContentCatalog catalog;
  ASSERT_TRUE(engine::ContentCatalog::Parse(catalogText, catalog, error)) << error;
  ASSERT_EQ(catalog.bundles.size(), 2u);
  // Every bundle is named by (and checks against) the SHA-256 of its bytes.
  for (const auto& entry : catalog.bundles) {
    // Keeps what follows the last slash. Without a slash rfind gives npos, and npos + 1 wraps to
    // 0, so the whole id is kept.
    const std::string file = entry.internalId.substr(entry.internalId.rfind('/') + 1);
    // Bundles of the local group sit in a "local" subfolder; those of the other group lie next to
    // the catalog.
    const fs::path path = root_ / "out1" / (entry.name == "base" ? "local/" + file : file);
    // A file that cannot be hashed becomes an empty string here and so fails the comparison
    // instead of ending in an empty optional being read.
    EXPECT_EQ(engine::StreamHasher::HashFile(engine::HashAlgorithm::SHA256, path).value_or(""), entry.sha256);
    EXPECT_EQ(static_cast<std::int64_t>(fs::file_size(path)), entry.size);
    // The file name carries the first 32 of the 64 hex digits, as in base_<32 digits>.bundle.
    EXPECT_EQ(file, entry.name + "_" + entry.sha256.substr(0, 32) + ".bundle");
  }
  // Entries follow the project file across groups: sub/b.bytes is 0, a.txt is 1 and c.png is 2.
  EXPECT_EQ(catalog.entries[2].type, "Sprite");
  EXPECT_EQ(catalog.entries[0].internalId, "sub/b.bytes");
}

TEST_F(ContentBuildTest, SettingsCarryTheProjectsWebTimeout) {
  const struct {
    std::string key;  // spliced into content.json
    int timeout;      // in the settings; -1: the project is refused
  } cases[] = {
      {"", corvane::content::ContentProject::kDefaultWebRequestTimeout},
      {R"("webRequestTimeout": 7, )", 7},
      {R"("webRequestTimeout": 0, )", 0},
      {R"("webRequestTimeout": -1, )", -1},
      {R"("webRequestTimeout": 86401, )", -1},
      {R"("webRequestTimeout": "7", )", -1},
      {R"("webRequestTimeout": 2.5, )", -1},
  };
  for (const auto& c : cases) {
    Write("project/content.json", "{" + c.key + R"("name": "demo", "groups": )" + kGroups + "}");
    corvane::content::ContentProject project;
    std::string error;
    const bool loaded = corvane::content::ContentProject::Load((root_ / "project/content.json").string(), project, error);
    ASSERT_EQ(loaded, c.timeout >= 0) << c.key << error;
    if (!loaded) {
      EXPECT_NE(error.find("webRequestTimeout"), std::string::npos) << error;
      continue;
    }
    corvane::content::ContentBuilder::Result result;
    fs::remove_all(root_ / "out");
    ASSERT_TRUE(corvane::content::ContentBuilder::Build(project, (root_ / "out").string(), nullptr, result, error)) << error;
    engine::RuntimeSettings settings;
    ASSERT_TRUE(engine::RuntimeSettings::Parse(Slurp(root_ / "out" / ("settings_" + result.catalogHash + ".json")),
                                               settings, error))
        << error;
    EXPECT_EQ(settings.webRequestTimeout, c.timeout) << c.key;
  }
}

// These projects fail in Load, before anything is built: a path that climbs out, an absolute path,
// a group name with a path in it, a repeated name and an unknown location.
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
    // Looking for part of the message makes sure that the project was refused for the intended
    // reason and not for some other one.
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
  }
}

TEST_F(ContentBuildTest, SymbolicLinksMayNotLeadOutOfTheProject) {
  Write("secret.txt", "outside the project");
  fs::create_symlink(root_ / "secret.txt", root_ / "project/leak.txt");
  fs::create_symlink(root_, root_ / "project/up");
  fs::create_symlink("sub/b.bytes", root_ / "project/inner.bytes");
  fs::create_symlink(root_ / "project/sub", root_ / "project/again");
  const struct {
    std::string path;
    bool packs;
  } cases[] = {
      {"leak.txt", false},         // a file link to a file outside
      {"up/secret.txt", false},    // a folder link to a folder outside
      {"inner.bytes", true},       // relative link that stays inside
      {"again/b.bytes", true},     // absolute link to a folder inside
  };
  for (const auto& c : cases) {
    corvane::content::ContentProject project;
    std::string error;
    const bool loaded = corvane::content::ContentProject::Load(
        Project(R"([{"name": "g", "assets": [{"path": ")" + c.path + R"("}]}])"), project, error);
    ASSERT_EQ(loaded, c.packs) << c.path << ": " << error;
    if (!c.packs) {
      EXPECT_NE(error.find("must stay inside the project folder"), std::string::npos) << error;
      continue;
    }
    corvane::content::ContentBuilder::Result result;
    ASSERT_TRUE(corvane::content::ContentBuilder::Build(project, (root_ / "out").string(), nullptr, result, error))
        << error;
    const auto bundleFile = std::find_if(result.files.begin(), result.files.end(),
                                         [](const std::string& f) { return f.starts_with("g_"); });
    ASSERT_NE(bundleFile, result.files.end());
    engine::Ref<engine::ContentBundle> bundle = engine::ContentBundle::Open((root_ / "out" / *bundleFile).string(), error);
    ASSERT_TRUE(bundle) << error;
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(bundle->Read(c.path, bytes, error)) << error;
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), std::string("\0\1\2", 3)) << c.path;
  }

  // An atlas texture is a project path too.
  Write("project/ui.spriteatlas.json", R"({"sprites": [{"name": "a", "texture": "leak.txt"}]})");
  corvane::content::ContentProject project;
  std::string error;
  ASSERT_TRUE(corvane::content::ContentProject::Load(
      Project(R"([{"name": "g", "assets": [{"path": "ui.spriteatlas.json"}]}])"), project, error))
      << error;
  corvane::content::ContentBuilder::Result result;
  EXPECT_FALSE(corvane::content::ContentBuilder::Build(project, (root_ / "out").string(), nullptr, result, error));
  EXPECT_NE(error.find("$.sprites[0].texture: \"leak.txt\" is not a path inside the project folder"), std::string::npos)
      << error;
}

// Texture paths count from the atlas's own folder: from ui/, "../tex/sheet.png" means
// tex/sheet.png in the project and "../c.png" means c.png. Two sprites share the sheet, so it
// could be packed twice if textures were taken sprite by sprite.
TEST_F(ContentBuildTest, AtlasTexturesArePackedOnceIntoTheAtlasBundleWithoutAddresses) {
  Write("project/ui/login.spriteatlas.json", R"({"sprites": [
    {"name": "a", "texture": "../tex/sheet.png", "rect": [0, 0, 1, 1]},
    {"name": "b", "texture": "../tex/sheet.png"}, {"name": "c", "texture": "../c.png"}]})");
  Write("project/tex/sheet.png", "sheet bytes");
  const std::string groups = R"([{"name": "ui", "assets": [
    {"path": "ui/login.spriteatlas.json", "address": "login"}, {"path": "c.png", "address": "c"}]}])";
  corvane::content::ContentProject project;
  std::string error;
  ASSERT_TRUE(corvane::content::ContentProject::Load(Project(groups), project, error)) << error;
  // The type is already set by Load, before any build.
  EXPECT_EQ(project.groups[0].assets[0].type, "SpriteAtlas");
  corvane::content::ContentBuilder::Result first;
  corvane::content::ContentBuilder::Result second;
  ASSERT_TRUE(corvane::content::ContentBuilder::Build(project, (root_ / "out1").string(), nullptr, first, error)) << error;
  ASSERT_TRUE(corvane::content::ContentBuilder::Build(project, (root_ / "out2").string(), nullptr, second, error)) << error;
  ASSERT_EQ(first.files, second.files);
  for (const std::string& file : first.files) {
    EXPECT_EQ(Slurp(root_ / "out1" / file), Slurp(root_ / "out2" / file)) << file;
  }

  // The rest of the name is a hash that the test does not know, so the bundle is found by its
  // group prefix.
  const auto bundleFile = std::find_if(first.files.begin(), first.files.end(),
                                       [](const std::string& f) { return f.starts_with("ui_"); });
  ASSERT_NE(bundleFile, first.files.end());
  engine::Ref<engine::ContentBundle> bundle = engine::ContentBundle::Open((root_ / "out1" / *bundleFile).string(), error);
  ASSERT_TRUE(bundle) << error;
  // c.png is both an asset of the group and an atlas texture: one entry.
  EXPECT_EQ(bundle->EntryNames(), (std::vector<std::string>{"c.png", "tex/sheet.png", "ui/login.spriteatlas.json"}));
  std::vector<std::uint8_t> sheet;
  ASSERT_TRUE(bundle->Read("tex/sheet.png", sheet, error));
  EXPECT_EQ(std::string(sheet.begin(), sheet.end()), "sheet bytes");

  std::string catalogText;
  engine::Ref<engine::ContentBundle> catalogBundle =
      engine::ContentBundle::Open((root_ / "out1" / (first.catalogHash + ".bundle")).string(), error);
  ASSERT_TRUE(catalogBundle && catalogBundle->ReadText("catalog.json", catalogText, error)) << error;
  engine::ContentCatalog catalog;
  ASSERT_TRUE(engine::ContentCatalog::Parse(catalogText, catalog, error)) << error;
  std::vector<std::string> addresses;
  // Joining address and type lets one comparison check both, along with the number and order of
  // entries.
  for (const auto& entry : catalog.entries) addresses.push_back(entry.address + " " + entry.type);
  EXPECT_EQ(addresses, (std::vector<std::string>{"login SpriteAtlas", "c Sprite"}));  // the sheet has no address
}

// Here Load succeeds and Build refuses, since the faults are in the atlas document and not in
// content.json. The messages point at the exact field: $.sprites[1].texture is the texture of the
// second sprite.
TEST_F(ContentBuildTest, RefusesAtlasesThatNameMissingFilesOrReachOutside) {
  // This file really exists one level above the project, so "../secret.png" has to be refused for
  // where it lies, not because it is missing.
  Write("secret.png", "outside the project");
  const struct {
    std::string document;
    std::string expected;
  } cases[] = {
      {R"({"sprites": [{"name": "a", "texture": "c.png"}, {"name": "b", "texture": "gone.png"}]})",
       "group g: atlas ui.spriteatlas.json: $.sprites[1].texture: no file \"gone.png\" in the project folder"},
      {R"({"sprites": [{"name": "a", "texture": "../secret.png"}]})",
       "group g: atlas ui.spriteatlas.json: $.sprites[0].texture: \"../secret.png\" is not a path inside the project "
       "folder"},
      {R"({"sprites": [{"name": "a", "texture": "/etc/passwd"}]})", "is not a path inside the project folder"},
      {R"({"sprites": [{"name": "a", "texture": "sub"}]})", "no file \"sub\" in the project folder"},  // a folder
      {R"({"sprites": [{"name": "a", "texture": "c.png", "ppu": -1}]})", "$.sprites[0].ppu: expected a number above 0"},
  };
  for (const auto& c : cases) {
    // Each case overwrites the same atlas, so the project file can stay the same throughout.
    Write("project/ui.spriteatlas.json", c.document);
    corvane::content::ContentProject project;
    std::string error;
    ASSERT_TRUE(corvane::content::ContentProject::Load(
        Project(R"([{"name": "g", "assets": [{"path": "ui.spriteatlas.json"}]}])"), project, error))
        << error;
    corvane::content::ContentBuilder::Result result;
    EXPECT_FALSE(corvane::content::ContentBuilder::Build(project, (root_ / "out").string(), nullptr, result, error))
        << c.document;
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
  }
}

// Runs the built tool through the shell. Its output and errors both go to cli.txt, which is shown
// when the exit status is not 0.
TEST_F(ContentBuildTest, CommandLineBuildsAndPrintsTheCatalogHash) {
  const std::string tool = std::string(CORVANE_BINARY_DIR) + "/tools/corvane-content/corvane-content";
  const std::string command = tool + " build " + Project(kGroups) + " --out " + (root_ / "cli").string() + " > " +
                              (root_ / "cli.txt").string() + " 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << Slurp(root_ / "cli.txt");
  std::istringstream lines(Slurp(root_ / "cli.txt"));
  std::string line;
  std::string last;
  while (std::getline(lines, line)) last = line;
  // The last printed line has to be the bare catalog hash, because the bundle's file name is put
  // together from it.
  EXPECT_TRUE(fs::exists(root_ / "cli" / (last + ".bundle"))) << last;
  // Progress counts groups: "base" is the first of the two in kGroups.
  EXPECT_NE(Slurp(root_ / "cli.txt").find("[1/2] base"), std::string::npos);
}

}  // namespace
