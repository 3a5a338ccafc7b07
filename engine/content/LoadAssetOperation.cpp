/*
 * Runs as a small state machine driven by repeated Step calls: the first acquires the bundles,
 * later ones poll them, and the one that finds them finished decodes the asset. Each failure after
 * the acquire releases the bundles before Fail, while success keeps them until OnReleased.
 */
#include "engine/content/LoadAssetOperation.h"

#include "engine/content/AssetDecoders.h"
#include "engine/content/ContentSystem.h"

namespace engine {

// The base is initialised first, so PrimaryKey() is read before the parameter is moved into
// location_.
LoadAssetOperation::LoadAssetOperation(ResourceLocationPtr location, TypeId type)
    : ContentOperation("LoadAsset " + location->PrimaryKey()), location_(std::move(location)), type_(type) {}

void LoadAssetOperation::Step() {
  if (isDone()) return;
  if (!started_) {
    started_ = true;
    if (!location_->HasDependencies() || !location_->Dependencies().front()->IsBundle()) {
      Fail("location " + location_->PrimaryKey() + " names no bundle to load it from");
      return;
    }
    bundles_.Acquire(BundleSet::BundlesOf({location_}));
  }
  // Copied before any release below, so GetDownloadStatus can still report the last byte counts
  // once the bundles are given back.
  last_ = bundles_.Status();
  if (!bundles_.AllFinished()) return;
  if (const std::string error = bundles_.FirstError(); !error.empty()) {
    bundles_.ReleaseAll();
    Fail(error);
    return;
  }
  std::string error;
  ContentBundle* bundle = bundles_.at(0)->Open(error);
  if (bundle == nullptr) {
    bundles_.ReleaseAll();
    Fail(error);
    return;
  }
  // The transform hook sees this location too; a changed id is read instead.
  const std::string id = ContentSystem::instance().TransformInternalId(*location_);
  if (id == location_->InternalId()) {
    result = AssetDecoders::instance().Decode(*location_, type_, *bundle, error);
  } else {
    // A temporary location with the new id; key, type and dependencies carry over, so the decoder
    // still gets the bundle opened above.
    const ResourceLocation moved(id, location_->PrimaryKey(), location_->ResourceTypeName(), location_->Dependencies());
    result = AssetDecoders::instance().Decode(moved, type_, *bundle, error);
  }
  if (!result) {
    bundles_.ReleaseAll();
    Fail(error);
    return;
  }
  Succeed();
}

void LoadAssetOperation::OnReleased() {
  result = nullptr;
  bundles_.ReleaseAll();
}

DownloadStatus LoadAssetOperation::GetDownloadStatus() const {
  DownloadStatus status = last_;
  status.IsDone = isDone();
  return status;
}

}  // namespace engine
