#pragma once

#include "host/boot/ControllerCommand.h"

namespace Corvane {

// Bound to "StartUp": adds the message view when a "GlobalGenerator" object
// exists, then the Lua host and the game manager, in that order.
class StartUpCommand : public ControllerCommand {
 public:
  void Execute(const IMessageLua& message) override;
};

}  // namespace Corvane
