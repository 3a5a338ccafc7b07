#pragma once

// Internal to engine/core: the operation behind a scene unload.

#include "engine/core/AsyncOperation.h"

namespace engine {

class SceneUnloadOperation : public AsyncOperation {
  ENGINE_OBJECT(SceneUnloadOperation, AsyncOperation)

 public:
  explicit SceneUnloadOperation(int sceneHandle) : sceneHandle_(sceneHandle) {}
  int sceneHandle() const { return sceneHandle_; }
  void Finish() { Complete(); }

 private:
  int sceneHandle_;
};

}  // namespace engine
