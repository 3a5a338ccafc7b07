#include "host/binding/HostInstall.h"

#include <memory>

#include "host/assets/AddressablesManager.h"
#include "host/binding/HostBindings.h"
#include "host/boot/AppFacade.h"
#include "host/boot/StartUpCommand.h"
#include "host/luahost/LuaManager.h"

namespace Corvane {

void InstallHost() {
  LuaManager::SetBindingStep(&BindHostTypes);
  // The asset manager holds the Lua cache: asking for it is what brings it
  // up, at the latest when InitStart loads the update overlay.
  LuaManager::SetScriptSourceProvider(
      []() -> ILuaScriptSource* { return &VeViruzirudo::AddressablesManager::Instance()->LuaCache(); });
  AppFacade::SetStartUpCommand([] { return std::unique_ptr<ICommand>(new StartUpCommand()); });
}

}  // namespace Corvane
