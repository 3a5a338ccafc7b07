/*
 * Loads a scene out of a bundle as a small state machine driven by repeated Step calls. The first
 * call requests the bundles, later ones wait for them, and then the scene text goes to the content
 * scene source and SceneManager is told to load it by name. From there Step watches that load
 * until it can report the outcome. Failures after the bundles were requested release them; on
 * success they stay held until OnReleased.
 */
#include "engine/content/ContentSceneOperation.h"

#include "engine/content/AssetDecoders.h"
#include "engine/content/ContentSceneSource.h"
#include "engine/content/ContentSystem.h"
#include "engine/core/SceneLoadOperation.h"

namespace engine {

ContentSceneOperation::ContentSceneOperation(ResourceLocationPtr location, LoadSceneMode mode, bool activateOnLoad,
                                             int priority)
    : ContentOperation("LoadScene " + location->PrimaryKey()),
      location_(std::move(location)),
      mode_(mode),
      activateOnLoad_(activateOnLoad),
      priority_(priority) {}

void ContentSceneOperation::StartSceneLoad() {
  std::string error;
  ContentBundle* bundle = bundles_.at(0)->Open(error);
  std::string text;
  const std::string id = ContentSystem::instance().TransformInternalId(*location_);
  if (bundle == nullptr || !bundle->ReadText(AssetDecoders::EntryPath(id), text, error)) {
    bundles_.ReleaseAll();
    Fail(error);
    return;
  }
  const std::string& name = location_->PrimaryKey();
  // The document has to be in place before LoadSceneAsync, which is given just the name and
  // depends on the registered scene source for the text.
  ContentSystem::instance().sceneSource().Put(name, std::move(text), Ref<ContentBundle>(bundle));
  sceneLoad_ = SceneManager::LoadSceneAsync(name, mode_);
  if (!sceneLoad_) {
    bundles_.ReleaseAll();
    Fail("scene " + name + " could not be started");
    return;
  }
  sceneLoad_->setPriority(priority_);
  sceneLoad_->setAllowSceneActivation(activateOnLoad_);
  scene = SceneInstance(name, sceneLoad_);
}

void ContentSceneOperation::Step() {
  if (isDone()) return;
  if (!started_) {
    started_ = true;
    if (!location_->HasDependencies() || !location_->Dependencies().front()->IsBundle()) {
      Fail("scene location " + location_->PrimaryKey() + " names no bundle");
      return;
    }
    bundles_.Acquire(BundleSet::BundlesOf({location_}));
  }
  if (!sceneLoad_) {
    last_ = bundles_.Status();
    if (!bundles_.AllFinished()) return;
    if (const std::string error = bundles_.FirstError(); !error.empty()) {
      bundles_.ReleaseAll();
      Fail(error);
      return;
    }
    StartSceneLoad();
    return;
  }
  const auto* load = dynamic_cast<const SceneLoadOperation*>(sceneLoad_.get());
  // Without the concrete type, progress stands in: 0.9 or more counts as built.
  const bool built = load != nullptr ? load->built() : sceneLoad_->progress() >= 0.9f;
  // A load that ended without being built has failed; this must be ruled out before isDone() is
  // taken as success below.
  if (sceneLoad_->isDone() && !built) {
    bundles_.ReleaseAll();
    Fail("scene " + location_->PrimaryKey() + " could not be built");
    return;
  }
  if (sceneLoad_->isDone() || (!activateOnLoad_ && built)) Succeed();
}

DownloadStatus ContentSceneOperation::GetDownloadStatus() const {
  DownloadStatus status = last_;
  status.IsDone = isDone();
  return status;
}

float ContentSceneOperation::PercentComplete() const {
  if (isDone()) return 1.0f;
  // The download fills the first half and the scene load the second: a load at 0.4 shows as 0.7.
  if (sceneLoad_) return 0.5f + 0.5f * sceneLoad_->progress();
  const DownloadStatus download = last_;
  return download.TotalBytes > 0 ? 0.5f * download.Percent() : 0.0f;
}

}  // namespace engine
