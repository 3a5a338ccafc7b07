#pragma once

#include "host/boot/Facade.h"

namespace Corvane {

// The process-wide facade. Created on first access; its framework set-up
// binds "StartUp" to StartUpCommand.
class AppFacade final : public Facade {
 public:
  static AppFacade& Instance();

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
