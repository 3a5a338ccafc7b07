/*
 * Holds the outcome and the reference count that content operations share. Succeed and Fail do
 * nothing once the operation is done, so the first outcome stands, and both set the status before
 * calling Complete.
 */
#include "engine/content/ContentOperation.h"

#include "engine/core/Debug.h"

namespace engine {

const char* AsyncOperationStatusName(AsyncOperationStatus status) {
  switch (status) {
    case AsyncOperationStatus::Succeeded: return "Succeeded";
    case AsyncOperationStatus::Failed: return "Failed";
    default: return "None";
  }
}

DownloadStatus ContentOperation::GetDownloadStatus() const {
  DownloadStatus status;
  status.IsDone = isDone();
  return status;
}

float ContentOperation::PercentComplete() const {
  if (isDone()) return 1.0f;
  const DownloadStatus download = GetDownloadStatus();
  // Bytes alone stop at 0.9: a Percent() of 0.5 shows as 0.45, and 1 is kept for isDone().
  return download.TotalBytes > 0 ? 0.9f * download.Percent() : 0.0f;
}

bool ContentOperation::DropReference() noexcept {
  if (references_ <= 0) return false;
  --references_;
  return true;
}

void ContentOperation::Succeed() {
  if (isDone()) return;
  status_ = AsyncOperationStatus::Succeeded;
  Complete();
}

void ContentOperation::Fail(std::string error) {
  if (isDone()) return;
  status_ = AsyncOperationStatus::Failed;
  error_ = std::move(error);
  Debug::LogError(debugName_ + ": " + error_);
  Complete();
}

}  // namespace engine
