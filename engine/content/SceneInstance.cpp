/*
 * Looks the scene up by name on each call, and lifts the activation hold through the shared
 * operation.
 */
#include "engine/content/SceneInstance.h"

#include "engine/core/SceneManager.h"

namespace engine {

engine::Scene SceneInstance::Scene() const { return SceneManager::GetSceneByName(name_); }

AsyncOperation* SceneInstance::ActivateAsync() {
  if (operation_) operation_->setAllowSceneActivation(true);
  return operation_.get();
}

}  // namespace engine
