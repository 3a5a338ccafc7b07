#pragma once

#include <vector>

#include "engine/content/ContentOperation.h"
#include "engine/content/ContentSystem.h"
#include "engine/web/WebRequest.h"

namespace engine {

// The catalog update check: per catalog with a remote hash, fetch the hash;
// when it differs from the cached copy's (or there is no copy), fetch the
// catalog, check its text against the hash, parse it, store it as the cached
// copy and install its locator. Any failure (transfer, error status, a hash
// that is not 32 hex digits, a catalog that does not match or parse) fails
// the check and stores nothing for that catalog.
class CatalogUpdateOperation : public ContentOperation {
  ENGINE_OBJECT(CatalogUpdateOperation, ContentOperation)

 public:
  CatalogUpdateOperation();

  void Step() override;

 private:
  struct Check {
    ContentSystem::CatalogRecord record;
    Ref<WebRequest> hashRequest;
    Ref<WebRequest> catalogRequest;
    std::string remoteHash;
    bool done = false;
  };
  bool Advance(Check& check);
  void AbortAll();

  std::vector<Check> checks_;
};

}  // namespace engine
