/*
 * Drives one LoadAssetOperation per location from its own Step, and settles only when every part
 * is done, so a failed part does not cut the others short. The parts then either hand over their
 * results or are all released.
 */
#include "engine/content/MergedLoadOperation.h"

namespace engine {

MergedLoadOperation::MergedLoadOperation(const std::vector<ResourceLocationPtr>& locations, TypeId type)
    : ContentOperation("LoadAssets") {
  for (const ResourceLocationPtr& location : locations) parts_.emplace_back(new LoadAssetOperation(location, type));
}

void MergedLoadOperation::Step() {
  if (isDone()) return;
  bool allDone = true;
  for (const Ref<LoadAssetOperation>& part : parts_) {
    // Step comes before the && so that every part advances on each pass; inside it, the first
    // unfinished part would stall the rest. With no parts allDone stays true and the load succeeds
    // with empty results.
    part->Step();
    allDone = allDone && part->isDone();
  }
  if (!allDone) return;
  for (const Ref<LoadAssetOperation>& part : parts_) {
    if (part->status() == AsyncOperationStatus::Failed) {
      // Copied while the part still holds its outcome, before ReleaseParts touches it.
      const std::string error = part->error();
      ReleaseParts();
      Fail(error);
      return;
    }
  }
  for (const Ref<LoadAssetOperation>& part : parts_) results.push_back(part->result);
  Succeed();
}

void MergedLoadOperation::ReleaseParts() {
  for (const Ref<LoadAssetOperation>& part : parts_) part->OnReleased();
}

void MergedLoadOperation::OnReleased() {
  results.clear();
  ReleaseParts();
}

DownloadStatus MergedLoadOperation::GetDownloadStatus() const {
  DownloadStatus status;
  for (const Ref<LoadAssetOperation>& part : parts_) {
    const DownloadStatus own = part->GetDownloadStatus();
    status.TotalBytes += own.TotalBytes;
    status.DownloadedBytes += own.DownloadedBytes;
  }
  status.IsDone = isDone();
  return status;
}

}  // namespace engine
