/*
 * Forwards commands and messages to the controller and keeps the managers in a static table shared
 * by all facades. InitFramework must run before any command call, because m_controller is null
 * until then.
 */
#include "host/boot/Facade.h"

#include "host/boot/Message.h"

namespace Corvane {

Facade::Facade() = default;

void Facade::InitFramework() { m_controller = &Controller::Instance(); }

Facade::ManagerMap& Facade::Managers() {
  static ManagerMap m_Managers;
  return m_Managers;
}

engine::Ref<engine::GameObject>& Facade::CachedGameManager() {
  static engine::Ref<engine::GameObject> m_GameManager;
  return m_GameManager;
}

void Facade::ForgetManagers() {
  Managers().clear();
  CachedGameManager().Reset();
}

void Facade::RegisterCommand(std::string commandName, Controller::CommandFactory commandType) {
  m_controller->RegisterCommand(std::move(commandName), std::move(commandType));
}

void Facade::RemoveCommand(std::string_view commandName) { m_controller->RemoveCommand(commandName); }

bool Facade::HasCommand(std::string_view commandName) const { return m_controller->HasCommand(commandName); }

void Facade::RemoveMultiCommand(const std::vector<std::string>& commandNames) {
  for (const std::string& name : commandNames) RemoveCommand(name);
}

void Facade::SendMessageCommand(std::string message, engine::Value body) {
  // The message is a temporary that lives until dispatch returns; a command or view that needs it
  // later must copy what it wants.
  m_controller->ExecuteCommand(Message(std::move(message), std::move(body)));
}

void Facade::AddManager(const std::string& typeName, engine::Component* obj) {
  // The first component stored under a name wins; null and later ones are ignored.
  if (obj == nullptr || Managers().count(typeName) != 0) return;
  Managers()[typeName] = engine::Ref<engine::Component>(obj);
}

void Facade::RemoveManager(std::string_view typeName) {
  auto found = Managers().find(typeName);
  if (found == Managers().end()) return;
  // This copy keeps the reference after the erase, so the name is already free when Destroy is
  // called.
  engine::Ref<engine::Component> manager = found->second;
  Managers().erase(found);
  if (manager->IsAlive()) engine::Object::Destroy(manager.get());
}

engine::GameObject* Facade::AppGameManager() {
  engine::Ref<engine::GameObject>& cached = CachedGameManager();
  // Looks the object up again when nothing is cached or the cached one has died; the result is
  // null if the scene has none.
  if (!cached || !cached->IsAlive()) cached = engine::Ref<engine::GameObject>(engine::GameObject::Find("GameManager"));
  return cached.get();
}

}  // namespace Corvane
