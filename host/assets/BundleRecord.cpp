#include "host/assets/BundleRecord.h"

#include <nlohmann/json.hpp>

#include "engine/core/Debug.h"
#include "engine/core/JsonReader.h"
#include "engine/io/File.h"
#include "host/luaservices/FileUtilsForLua.h"

namespace VeViruzirudo {

std::string BundleRecord::Path() { return FileUtilsForLua::getInstance()->getWritablePath() + kFileName; }

BundleRecord::Entries BundleRecord::Read() {
  const std::string path = Path();
  if (!engine::File::Exists(path)) return {};
  const std::string text = engine::File::ReadAllText(path);
  if (text.empty()) return {};
  nlohmann::json tree;
  std::string problem;
  if (engine::JsonReader::Parse(text, tree, problem) != engine::JsonReader::Result::Ok || !tree.is_object()) {
    engine::Debug::LogWarning(std::string(kFileName) + " is no bundle record, read as empty: " + problem);
    return {};
  }
  Entries entries;
  for (const auto& [name, hash] : tree.items())
    if (hash.is_string()) entries[name] = hash.get<std::string>();
  return entries;
}

bool BundleRecord::Write(const Entries& entries) {
  nlohmann::json tree = nlohmann::json::object();
  for (const auto& [name, hash] : entries) tree[name] = hash;
  const std::string path = Path();
  if (engine::File::WriteAllText(path, tree.dump())) return true;
  engine::Debug::LogError("could not write " + path);
  return false;
}

}  // namespace VeViruzirudo
