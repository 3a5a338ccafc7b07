/*
 * Turns a map of names and hashes into compact JSON text and back, and keeps that text in one file
 * under the persistent data path. Reading goes through Parse and writing through Format. Nothing
 * is cached, so each Read loads the file again.
 */
#include "host/assets/BundleRecord.h"

#include <nlohmann/json.hpp>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/JsonReader.h"
#include "engine/io/File.h"

namespace VeViruzirudo {

// The writable path (FileUtilsForLua::getWritablePath) is the persistent data path + "/".
std::string BundleRecord::Path() { return engine::Application::persistentDataPath() + "/" + kFileName; }

bool BundleRecord::Parse(std::string_view text, Entries& entries, std::string& problem) {
  // Cleared before parsing, so a failure leaves no earlier entries with the caller.
  entries.clear();
  nlohmann::json tree;
  if (engine::JsonReader::Parse(text, tree, problem) != engine::JsonReader::Result::Ok) return false;
  if (!tree.is_object()) {
    problem = "not a JSON object";
    return false;
  }
  for (const auto& [name, hash] : tree.items())
    if (hash.is_string()) entries[name] = hash.get<std::string>();
  return true;
}

std::string BundleRecord::Format(const Entries& entries) {
  // Starting from object() makes an empty map come out as {}; a default json value would be
  // written as null, which Parse rejects.
  nlohmann::json tree = nlohmann::json::object();
  for (const auto& [name, hash] : entries) tree[name] = hash;
  // A name that is not UTF-8 would make the writer throw and lose the whole record.
  return tree.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

BundleRecord::Entries BundleRecord::Read() {
  const std::string path = Path();
  // No file, or an empty one, gives no entries without the warning below.
  if (!engine::File::Exists(path)) return {};
  const std::string text = engine::File::ReadAllText(path);
  if (text.empty()) return {};
  Entries entries;
  std::string problem;
  if (!Parse(text, entries, problem)) {
    engine::Debug::LogWarning(std::string(kFileName) + " is no bundle record, read as empty: " + problem);
    return {};
  }
  return entries;
}

bool BundleRecord::Write(const Entries& entries) {
  const std::string path = Path();
  if (engine::File::WriteAllText(path, Format(entries))) return true;
  engine::Debug::LogError("could not write " + path);
  return false;
}

}  // namespace VeViruzirudo
