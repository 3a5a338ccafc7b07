/*
 * Owns the single facade in a function-local slot, which is filled on first access and emptied by
 * a reset.
 */
#include "host/boot/AppFacade.h"

#include <memory>

#include "host/boot/NotiConst.h"
#include "host/boot/StartUpCommand.h"

namespace Corvane {
namespace {
std::unique_ptr<AppFacade>& Slot() {
  static std::unique_ptr<AppFacade> _instance;
  return _instance;
}
}  // namespace

AppFacade& AppFacade::Instance() {
  std::unique_ptr<AppFacade>& slot = Slot();
  if (!slot) {
    slot.reset(new AppFacade());
    // Runs after the slot is filled, so an Instance() call made during set-up gets this object
    // instead of starting another.
    slot->InitFramework();
  }
  return *slot;
}

void AppFacade::InitFramework() {
  // Must come first: it sets m_controller, which RegisterCommand dereferences.
  Facade::InitFramework();
  RegisterCommand<StartUpCommand>(NotiConst::START_UP);
}

void AppFacade::StartUp() {
  SendMessageCommand(NotiConst::START_UP);
  RemoveMultiCommand({NotiConst::START_UP});
}

void AppFacade::Reset() {
  ForgetManagers();
  Controller::Instance().Clear();
  Slot().reset();
}

}  // namespace Corvane
