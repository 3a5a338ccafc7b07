/*
 * Turns a folder into a checked app package: Open resolves the root, ReadManifest fills the fields
 * from package.json, and CheckScenes then confirms that the listed scenes exist on disk. The root
 * has to be set first, because the scene and key checks build their paths from it. A failing step
 * ends the run and leaves its message in the caller's error string. Fields are filled while
 * reading goes on, so the object is fit for use only after Open answers true.
 */
#include "tools/corvane/AppPackage.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/content/ContentSignatureVerifier.h"
#include "engine/core/JsonReader.h"
#include "engine/io/File.h"
#include "engine/io/Path.h"
#include "tools/corvane/JsonFields.h"

namespace corvane {
namespace fs = std::filesystem;

bool AppPackage::Open(const std::string& folder, std::string& error) {
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) {
    error = "app package \"" + folder + "\": not a folder";
    return false;
  }
  // The absolute form keeps later paths valid if the working directory changes. Normalising
  // "game/" keeps its trailing slash, so it is dropped to let root_ + "/Scenes" join with a single
  // one.
  root_ = fs::absolute(folder, ec).lexically_normal().string();
  if (!root_.empty() && root_.back() == '/') root_.pop_back();
  const std::string manifest = root_ + "/package.json";
  if (!fs::is_regular_file(manifest, ec)) {
    error = "app package \"" + folder + "\": package.json is missing";
    return false;
  }
  return ReadManifest(manifest, error) && CheckScenes(error);
}

bool AppPackage::ReadManifest(const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  nlohmann::json doc;
  std::string problem;
  // Only a too deep document ends here; after other results the IsObject check below decides
  // whether there is anything to read.
  if (engine::JsonReader::Parse(text.str(), doc, problem) == engine::JsonReader::Result::TooDeep) {
    error = "package.json: " + problem;
    return false;
  }
  JsonFields fields("package.json", doc, error);
  if (!fields.IsObject()) return false;
  fields.Known({"productName", "companyName", "identifier", "version", "scenes",
                "targetFrameRate", "luaMemoryLimitMB", "layers", "tags", "contentPublicKey", "debugMode"});
  fields.String("productName", productName_, true);
  fields.String("companyName", companyName_, false);
  fields.String("identifier", identifier_, true);
  fields.String("version", version_, false);
  fields.StringList("scenes", scenes_, true);
  fields.Int("targetFrameRate", targetFrameRate_, false);
  fields.Int("luaMemoryLimitMB", luaMemoryLimitMB_, false);
  fields.Bool("debugMode", debugMode_, false);
  fields.StringList("tags", tags_, false);
  fields.IndexedNames("layers", 8, 31, layers_);
  std::string contentKeyPath;
  fields.String("contentPublicKey", contentKeyPath, false);
  // The fields are read in one run and judged once here, so the checks below do not work on values
  // from a failed read.
  if (!fields.ok()) return false;
  if (!contentKeyPath.empty() && !ReadContentKey(contentKeyPath, error)) return false;
  if (luaMemoryLimitMB_ < 0) {
    error = "package.json: luaMemoryLimitMB: expected 0 (no limit) or a size in MiB";
    return false;
  }
  if (scenes_.empty()) {
    error = "package.json: scenes: expected at least one scene name";
    return false;
  }
  return CheckIdentifier(error);
}

// The identifier becomes a folder name under the data roots (preferences,
// downloads, the temporary cache), so it must stay one plain name.
bool AppPackage::CheckIdentifier(std::string& error) const {
  // The parameter is unsigned because std::isalnum is undefined for negative values, which a plain
  // char can hold for non-ASCII bytes.
  const auto plainCharacter = [](unsigned char c) {
    return std::isalnum(c) != 0 || c == '.' || c == '_' || c == '-';
  };
  // The empty test must come before front(), which is undefined on an empty string. Refusing a
  // leading dot also rules out "." and "..", while "com.example.game" passes.
  const bool plain = !identifier_.empty() && identifier_.size() <= 255 && identifier_.front() != '.' &&
                     std::all_of(identifier_.begin(), identifier_.end(), plainCharacter);
  if (!plain) {
    error = "package.json: identifier: \"" + identifier_ +
            "\" is not a plain name (letters, digits, '.', '_' and '-', not starting with '.')";
  }
  return plain;
}

// The key decides which content the game runs, so it must come with the
// package itself: a path that leaves the package folder (by "..", an absolute
// path or a symbolic link) is refused.
bool AppPackage::ReadContentKey(const std::string& path, std::string& error) {
  const std::string where = "package.json: contentPublicKey: \"" + path + "\"";
  const auto joined = engine::Path::SafeJoin(root_, path);
  std::error_code ec;
  const fs::path real = joined ? fs::weakly_canonical(*joined, ec) : fs::path();
  // Both sides are resolved through symbolic links, so a package that is itself reached through a
  // link still matches its own files. With the root /pkg, /pkg/keys/a.pem becomes keys/a.pem and
  // passes, while /other/a.pem becomes ../other/a.pem and is refused.
  const fs::path inside = real.lexically_relative(fs::weakly_canonical(root_, ec));
  if (!joined || inside.empty() || *inside.begin() == "..") {
    error = where + " is not a file inside the package folder";
    return false;
  }
  std::vector<std::uint8_t> bytes;
  if (!fs::is_regular_file(real, ec) || !engine::File::TryReadAllBytes(real, bytes)) {
    error = where + ": no such file in the package";
    return false;
  }
  const std::string pem(bytes.begin(), bytes.end());
  std::string problem;
  if (!engine::ContentSignatureVerifier::FromPem(pem, problem)) {
    error = where + ": " + problem;
    return false;
  }
  // Stored only after the verifier has accepted the text, so a refused key leaves the member as it
  // was.
  contentPublicKey_ = pem;
  return true;
}

bool AppPackage::CheckScenes(std::string& error) const {
  std::error_code ec;
  for (const std::string& scene : scenes_) {
    // Without separators a name can only mean a file directly in the Scenes folder: "Intro" is
    // looked up as Scenes/Intro.json, while "a/Intro" fails before the disk is asked.
    const bool plainName = !scene.empty() && scene.find_first_of("/\\") == std::string::npos &&
                           scene != "." && scene != "..";
    if (!plainName) {
      error = "package.json: scenes: \"" + scene + "\" is not a plain scene name";
      return false;
    }
    if (!fs::is_regular_file(scenesPath() + "/" + scene + ".json", ec)) {
      error = "package.json: scenes: no Scenes/" + scene + ".json in the package";
      return false;
    }
  }
  return true;
}

}  // namespace corvane
