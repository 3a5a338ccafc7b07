#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/ResourceLocator.h"
#include "engine/content/SafeFileName.h"

namespace engine {

// The catalog document (docs/formats.md, "Content catalogs"): the bundles of
// a build and the entries they hold. Parsing checks everything that later
// becomes a file name or a lookup, so a malformed catalog is refused whole.
struct ContentCatalog {
  static constexpr const char* kFormat = "corvane-catalog";
  static constexpr int kVersion = 1;
  // Entry name of the catalog inside a catalog bundle.
  static constexpr const char* kEntryName = "catalog.json";

  struct Bundle {
    std::string name;        // bundle name (cache folder); one path component
    std::string internalId;  // where to load it from, "{Variable}" placeholders allowed
    std::string sha256;      // 64 hex digits: SHA-256 of the bundle file
    std::int64_t size = 0;
  };
  struct Entry {
    std::string address;
    std::string internalId;  // entry path inside its bundle (plus "#" sprite options)
    std::string type;        // engine type name
    std::vector<int> bundles;  // indices into `bundles`; the first one holds the entry
    std::vector<std::string> labels;
  };

  std::string locatorId;
  std::vector<Bundle> bundles;
  std::vector<Entry> entries;

  // False with a reason ("catalog: entries[3].bundles[0]: no bundle 7").
  static bool Parse(std::string_view text, ContentCatalog& out, std::string& error);
  // Canonical text: same catalog, same bytes.
  std::string ToJson() const;

  // The locator: each entry under its address and labels, each bundle under
  // its name. `expand` rewrites internal ids (placeholders); may be empty.
  std::unique_ptr<ResourceLocator> BuildLocator(const std::function<std::string(std::string_view)>& expand) const&;
  // The same from a catalog that is used up: its entries' ids move into the
  // locations, which leaves their addresses and internal ids empty.
  std::unique_ptr<ResourceLocator> BuildLocator(const std::function<std::string(std::string_view)>& expand) &&;
};

}  // namespace engine
