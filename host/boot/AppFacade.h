#pragma once

#include "host/boot/Facade.h"

namespace Corvane {

// The process-wide facade. Created on first access; its framework set-up
// binds "StartUp" to the start-up command.
class AppFacade final : public Facade {
 public:
  static AppFacade& Instance();
  // The command "StartUp" runs (StartUpCommand, which adds the Lua host and
  // the game manager). It lives above this library, so the host's start-up
  // wiring hands it in (Corvane::InstallHost); asked for when StartUp runs.
  static void SetStartUpCommand(Controller::CommandFactory factory);

  // Sends "StartUp" and removes the command, so a later StartUp (a boot
  // component in another scene) does nothing.
  void StartUp();

  // Drops the managers, the cached host object and the controller's tables,
  // and makes the next Instance() set the framework up again (shutdown,
  // tests).
  static void Reset();

 protected:
  void InitFramework() override;

 private:
  AppFacade() = default;
};

}  // namespace Corvane
