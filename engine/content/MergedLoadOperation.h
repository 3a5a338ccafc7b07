#pragma once

#include "engine/content/LoadAssetOperation.h"

namespace engine {

// Several locations loaded as one: Results() in location order once all
// succeeded; the first failure fails the whole load and gives back what the
// others had loaded.
class MergedLoadOperation : public ContentOperation {
  ENGINE_OBJECT(MergedLoadOperation, ContentOperation)

 public:
  MergedLoadOperation(const std::vector<ResourceLocationPtr>& locations, TypeId type);

  void Step() override;
  void OnReleased() override;
  DownloadStatus GetDownloadStatus() const override;

 private:
  void ReleaseParts();
  std::vector<Ref<LoadAssetOperation>> parts_;
};

}  // namespace engine
