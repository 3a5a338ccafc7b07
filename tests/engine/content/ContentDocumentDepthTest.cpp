/*
 * Checks that five document readers refuse JSON nested past one shared limit and word the refusal
 * alike. Each reader is wrapped in a function that takes the text and returns its error, with an
 * empty string for success, so a single table-driven test can run them all. The test reads each
 * document at the limit, one level past it and far beyond it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "engine/content/AssetDecoders.h"
#include "engine/content/ContentBundle.h"
#include "engine/content/ContentCatalog.h"
#include "engine/content/ResourceLocation.h"
#include "engine/content/RuntimeSettings.h"
#include "engine/content/SpriteAtlasDecoder.h"
#include "engine/core/JsonDepth.h"
#include "tools/corvane-content/BundleWriter.h"
#include "tools/corvane-content/ContentProject.h"

namespace engine {
namespace {

constexpr const char* kTooDeep = "JSON nested deeper than 256 levels";

// Arrays(2) gives [[]], so depth counts the brackets opened before the first one closes.
std::string Arrays(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

std::string ParseCatalog(const std::string& text) {
  ContentCatalog catalog;
  std::string error;
  return ContentCatalog::Parse(text, catalog, error) ? "" : error;
}

std::string ParseSettings(const std::string& text) {
  RuntimeSettings settings;
  std::string error;
  return RuntimeSettings::Parse(text, settings, error) ? "" : error;
}

std::string ParseAtlas(const std::string& text) {
  SpriteAtlasDecoder::Document document;
  std::string error;
  return SpriteAtlasDecoder::Parse("ui/a.spriteatlas.json", text, document, error) ? "" : error;
}

std::string LoadProject(const std::string& text) {
  // The process id keeps test processes running at the same time from sharing a file.
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("corvane-depth-" + std::to_string(::getpid()) + "-content.json");
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // Load opens the file.
  std::ofstream(file) << text;
  corvane::content::ContentProject project;
  std::string error;
  const bool loaded = corvane::content::ContentProject::Load(file.string(), project, error);
  std::filesystem::remove(file);
  return loaded ? "" : error;
}

// A material read from a bundle that holds just its document.
std::string DecodeMaterial(const std::string& text) {
  corvane::content::BundleWriter writer;
  writer.Add("red.mat.json", std::vector<std::uint8_t>(text.begin(), text.end()));
  std::vector<std::uint8_t> bytes;
  std::string error;
  // Setup failures get their own prefix, so they cannot pass for an error of the material reader.
  if (!writer.Finish(bytes, error)) return "bundle: " + error;
  Ref<ContentBundle> bundle = ContentBundle::OpenMemory(std::move(bytes), "materials.bundle", error);
  if (bundle == nullptr) return "bundle: " + error;
  const ResourceLocation location("red.mat.json", "red", "Material");
  return AssetDecoders::instance().Decode(location, kNoType, *bundle, error) != nullptr ? "" : error;
}

struct ReaderCase {
  const char* reader;
  std::function<std::string(const std::string&)> read;
  const char* key;        // a root key whose value is nested
  const char* tooDeep;    // the error once it nests too deep
};

TEST(ContentDocumentDepthTest, EveryReaderRejectsNestingPastTheLimit) {
  // The table keeps a bare pointer into this string, so it has to outlive the cases. The expected
  // error names the file without its folder.
  const std::string project = "corvane-depth-" + std::to_string(::getpid()) + "-content.json: $: ";
  const ReaderCase cases[] = {
      {"catalog", ParseCatalog, "format", "catalog: $: "},
      {"settings", ParseSettings, "format", "settings: $: "},
      {"sprite atlas", ParseAtlas, "sprites", "$: "},
      {"content project", LoadProject, "name", project.c_str()},
      {"material", DecodeMaterial, "shader", "asset red: material: "},
  };
  for (const ReaderCase& c : cases) {
    SCOPED_TRACE(c.reader);
    const std::string before = std::string("{\"") + c.key + "\": ";
    // The object around the arrays is a level too: 255 arrays reach 256 levels and are still read.
    // The error then has to be about the value's type, not its depth.
    const std::string atLimit = c.read(before + Arrays(kMaxJsonDepth - 1) + "}");
    EXPECT_NE(atLimit, "");  // wrong for its key, and said so
    EXPECT_EQ(atLimit.find(kTooDeep), std::string::npos) << atLimit;
    EXPECT_EQ(c.read(before + Arrays(kMaxJsonDepth) + "}"), std::string(c.tooDeep) + kTooDeep);
    // Far past the limit the answer must be the same, without the reader descending through every
    // level.
    EXPECT_EQ(c.read(before + Arrays(100000) + "}"), std::string(c.tooDeep) + kTooDeep);
  }
}

}  // namespace
}  // namespace engine
