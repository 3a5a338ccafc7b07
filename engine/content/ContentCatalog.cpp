/*
 * Writes a catalog as JSON text and builds the locator that answers lookups for it. Reading goes
 * straight to CatalogParser. Both BuildLocator overloads run the same template, which first makes
 * one location per bundle and then one per entry, whose dependencies point at those shared bundle
 * locations. Entries name their bundles by index and the template uses the indices as they are, so
 * the catalog must have been checked beforehand.
 */
#include "engine/content/ContentCatalog.h"

#include <algorithm>
#include <type_traits>

#include <nlohmann/json.hpp>

#include "engine/content/CatalogParser.h"
#include "engine/content/Hash128.h"

namespace engine {

using nlohmann::json;

bool ContentCatalog::Parse(std::string_view text, ContentCatalog& out, std::string& error) {
  return CatalogParser::Parse(text, out, error);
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
  // Gives the index of a name and appends it on first use: "A", "B", "A" answer 0, 1, 0. The
  // search is linear, which suits tables of few distinct names.
  const auto indexOf = [](std::vector<std::string>& table, const std::string& name) {
    const auto found = std::find(table.begin(), table.end(), name);
    if (found != table.end()) return static_cast<std::size_t>(found - table.begin());
    table.push_back(name);
    return table.size() - 1;
  };
  json entryArray = json::array();
  for (const Entry& entry : entries) {
    // Entries are positional: address, internal id, type index, bundle indices. A fifth element
    // with label indices follows when the entry has labels, so the length of an entry varies.
    json item = json::array({entry.address, entry.internalId, indexOf(types, entry.type), entry.bundles});
    if (!entry.labels.empty()) {
      json list = json::array();
      for (const std::string& label : entry.labels) list.push_back(indexOf(labels, label));
      item.push_back(std::move(list));
    }
    entryArray.push_back(std::move(item));
  }
  // The tables are complete once every entry has been visited, hence written here. The JSON object
  // sorts its keys, so the order of these assignments does not change the text.
  root["types"] = types;
  root["labels"] = labels;
  root["bundles"] = std::move(bundleArray);
  root["entries"] = std::move(entryArray);
  return root.dump() + "\n";
}

namespace {

using Expand = std::function<std::string(std::string_view)>;

ResourceLocationPtr BundleLocation(const ContentCatalog::Bundle& bundle, const Expand& expand) {
  BundleRequestOptions options;
  options.BundleName = bundle.name;
  // The first 32 of the 64 hex digits, 128 bits, serve as the bundle's hash; the full digest
  // travels beside it.
  options.Hash = Hash128::Parse(bundle.sha256.substr(0, 32)).ToString();
  options.Sha256 = bundle.sha256;
  options.BundleSize = bundle.size;
  // Without a separator find_last_of gives npos, and adding 1 wraps to 0, so the whole id is the
  // file name. "{Host}/a/b.bundle" gives "b.bundle".
  const std::string fileName = bundle.internalId.substr(bundle.internalId.find_last_of("/\\") + 1);
  return std::make_shared<const ResourceLocation>(expand ? expand(bundle.internalId) : bundle.internalId, fileName,
                                                  ResourceLocation::kBundleType, std::vector<ResourceLocationPtr>{},
                                                  options);
}

// Copies the entry strings out of a catalog that stays, moves them out of one
// that is used up (on a big catalog that is a large share of the work).
template <class Catalog>
std::unique_ptr<ResourceLocator> MakeLocator(Catalog& catalog, const Expand& expand) {
  constexpr bool kMove = !std::is_const_v<Catalog>;
  auto locator = std::make_unique<ResourceLocator>(catalog.locatorId);
  locator->Reserve(catalog.bundles.size() + catalog.entries.size() + 64);
  std::vector<ResourceLocationPtr> bundleLocations;
  bundleLocations.reserve(catalog.bundles.size());
  for (const ContentCatalog::Bundle& bundle : catalog.bundles) {
    // Kept in catalog order, so the indices in entry.bundles can address this vector directly.
    bundleLocations.push_back(BundleLocation(bundle, expand));
    locator->Add(bundle.name, bundleLocations.back());
  }
  for (auto& entry : catalog.entries) {
    std::vector<ResourceLocationPtr> dependencies;
    dependencies.reserve(entry.bundles.size());
    for (int index : entry.bundles) dependencies.push_back(bundleLocations[static_cast<std::size_t>(index)]);
    ResourceLocationPtr location;
    if constexpr (kMove) {
      location = std::make_shared<const ResourceLocation>(std::move(entry.internalId), std::move(entry.address),
                                                          entry.type, std::move(dependencies));
    } else {
      location = std::make_shared<const ResourceLocation>(entry.internalId, entry.address, entry.type,
                                                          std::move(dependencies));
    }
    // The key is read back from the location because entry.address may have been moved from just
    // above.
    locator->Add(location->PrimaryKey(), location);
    for (const std::string& label : entry.labels) locator->Add(label, location);
  }
  return locator;
}

}  // namespace

std::unique_ptr<ResourceLocator> ContentCatalog::BuildLocator(const Expand& expand) const& {
  return MakeLocator(*this, expand);
}

std::unique_ptr<ResourceLocator> ContentCatalog::BuildLocator(const Expand& expand) && {
  // Inside the && overload *this is a non-const lvalue, so Catalog deduces to a non-const type and
  // kMove becomes true.
  return MakeLocator(*this, expand);
}

}  // namespace engine
