#include "host/bridges/SdkManager.h"

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "host/bridges/JavaInterface.h"

namespace Corvane {

void SdkManager::Awake() {
  engine::SceneManager::DontDestroyOnLoad(gameObject());
  try {
    JavaInterface::Init();
  } catch (const std::exception& error) {
    // No native side (desktop or iOS run): nothing will call back.
    engine::Debug::LogError(std::string("SdkManager: ") + error.what());
  }
}

void SdkManager::Update() {
  if (JavaInterface::callback != nullptr) JavaInterface::callback->Update();
}

}  // namespace Corvane
