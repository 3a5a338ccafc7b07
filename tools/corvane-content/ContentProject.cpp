/*
 * Reads a content project's JSON into groups and assets and guards the paths in it. Load checks
 * each value's type before using it, so bad input ends in a message with file and JSON path rather
 * than an exception from the JSON library. Asset paths go through Resolve, which needs the project
 * folder set first, and a missing type is filled in by TypeFor. The caller's object is assigned
 * only after the whole file has passed.
 */
#include "tools/corvane-content/ContentProject.h"

#include <nlohmann/json.hpp>

#include <filesystem>

#include "engine/content/ContentCatalog.h"
#include "engine/core/JsonReader.h"
#include "engine/io/File.h"
#include "engine/io/Path.h"

namespace corvane::content {

using nlohmann::json;

namespace {

// Returning false lets callers report and leave in one statement: "content.json: groups[0].name:
// used twice".
bool Fail(std::string& error, const std::string& file, const std::string& path, const std::string& what) {
  error = file + ": " + path + ": " + what;
  return false;
}

bool EndsWith(const std::string& text, const char* suffix) { return text.ends_with(suffix); }

// Compares path components, not text, so "/p2/a" is not taken as inside "/p": its relative path is
// "../p2/a". The folder itself gives "." and is refused, as an asset must be a file below it.
bool IsInside(const std::filesystem::path& folder, const std::filesystem::path& file) {
  const auto relative = file.lexically_relative(folder);
  return !relative.empty() && *relative.begin() != ".." && relative != ".";
}

}  // namespace

// Suffixes are matched by case and with their leading dot: "A.PNG" and "myscene.json" are both
// "TextAsset". No name can match two of them, so the order of the tests does not matter.
std::string ContentProject::TypeFor(const std::string& path) {
  if (EndsWith(path, ".png") || EndsWith(path, ".jpg") || EndsWith(path, ".jpeg")) return "Sprite";
  if (EndsWith(path, ".scene.json")) return "Scene";
  if (EndsWith(path, ".prefab.json")) return "GameObject";
  if (EndsWith(path, ".mat.json")) return "Material";
  if (EndsWith(path, ".spriteatlas.json")) return "SpriteAtlas";
  if (EndsWith(path, ".wav") || EndsWith(path, ".ogg")) return "AudioClip";
  if (EndsWith(path, ".anim.json")) return "AnimationClip";
  if (EndsWith(path, ".controller.json")) return "AnimatorController";
  if (EndsWith(path, ".overrideController.json")) return "AnimatorOverrideController";
  return "TextAsset";
}

std::optional<std::string> ContentProject::Resolve(const std::string& path) const {
  // The lexical check comes first and turns down paths that leave the folder by their spelling
  // alone; the file system is asked only afterwards, to follow links.
  auto joined = engine::Path::SafeJoin(folder, path);
  if (!joined) return std::nullopt;
  namespace fs = std::filesystem;
  std::error_code failure;
  // The error_code form reports a missing file through `failure` instead of throwing.
  const fs::path realFile = fs::canonical(*joined, failure);
  if (failure) return joined;  // missing (or a dangling link): nothing outside can be read through it
  // A project file named without a folder may leave `folder` empty, which canonical cannot
  // resolve, so the current folder stands in.
  const fs::path realFolder = fs::canonical(folder.empty() ? "." : folder, failure);
  if (failure || !IsInside(realFolder, realFile)) return std::nullopt;
  // The joined path is returned, not the canonical one, so messages and later reads keep the
  // project's own spelling.
  return joined;
}

namespace {

// Seconds without a byte that end a transfer; 0 turns the limit off.
bool ReadTimeout(const json& root, const std::string& name, int& out, std::string& error) {
  const auto found = root.find("webRequestTimeout");
  // Without the key, `out` keeps the default it came with.
  if (found == root.end()) return true;
  // The range is tested in 64 bits before narrowing, so 4294967296 is refused instead of turning
  // into 0, which would switch the limit off. 0 and 86400 are accepted; 1.5 is not an integer and
  // fails.
  if (!found->is_number_integer() || found->get<std::int64_t>() < 0 ||
      found->get<std::int64_t>() > ContentProject::kMaxWebRequestTimeout) {
    return Fail(error, name, "webRequestTimeout",
                "expected whole seconds from 0 to " + std::to_string(ContentProject::kMaxWebRequestTimeout));
  }
  out = found->get<int>();
  return true;
}

}  // namespace

bool ContentProject::Load(const std::string& file, ContentProject& out, std::string& error) {
  const std::string name = engine::Path::GetFileName(file);
  if (!engine::File::Exists(file)) return Fail(error, name, "$", "no such file");
  json root;
  std::string problem;
  // Excess depth has its own message from the reader; other broken text shows up as a discarded
  // value and is caught on the next check.
  if (engine::JsonReader::Parse(engine::File::ReadAllText(file), root, problem) == engine::JsonReader::Result::TooDeep)
    return Fail(error, name, "$", problem);
  if (root.is_discarded() || !root.is_object()) return Fail(error, name, "$", "expected a JSON object");
  ContentProject project;
  // Resolve below measures asset paths from this folder, so it must be set before the groups are
  // read.
  project.folder = engine::Path::GetDirectoryName(engine::Path::Normalize(file));
  const std::vector<std::string> rootKeys = {"name", "remoteLoadPath", "localLoadPath", "groups", "webRequestTimeout"};
  for (const auto& [key, value] : root.items()) {
    if (std::find(rootKeys.begin(), rootKeys.end(), key) == rootKeys.end()) return Fail(error, name, key, "unknown key");
    // After this loop the three text keys are known to be strings when present, which the
    // unchecked get calls below rely on.
    if (key != "groups" && key != "webRequestTimeout" && !value.is_string()) {
      return Fail(error, name, key, "expected a string");
    }
  }
  if (!ReadTimeout(root, name, project.webRequestTimeout, error)) return false;
  if (!root.contains("name") || root["name"].get<std::string>().empty()) return Fail(error, name, "name", "missing");
  project.name = root["name"].get<std::string>();
  if (root.contains("remoteLoadPath")) project.remoteLoadPath = root["remoteLoadPath"].get<std::string>();
  if (root.contains("localLoadPath")) project.localLoadPath = root["localLoadPath"].get<std::string>();
  const auto groups = root.find("groups");
  if (groups == root.end() || !groups->is_array()) return Fail(error, name, "groups", "expected an array");
  for (std::size_t g = 0; g < groups->size(); ++g) {
    const json& item = (*groups)[g];
    const std::string at = "groups[" + std::to_string(g) + "]";
    if (!item.is_object() || !item.contains("name") || !item["name"].is_string()) {
      return Fail(error, name, at, "expected an object with a \"name\"");
    }
    Group group;
    group.name = item["name"].get<std::string>();
    // ContentBuilder starts the bundle's file name with the group name, so it must not bring in a
    // folder of its own.
    if (!engine::IsSafeFileName(group.name)) return Fail(error, name, at + ".name", "not a plain file name");
    for (const Group& other : project.groups) {
      // The name also identifies the bundle in the catalog, so two groups cannot share it.
      if (other.name == group.name) return Fail(error, name, at + ".name", "used twice");
    }
    if (item.contains("location")) {
      const json& location = item["location"];
      if (!location.is_string() || (location != "remote" && location != "local")) {
        return Fail(error, name, at + ".location", "expected \"remote\" or \"local\"");
      }
      group.remote = location == "remote";
    }
    const auto assets = item.find("assets");
    if (assets == item.end() || !assets->is_array()) return Fail(error, name, at + ".assets", "expected an array");
    for (std::size_t a = 0; a < assets->size(); ++a) {
      const json& entry = (*assets)[a];
      const std::string where = at + ".assets[" + std::to_string(a) + "]";
      if (!entry.is_object() || !entry.contains("path") || !entry["path"].is_string()) {
        return Fail(error, name, where + ".path", "missing");
      }
      Asset asset;
      asset.path = entry["path"].get<std::string>();
      // A file that does not exist yet passes here; ContentBuilder reports it when it reads the
      // asset.
      if (!project.Resolve(asset.path)) {
        return Fail(error, name, where + ".path", "must stay inside the project folder");
      }
      // json::value throws when a key is present with another type, so these checks must precede
      // the three calls below.
      for (const char* key : {"address", "type", "options"}) {
        if (entry.contains(key) && !entry[key].is_string()) return Fail(error, name, where + "." + key, "expected a string");
      }
      asset.address = entry.value("address", asset.path);
      // An explicit type wins over the extension and is taken as written, so "data.json" can be
      // given the type "Scene".
      asset.type = entry.value("type", TypeFor(asset.path));
      asset.options = entry.value("options", "");
      if (entry.contains("labels")) {
        if (!entry["labels"].is_array()) return Fail(error, name, where + ".labels", "expected an array");
        for (const json& label : entry["labels"]) {
          if (!label.is_string() || label.get<std::string>().empty()) {
            return Fail(error, name, where + ".labels", "expected label names");
          }
          asset.labels.push_back(label.get<std::string>());
        }
      }
      group.assets.push_back(std::move(asset));
    }
    project.groups.push_back(std::move(group));
  }
  // Assigned last, so a failed load leaves the caller's object as it was.
  out = std::move(project);
  return true;
}

}  // namespace corvane::content
