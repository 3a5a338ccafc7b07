/*
 * Stores a load request and, once its scene is built, the handle and frame that
 * SceneManager::EndOfFrame needs to activate it.
 */
#include "engine/core/SceneLoadOperation.h"

namespace engine {

SceneLoadOperation::SceneLoadOperation(std::string sceneName, LoadSceneMode mode, bool asynchronous)
    : sceneName_(std::move(sceneName)), mode_(mode), asynchronous_(asynchronous) {}

void SceneLoadOperation::MarkBuilt(int sceneHandle, int frame) {
  built_ = true;
  sceneHandle_ = sceneHandle;
  builtFrame_ = frame;
  SetProgress(0.9f);
}

}  // namespace engine
