/*
 * Finds scene documents by name in one folder and builds scenes from them. Has and Build apply the
 * same name check before touching the disk; Build then reads the whole file into memory and hands
 * the text to a fresh DocumentLoader, so no loader state carries over between scenes.
 */
#include "engine/reflect/JsonSceneSource.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/Debug.h"
#include "engine/reflect/DocumentLoader.h"

namespace engine {
namespace {

// Scene names come from scripts and content: keep them inside the folder.
bool IsPlainName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name) {
    // A NUL would end the path early when it reaches the system as a C string.
    if (c == '/' || c == '\\' || c == '\0') return false;
  }
  return true;
}

}  // namespace

// The registry is held by reference and must outlive this source.
JsonSceneSource::JsonSceneSource(std::string folder, const TypeRegistry& registry, AssetResolver* resolver)
    : folder_(std::move(folder)), registry_(registry), resolver_(resolver) {}

std::string JsonSceneSource::PathOf(std::string_view name) const {
  return folder_ + "/" + std::string(name) + ".json";
}

bool JsonSceneSource::Has(std::string_view name) const {
  std::error_code ec;
  // With the error code overload, a file system error gives false instead of an exception.
  return IsPlainName(name) && std::filesystem::is_regular_file(PathOf(name), ec);
}

bool JsonSceneSource::Build(std::string_view name, Scene& scene) {
  if (!IsPlainName(name)) return false;
  // Binary mode keeps line endings from being translated.
  std::ifstream file(PathOf(name), std::ios::binary);
  if (!file) {
    Debug::LogError("scene \"" + std::string(name) + "\": cannot read " + PathOf(name));
    return false;
  }
  std::ostringstream text;
  text << file.rdbuf();
  std::string error;
  DocumentLoader loader(registry_, resolver_);
  if (!loader.LoadScene(name, text.str(), scene, &error)) {
    Debug::LogError(error);
    return false;
  }
  return true;
}

}  // namespace engine
