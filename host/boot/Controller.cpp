/*
 * Routes each message by name, either to a freshly made command or, when none is bound, to the
 * views subscribed to that name. Both tables share one non-recursive mutex, held during look-up
 * and released before a command or view runs, so those may call back into the controller.
 */
#include "host/boot/Controller.h"

#include <algorithm>

#include "host/boot/IMessageLua.h"
#include "host/boot/IView.h"

namespace Corvane {

Controller& Controller::Instance() {
  // Function-local static: creation is thread-safe, which is what the
  // static lock of the original design guarded.
  static Controller m_instance;
  return m_instance;
}

void Controller::RegisterCommand(std::string commandName, CommandFactory commandType) {
  std::lock_guard<std::mutex> lock(m_syncRoot);
  // A second registration under the same name replaces the first.
  m_commandMap[std::move(commandName)] = std::move(commandType);
}

void Controller::RemoveCommand(std::string_view commandName) {
  std::lock_guard<std::mutex> lock(m_syncRoot);
  auto found = m_commandMap.find(commandName);
  if (found != m_commandMap.end()) m_commandMap.erase(found);
}

bool Controller::HasCommand(std::string_view commandName) const {
  std::lock_guard<std::mutex> lock(m_syncRoot);
  return m_commandMap.find(commandName) != m_commandMap.end();
}

void Controller::RegisterViewCommand(IView* view, const std::vector<std::string>& commandNames) {
  if (view == nullptr) return;
  std::lock_guard<std::mutex> lock(m_syncRoot);
  // Creates the view's entry on first use; names it already has are skipped, so a view hears a
  // message once however often it registers.
  std::vector<std::string>& names = m_viewCmdMap[view];
  for (const std::string& name : commandNames) {
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  }
}

void Controller::RemoveViewCommand(IView* view, const std::vector<std::string>& commandNames) {
  std::lock_guard<std::mutex> lock(m_syncRoot);
  auto found = m_viewCmdMap.find(view);
  if (found == m_viewCmdMap.end()) return;
  std::vector<std::string>& names = found->second;
  for (const std::string& name : commandNames) std::erase(names, name);
  // Drops the view's key with its last name: after registering A and B, removing A keeps the entry
  // and removing B erases it.
  if (names.empty()) m_viewCmdMap.erase(found);
}

void Controller::ExecuteCommand(const IMessageLua& message) {
  std::unique_ptr<ICommand> command;
  std::vector<IView*> views;
  {
    std::lock_guard<std::mutex> lock(m_syncRoot);
    auto found = m_commandMap.find(message.Name());
    if (found != m_commandMap.end()) {
      // The factory runs under the lock, so a command's constructor must not call the controller;
      // Execute may.
      command = found->second();
    } else {
      for (const auto& [view, names] : m_viewCmdMap) {
        // Views are collected in the map's pointer order, not in order of registration.
        if (std::find(names.begin(), names.end(), message.Name()) != names.end()) views.push_back(view);
      }
    }
  }
  if (command) {
    command->Execute(message);
    return;
  }
  for (IView* view : views) view->OnMessage(message);
}

void Controller::Clear() {
  std::lock_guard<std::mutex> lock(m_syncRoot);
  m_commandMap.clear();
  m_viewCmdMap.clear();
}

}  // namespace Corvane
