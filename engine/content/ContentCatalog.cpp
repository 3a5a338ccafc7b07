#include "engine/content/ContentCatalog.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/content/Hash128.h"
#include "engine/core/JsonReader.h"

namespace engine {

using nlohmann::json;

bool IsSafeFileName(std::string_view name) {
  if (name.empty() || name == "." || name == ".." || name.size() > 255) return false;
  for (char c : name) {
    if (c == '/' || c == '\\' || c == ':' || static_cast<unsigned char>(c) < 0x20) return false;
  }
  return true;
}

namespace {

bool Fail(std::string& error, const std::string& path, const std::string& what) {
  error = "catalog: " + path + ": " + what;
  return false;
}

bool ReadString(const json& object, const char* key, const std::string& path, bool required, std::string& out,
                std::string& error) {
  const auto found = object.find(key);
  if (found == object.end()) return required ? Fail(error, path + "." + key, "missing") : true;
  if (!found->is_string()) return Fail(error, path + "." + key, "expected a string");
  out = found->get<std::string>();
  if (required && out.empty()) return Fail(error, path + "." + key, "empty");
  return true;
}

bool ReadBundle(const json& item, const std::string& path, ContentCatalog::Bundle& bundle, std::string& error) {
  if (!item.is_object()) return Fail(error, path, "expected an object");
  if (!ReadString(item, "name", path, true, bundle.name, error)) return false;
  if (!IsSafeFileName(bundle.name)) return Fail(error, path + ".name", "not a plain file name");
  if (!ReadString(item, "internalId", path, true, bundle.internalId, error)) return false;
  if (!ReadString(item, "sha256", path, true, bundle.sha256, error)) return false;
  if (bundle.sha256.size() != 64 || !Hash128::Parse(bundle.sha256.substr(0, 32)).isValid() ||
      !Hash128::Parse(bundle.sha256.substr(32)).isValid()) {
    return Fail(error, path + ".sha256", "expected 64 hex digits");
  }
  const auto size = item.find("size");
  if (size == item.end() || !size->is_number_integer() || size->get<std::int64_t>() < 0) {
    return Fail(error, path + ".size", "expected a byte count");
  }
  bundle.size = size->get<std::int64_t>();
  return true;
}

// [address, internalId, typeIndex, [bundle indices], [label indices]]; the
// label list may be left out.
bool ReadEntry(const json& item, const std::string& path, const ContentCatalog& catalog,
               const std::vector<std::string>& types, const std::vector<std::string>& labels,
               ContentCatalog::Entry& entry, std::string& error) {
  if (!item.is_array() || item.size() < 4 || item.size() > 5) {
    return Fail(error, path, "expected [address, internalId, type, bundles, labels]");
  }
  if (!item[0].is_string() || item[0].get_ref<const std::string&>().empty()) return Fail(error, path + "[0]", "expected an address");
  if (!item[1].is_string() || item[1].get_ref<const std::string&>().empty()) return Fail(error, path + "[1]", "expected an internal id");
  if (!item[2].is_number_unsigned() || item[2].get<std::size_t>() >= types.size()) {
    return Fail(error, path + "[2]", "expected an index into types");
  }
  entry.address = item[0].get_ref<const std::string&>();
  entry.internalId = item[1].get_ref<const std::string&>();
  entry.type = types[item[2].get<std::size_t>()];
  const json& bundles = item[3];
  if (!bundles.is_array() || bundles.empty()) return Fail(error, path + "[3]", "expected bundle indices");
  entry.bundles.reserve(bundles.size());
  for (std::size_t i = 0; i < bundles.size(); ++i) {
    const json& index = bundles[i];
    const std::string at = path + "[3][" + std::to_string(i) + "]";
    if (!index.is_number_integer()) return Fail(error, at, "expected a bundle index");
    const std::int64_t value = index.get<std::int64_t>();
    if (value < 0 || static_cast<std::size_t>(value) >= catalog.bundles.size()) {
      return Fail(error, at, "no bundle " + std::to_string(value));
    }
    entry.bundles.push_back(static_cast<int>(value));
  }
  if (item.size() == 5) {
    const json& list = item[4];
    if (!list.is_array()) return Fail(error, path + "[4]", "expected label indices");
    entry.labels.reserve(list.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (!list[i].is_number_unsigned() || list[i].get<std::size_t>() >= labels.size()) {
        return Fail(error, path + "[4][" + std::to_string(i) + "]", "expected an index into labels");
      }
      entry.labels.push_back(labels[list[i].get<std::size_t>()]);
    }
  }
  return true;
}

bool ReadNames(const json& root, const char* key, std::vector<std::string>& out, std::string& error) {
  const auto found = root.find(key);
  if (found == root.end() || !found->is_array()) return Fail(error, std::string("$.") + key, "expected an array");
  for (std::size_t i = 0; i < found->size(); ++i) {
    const json& name = (*found)[i];
    if (!name.is_string() || name.get_ref<const std::string&>().empty()) {
      return Fail(error, std::string("$.") + key + "[" + std::to_string(i) + "]", "expected a name");
    }
    out.push_back(name.get<std::string>());
  }
  return true;
}

}  // namespace

bool ContentCatalog::Parse(std::string_view text, ContentCatalog& out, std::string& error) {
  json root;
  std::string problem;
  if (JsonReader::Parse(text, root, problem) == JsonReader::Result::TooDeep) return Fail(error, "$", problem);
  if (root.is_discarded()) return Fail(error, "$", "not JSON");
  if (!root.is_object()) return Fail(error, "$", "expected an object");
  ContentCatalog catalog;
  std::string format;
  if (!ReadString(root, "format", "$", true, format, error)) return false;
  if (format != kFormat) return Fail(error, "$.format", "expected \"" + std::string(kFormat) + "\"");
  const auto version = root.find("version");
  if (version == root.end() || !version->is_number_integer() || version->get<int>() != kVersion) {
    return Fail(error, "$.version", "expected " + std::to_string(kVersion));
  }
  if (!ReadString(root, "locatorId", "$", true, catalog.locatorId, error)) return false;
  const auto bundles = root.find("bundles");
  const auto entries = root.find("entries");
  if (bundles == root.end() || !bundles->is_array()) return Fail(error, "$.bundles", "expected an array");
  if (entries == root.end() || !entries->is_array()) return Fail(error, "$.entries", "expected an array");
  catalog.bundles.resize(bundles->size());
  for (std::size_t i = 0; i < bundles->size(); ++i) {
    if (!ReadBundle((*bundles)[i], "$.bundles[" + std::to_string(i) + "]", catalog.bundles[i], error)) return false;
  }
  std::vector<std::string> types;
  std::vector<std::string> labels;
  if (!ReadNames(root, "types", types, error) || !ReadNames(root, "labels", labels, error)) return false;
  catalog.entries.resize(entries->size());
  for (std::size_t i = 0; i < entries->size(); ++i) {
    if (!ReadEntry((*entries)[i], "$.entries[" + std::to_string(i) + "]", catalog, types, labels,
                   catalog.entries[i], error)) {
      return false;
    }
  }
  out = std::move(catalog);
  return true;
}

std::string ContentCatalog::ToJson() const {
  json root = json::object();
  root["format"] = kFormat;
  root["version"] = kVersion;
  root["locatorId"] = locatorId;
  json bundleArray = json::array();
  for (const Bundle& bundle : bundles) {
    bundleArray.push_back(
        {{"name", bundle.name}, {"internalId", bundle.internalId}, {"sha256", bundle.sha256}, {"size", bundle.size}});
  }
  // Types and labels are written once, in first-use order, and entries refer
  // to them by index: the catalog of a big game stays small and quick to read.
  std::vector<std::string> types;
  std::vector<std::string> labels;
  const auto indexOf = [](std::vector<std::string>& table, const std::string& name) {
    const auto found = std::find(table.begin(), table.end(), name);
    if (found != table.end()) return static_cast<std::size_t>(found - table.begin());
    table.push_back(name);
    return table.size() - 1;
  };
  json entryArray = json::array();
  for (const Entry& entry : entries) {
    json item = json::array({entry.address, entry.internalId, indexOf(types, entry.type), entry.bundles});
    if (!entry.labels.empty()) {
      json list = json::array();
      for (const std::string& label : entry.labels) list.push_back(indexOf(labels, label));
      item.push_back(std::move(list));
    }
    entryArray.push_back(std::move(item));
  }
  root["types"] = types;
  root["labels"] = labels;
  root["bundles"] = std::move(bundleArray);
  root["entries"] = std::move(entryArray);
  return root.dump() + "\n";
}

std::unique_ptr<ResourceLocator> ContentCatalog::BuildLocator(
    const std::function<std::string(std::string_view)>& expand) const {
  auto locator = std::make_unique<ResourceLocator>(locatorId);
  locator->Reserve(bundles.size() + entries.size() + 64);
  std::vector<ResourceLocationPtr> bundleLocations;
  bundleLocations.reserve(bundles.size());
  for (const Bundle& bundle : bundles) {
    BundleRequestOptions options;
    options.BundleName = bundle.name;
    options.Hash = Hash128::Parse(bundle.sha256.substr(0, 32)).ToString();
    options.Sha256 = bundle.sha256;
    options.BundleSize = bundle.size;
    const std::string fileName = bundle.internalId.substr(bundle.internalId.find_last_of("/\\") + 1);
    auto location = std::make_shared<const ResourceLocation>(expand ? expand(bundle.internalId) : bundle.internalId,
                                                             fileName, ResourceLocation::kBundleType,
                                                             std::vector<ResourceLocationPtr>{}, options);
    locator->Add(bundle.name, location);
    bundleLocations.push_back(std::move(location));
  }
  for (const Entry& entry : entries) {
    std::vector<ResourceLocationPtr> dependencies;
    dependencies.reserve(entry.bundles.size());
    for (int index : entry.bundles) dependencies.push_back(bundleLocations[static_cast<std::size_t>(index)]);
    auto location = std::make_shared<const ResourceLocation>(entry.internalId, entry.address, entry.type,
                                                             std::move(dependencies));
    locator->Add(entry.address, location);
    for (const std::string& label : entry.labels) locator->Add(label, location);
  }
  return locator;
}

}  // namespace engine
