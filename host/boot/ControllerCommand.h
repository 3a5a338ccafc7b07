#pragma once

#include "host/boot/ICommand.h"

namespace Corvane {

// Base command: does nothing.
class ControllerCommand : public ICommand {
 public:
  void Execute(const IMessageLua& /*message*/) override {}
};

}  // namespace Corvane
