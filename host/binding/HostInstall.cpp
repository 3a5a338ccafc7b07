#include "host/binding/HostInstall.h"

#include <memory>

#include "host/binding/HostBindings.h"
#include "host/boot/AppFacade.h"
#include "host/boot/StartUpCommand.h"
#include "host/luahost/LuaManager.h"

namespace Corvane {

void InstallHost() {
  LuaManager::SetBindingStep(&BindHostTypes);
  AppFacade::SetStartUpCommand([] { return std::unique_ptr<ICommand>(new StartUpCommand()); });
}

}  // namespace Corvane
