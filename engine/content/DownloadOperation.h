#pragma once

#include "engine/content/BundleSet.h"
#include "engine/content/ContentOperation.h"

namespace engine {

// Brings bundles into the bundle cache. Finishes once every transfer ended:
// succeeded when all bundles are cached, failed (with the first error) when
// any is not; bundles that did arrive stay cached either way.
class DownloadOperation : public ContentOperation {
  ENGINE_OBJECT(DownloadOperation, ContentOperation)

 public:
  explicit DownloadOperation(std::vector<ResourceLocationPtr> bundleLocations);

  void Step() override;
  void OnReleased() override { bundles_.ReleaseAll(); }
  DownloadStatus GetDownloadStatus() const override;

 private:
  std::vector<ResourceLocationPtr> pending_;
  BundleSet bundles_;
  DownloadStatus last_;
};

}  // namespace engine
