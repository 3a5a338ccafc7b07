/*
 * Prepares the host object on waking and shuts the Lua host down on destruction.
 */
#include "host/boot/GameManager.h"

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Screen.h"
#include "host/boot/AppConst.h"
#include "host/luahost/LuaManager.h"

namespace Corvane {

bool GameManager::initialize = false;

void GameManager::Awake() {
  engine::SceneManager::DontDestroyOnLoad(gameObject());
  engine::Screen::setSleepTimeout(engine::SleepTimeout::NeverSleep);
  engine::Application::setTargetFrameRate(AppConst::GameFrameRate);
  // The Lua manager must already be registered here; otherwise the start is skipped, not retried
  // by this class, and initialize still becomes true.
  if (LuaManager* lua = luaManager()) lua->InitStart();
  initialize = true;
}

void GameManager::OnDestroy() {
  if (LuaManager* lua = luaManager()) lua->Close();
  engine::Debug::Log("~GameManager was destroyed");
}

}  // namespace Corvane
