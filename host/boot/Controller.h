#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "host/boot/ICommand.h"

namespace Corvane {

class IView;
class IMessageLua;

// Command dispatcher: message name -> command type, and the views that hear
// a message name when no command is bound to it. The tables are guarded by
// a lock; commands and views run outside it.
class Controller {
 public:
  using CommandFactory = std::function<std::unique_ptr<ICommand>()>;

  static Controller& Instance();

  void RegisterCommand(std::string commandName, CommandFactory commandType);
  template <class T>
  void RegisterCommand(std::string commandName) {
    RegisterCommand(std::move(commandName), [] { return std::unique_ptr<ICommand>(new T()); });
  }
  void RemoveCommand(std::string_view commandName);
  bool HasCommand(std::string_view commandName) const;

  void RegisterViewCommand(IView* view, const std::vector<std::string>& commandNames);
  void RemoveViewCommand(IView* view, const std::vector<std::string>& commandNames);

  void ExecuteCommand(const IMessageLua& message);

  // Empties both tables (host shutdown, tests).
  void Clear();

 private:
  std::map<std::string, CommandFactory, std::less<>> m_commandMap;
  std::map<IView*, std::vector<std::string>> m_viewCmdMap;
  mutable std::mutex m_syncRoot;
};

}  // namespace Corvane
