#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/content/ContentOperation.h"
#include "engine/content/ContentSignatureVerifier.h"
#include "engine/content/ContentSystem.h"
#include "engine/web/WebRequest.h"

namespace engine {

// The catalog update check: per catalog with a remote hash, fetch the hash;
// when it differs from the cached copy's (or there is no copy), fetch the
// catalog, check its text against the hash, parse it, store it as the cached
// copy and install its locator. Any failure (transfer, error status, a hash
// that is not 32 hex digits, a catalog that does not match or parse) fails
// the check and stores nothing for that catalog. With a content key set the
// catalog's signature (beside its hash file) is fetched with it and must
// verify before the text is parsed or stored.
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
    Ref<WebRequest> signatureRequest;  // only with a content key
    std::shared_ptr<const ContentSignatureVerifier> verifier;
    std::string remoteHash;
    bool done = false;
  };
  bool Advance(Check& check);
  // The fetched signature's text; false (after failing the operation) when
  // the transfer failed for another reason than a missing file.
  bool TakeSignature(Check& check, std::optional<std::string>& signature);
  void AbortAll();

  std::vector<Check> checks_;
};

}  // namespace engine
