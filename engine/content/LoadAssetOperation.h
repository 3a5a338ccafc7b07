#pragma once

#include "engine/content/BundleSet.h"
#include "engine/content/ContentOperation.h"

namespace engine {

// One asset: waits for the bundles its location depends on (downloading
// them into the cache when needed), then decodes it from the first of them.
// The bundles stay held until the last reference is released.
class LoadAssetOperation : public ContentOperation {
  ENGINE_OBJECT(LoadAssetOperation, ContentOperation)

 public:
  LoadAssetOperation(ResourceLocationPtr location, TypeId type);

  const ResourceLocationPtr& location() const noexcept { return location_; }
  TypeId requestedType() const noexcept { return type_; }

  void Step() override;
  void OnReleased() override;
  DownloadStatus GetDownloadStatus() const override;

 private:
  ResourceLocationPtr location_;
  TypeId type_;
  bool started_ = false;
  BundleSet bundles_;
  DownloadStatus last_;
};

}  // namespace engine
