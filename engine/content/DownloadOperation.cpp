#include "engine/content/DownloadOperation.h"

namespace engine {

DownloadOperation::DownloadOperation(std::vector<ResourceLocationPtr> bundleLocations)
    : ContentOperation("DownloadDependencies"), pending_(std::move(bundleLocations)) {
  // Requests are taken now so the sizes count from the first status read.
  bundles_.Acquire(pending_);
  last_ = bundles_.Status();
}

void DownloadOperation::Step() {
  if (isDone()) return;
  last_ = bundles_.Status();
  if (!bundles_.AllFinished()) return;
  const std::string error = bundles_.FirstError();
  bundles_.ReleaseAll();
  if (error.empty()) {
    Succeed();
  } else {
    Fail(error);
  }
}

DownloadStatus DownloadOperation::GetDownloadStatus() const {
  DownloadStatus status = last_;
  status.IsDone = isDone();
  return status;
}

}  // namespace engine
