/*
 * Keeps the single facade and the start-up command factory in function-local statics. Instance()
 * builds the facade and binds "StartUp" to a lookup of that factory, so the factory may be handed
 * in before or after set-up, as long as it is there when StartUp() sends the message.
 */
#include "host/boot/AppFacade.h"

#include <memory>

#include "host/boot/NotiConst.h"
#include "engine/core/Debug.h"
#include "host/boot/ICommand.h"

namespace Corvane {
namespace {
std::unique_ptr<AppFacade>& Slot() {
  static std::unique_ptr<AppFacade> _instance;
  return _instance;
}

Controller::CommandFactory& StartUpSlot() {
  static Controller::CommandFactory factory;
  return factory;
}

// Stands in when nothing was handed in, so the omission is reported.
class MissingStartUpCommand : public ICommand {
 public:
  void Execute(const IMessageLua& /*message*/) override {
    engine::Debug::LogError("StartUp: no start-up command was installed (Corvane::InstallHost)");
  }
};
}  // namespace

AppFacade& AppFacade::Instance() {
  std::unique_ptr<AppFacade>& slot = Slot();
  if (!slot) {
    slot.reset(new AppFacade());
    // The slot is filled before set-up runs, so an Instance() call made during it gets this object
    // instead of building a second one.
    slot->InitFramework();
  }
  return *slot;
}

void AppFacade::SetStartUpCommand(Controller::CommandFactory factory) { StartUpSlot() = std::move(factory); }

void AppFacade::InitFramework() {
  Facade::InitFramework();
  RegisterCommand(NotiConst::START_UP, [] {
    const Controller::CommandFactory& factory = StartUpSlot();
    return factory ? factory() : std::unique_ptr<ICommand>(new MissingStartUpCommand());
  });
}

void AppFacade::StartUp() {
  SendMessageCommand(NotiConst::START_UP);
  RemoveMultiCommand({NotiConst::START_UP});
}

// The installed factory outlives the reset, so the next Instance() binds "StartUp" to it again.
void AppFacade::Reset() {
  ForgetManagers();
  Controller::Instance().Clear();
  Slot().reset();
}

}  // namespace Corvane
