#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "tools/corvane-content/ContentProject.h"
#include "tools/corvane-content/ContentSigner.h"

namespace corvane::content {

// Builds a content project into an output folder:
//   <out>/<group>_<v>.bundle         remote group bundles; v: first 32 hex digits of their SHA-256
//   <out>/local/<group>_<v>.bundle   local group bundles (ship in StreamingAssets/bundles)
//   <out>/<h>.bundle                 the catalog bundle ("catalog.json" inside)
//   <out>/<h>.hash                   h: the MD5 of the catalog text
//   <out>/settings_<h>.json          runtime settings naming the catalog
//   <out>/<h>.sig                    with a signer: the catalog text's signature
// The same project gives the same bytes.
class ContentBuilder {
 public:
  struct Result {
    std::string catalogHash;
    std::vector<std::string> files;  // relative to the output folder, sorted
  };

  // `progress` (may be null) gets one line per group and one per 100 assets;
  // `signer` (may be null) signs the catalog.
  static bool Build(const ContentProject& project, const std::string& outDir, std::ostream* progress, Result& result,
                    std::string& error, const ContentSigner* signer = nullptr);
};

}  // namespace corvane::content
