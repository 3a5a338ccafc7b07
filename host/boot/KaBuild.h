#pragma once

#include <string>

#include "engine/core/Object.h"

namespace Corvane {

// Update-host addresses and the content version, visible to scripts. The
// release host comes from the build settings (HostSettings).
class KaBuild : public engine::Object {
  ENGINE_OBJECT(KaBuild, engine::Object)

 public:
  static std::string& catalog_url();
  static std::string& bg_url();
  static std::string getCatalogURL() { return catalog_url(); }
  // Downloaded catalogs.
  static std::string getCatalogPath();
  // The asset system's own catalog cache.
  static std::string getAACatalogPath();
  static int getVersion() { return 4; }
};

}  // namespace Corvane
