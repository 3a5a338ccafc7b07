/*
 * Adds the start-up components to the scene and the facade. A missing "GlobalGenerator" skips only
 * the view; both managers are still stored under their ManagerName keys, where the bridges look up
 * the Lua host.
 */
#include "host/boot/StartUpCommand.h"

#include "engine/core/GameObject.h"
#include "host/boot/AppFacade.h"
#include "host/boot/AppView.h"
#include "host/boot/GameManager.h"
#include "host/boot/ManagerName.h"
#include "host/luahost/LuaManager.h"

namespace Corvane {

void StartUpCommand::Execute(const IMessageLua& /*message*/) {
  if (engine::GameObject* generator = engine::GameObject::Find("GlobalGenerator")) {
    generator->AddComponent<AppView>();
  }
  AppFacade& facade = AppFacade::Instance();
  facade.AddManager<LuaManager>(ManagerName::Lua);
  facade.AddManager<GameManager>(ManagerName::Game);
}

}  // namespace Corvane
