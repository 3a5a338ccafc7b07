#pragma once

#include "engine/content/BundleSet.h"
#include "engine/content/ContentOperation.h"
#include "engine/core/SceneManager.h"

namespace engine {

// A scene by address: waits for its bundles, hands the scene document to
// SceneManager (through the content scene source) and finishes when the
// scene is built and waiting (without activation) or active (with).
class ContentSceneOperation : public ContentOperation {
  ENGINE_OBJECT(ContentSceneOperation, ContentOperation)

 public:
  ContentSceneOperation(ResourceLocationPtr location, LoadSceneMode mode, bool activateOnLoad, int priority);

  void Step() override;
  void OnReleased() override { bundles_.ReleaseAll(); }
  DownloadStatus GetDownloadStatus() const override;
  float PercentComplete() const override;

 private:
  void StartSceneLoad();

  ResourceLocationPtr location_;
  LoadSceneMode mode_;
  bool activateOnLoad_;
  int priority_;
  bool started_ = false;
  BundleSet bundles_;
  DownloadStatus last_;
  Ref<AsyncOperation> sceneLoad_;
};

}  // namespace engine
