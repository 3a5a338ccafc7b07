/*
 * Interface of a command, which the controller creates for one message.
 */
#pragma once

namespace Corvane {

class IMessageLua;

class ICommand {
 public:
  virtual ~ICommand() = default;
  virtual void Execute(const IMessageLua& message) = 0;
};

}  // namespace Corvane
