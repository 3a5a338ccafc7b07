#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The runtime settings document ("settings_" + hash + ".json", docs/formats.md):
// which catalogs to load and how transfers run.
struct RuntimeSettings {
  static constexpr const char* kFormat = "corvane-settings";
  static constexpr int kVersion = 1;
  static constexpr const char* kMainCatalogKey = "AddressablesMainContentCatalog";

  struct Catalog {
    std::string primaryKey = kMainCatalogKey;
    // The catalog shipped with the settings: a catalog bundle (".bundle") or a
    // plain catalog (".json"); relative ids are relative to the settings file.
    std::string internalId;
    // Optional: where the current hash and catalog of this build live on the
    // server; empty means the catalog is never checked for updates.
    std::string remoteHash;
    std::string remoteCatalog;
  };

  std::vector<Catalog> catalogs;
  int maxConcurrentWebRequests = 3;  // bundle transfers at once, 1..64
  // Seconds without data that end a bundle transfer (the whole limit of a
  // catalog check); 0 = none, also when absent (corvane-content writes 30).
  int webRequestTimeout = 0;

  static bool Parse(std::string_view text, RuntimeSettings& out, std::string& error);
  std::string ToJson() const;
};

}  // namespace engine
