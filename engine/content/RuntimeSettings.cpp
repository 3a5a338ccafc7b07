/*
 * Converts the settings document between JSON text and the struct. Parsing checks the format and
 * version first, then each catalog, then the transfer limits, and stops at the first problem with
 * a message naming its JSON path. Writing emits the same fields, leaving out the remote pair when
 * it is unset.
 */
#include "engine/content/RuntimeSettings.h"

#include <nlohmann/json.hpp>

#include "engine/core/JsonReader.h"

namespace engine {

using nlohmann::json;

namespace {

// Returns false so that a caller can report and leave in one statement. A first catalog without an
// id gives "settings: $.catalogs[0].internalId: missing".
bool Fail(std::string& error, const std::string& path, const std::string& what) {
  error = "settings: " + path + ": " + what;
  return false;
}

// An absent key succeeds and leaves `out` as it was, so the member's default stands; a present
// value of another type, null included, fails.
bool ReadOptionalString(const json& object, const char* key, const std::string& path, std::string& out,
                        std::string& error) {
  const auto found = object.find(key);
  if (found == object.end()) return true;
  if (!found->is_string()) return Fail(error, path + "." + key, "expected a string");
  out = found->get<std::string>();
  return true;
}

// Both bounds are inclusive, and absence keeps the default. With 1 to 64, 64 passes while 65 and
// 3.0 fail, since a number written with a fraction is not an integer to the JSON library.
bool ReadInt(const json& root, const char* key, int low, int high, int& out, std::string& error) {
  const auto found = root.find(key);
  if (found == root.end()) return true;
  if (!found->is_number_integer() || found->get<std::int64_t>() < low || found->get<std::int64_t>() > high) {
    return Fail(error, std::string("$.") + key, "expected a whole number from " + std::to_string(low) + " to " +
                                                    std::to_string(high));
  }
  out = found->get<int>();
  return true;
}

}  // namespace

bool RuntimeSettings::Parse(std::string_view text, RuntimeSettings& out, std::string& error) {
  json root;
  std::string problem;
  if (JsonReader::Parse(text, root, problem) == JsonReader::Result::TooDeep) return Fail(error, "$", problem);
  if (root.is_discarded()) return Fail(error, "$", "not JSON");
  if (!root.is_object()) return Fail(error, "$", "expected an object");
  const auto format = root.find("format");
  if (format == root.end() || !format->is_string() || format->get<std::string>() != kFormat) {
    return Fail(error, "$.format", "expected \"" + std::string(kFormat) + "\"");
  }
  const auto version = root.find("version");
  if (version == root.end() || !version->is_number_integer() || version->get<int>() != kVersion) {
    return Fail(error, "$.version", "expected " + std::to_string(kVersion));
  }
  // Filled locally and moved to `out` only at the end, so a failed parse leaves the caller's
  // settings untouched.
  RuntimeSettings settings;
  const auto catalogs = root.find("catalogs");
  if (catalogs == root.end() || !catalogs->is_array() || catalogs->empty()) {
    return Fail(error, "$.catalogs", "expected a non-empty array");
  }
  for (std::size_t i = 0; i < catalogs->size(); ++i) {
    const json& item = (*catalogs)[i];
    const std::string path = "$.catalogs[" + std::to_string(i) + "]";
    if (!item.is_object()) return Fail(error, path, "expected an object");
    Catalog catalog;
    if (!ReadOptionalString(item, "primaryKey", path, catalog.primaryKey, error) ||
        !ReadOptionalString(item, "internalId", path, catalog.internalId, error) ||
        !ReadOptionalString(item, "remoteHash", path, catalog.remoteHash, error) ||
        !ReadOptionalString(item, "remoteCatalog", path, catalog.remoteCatalog, error)) {
      return false;
    }
    // Catches an absent id and an explicitly empty one alike, as both leave the string empty.
    if (catalog.internalId.empty()) return Fail(error, path + ".internalId", "missing");
    // Both set or both empty passes; exactly one set makes the two sides differ and fails.
    if (catalog.remoteHash.empty() != catalog.remoteCatalog.empty()) {
      return Fail(error, path, "remoteHash and remoteCatalog go together");
    }
    settings.catalogs.push_back(std::move(catalog));
  }
  if (!ReadInt(root, "maxConcurrentWebRequests", 1, 64, settings.maxConcurrentWebRequests, error)) return false;
  if (!ReadInt(root, "webRequestTimeout", 0, 86400, settings.webRequestTimeout, error)) return false;
  out = std::move(settings);
  return true;
}

std::string RuntimeSettings::ToJson() const {
  json root = json::object();
  root["format"] = kFormat;
  root["version"] = kVersion;
  json list = json::array();
  for (const Catalog& catalog : catalogs) {
    json item = {{"primaryKey", catalog.primaryKey}, {"internalId", catalog.internalId}};
    // Testing the hash alone is enough for parsed settings, where the two are set together.
    // Omitted keys read back as empty strings.
    if (!catalog.remoteHash.empty()) {
      item["remoteHash"] = catalog.remoteHash;
      item["remoteCatalog"] = catalog.remoteCatalog;
    }
    list.push_back(std::move(item));
  }
  root["catalogs"] = std::move(list);
  root["maxConcurrentWebRequests"] = maxConcurrentWebRequests;
  root["webRequestTimeout"] = webRequestTimeout;
  return root.dump(1) + "\n";
}

}  // namespace engine
