/*
 * Carries one scene load through SceneManager's queue, from request to completion. MarkBuilt comes
 * first, from LoadScene at once or from EndOfFrame for an asynchronous load, and Finish follows
 * activation.
 */
#pragma once

// Internal to engine/core: the operation behind a scene load.

#include <string>

#include "engine/core/AsyncOperation.h"
#include "engine/core/SceneManager.h"

namespace engine {

class SceneLoadOperation : public AsyncOperation {
  ENGINE_OBJECT(SceneLoadOperation, AsyncOperation)

 public:
  SceneLoadOperation(std::string sceneName, LoadSceneMode mode, bool asynchronous);

  const std::string& sceneName() const { return sceneName_; }
  LoadSceneMode mode() const { return mode_; }
  bool asynchronous() const { return asynchronous_; }
  int sceneHandle() const { return sceneHandle_; }
  bool built() const { return built_; }
  int builtFrame() const { return builtFrame_; }

  void MarkBuilt(int sceneHandle, int frame);
  void Finish() { Complete(); }
  // Completes just as Finish does; a failed build shows only in built() staying false and
  // sceneHandle() staying 0.
  void Fail() { Complete(); }

 private:
  std::string sceneName_;
  LoadSceneMode mode_;
  bool asynchronous_;
  bool built_ = false;
  int sceneHandle_ = 0;
  int builtFrame_ = -1;
};

}  // namespace engine
