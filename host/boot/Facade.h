#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/reflect/Value.h"
#include "host/boot/Controller.h"

namespace Corvane {

// The manager registry: commands by message name (through the controller)
// and managers by name, the managers being components of the scene object
// named "GameManager".
class Facade {
 public:
  virtual ~Facade() = default;

  void RegisterCommand(std::string commandName, Controller::CommandFactory commandType);
  template <class T>
  void RegisterCommand(std::string commandName) {
    m_controller->RegisterCommand<T>(std::move(commandName));
  }
  void RemoveCommand(std::string_view commandName);
  bool HasCommand(std::string_view commandName) const;
  template <class T>
  void RegisterMultiCommand(const std::vector<std::string>& commandNames) {
    for (const std::string& name : commandNames) RegisterCommand<T>(name);
  }
  void RemoveMultiCommand(const std::vector<std::string>& commandNames);

  // Dispatches a message with this name and body (type empty).
  void SendMessageCommand(std::string message, engine::Value body = {});

  // The stored manager when `typeName` is taken (nothing is added); else
  // adds a new T to the manager host object and stores it. Answers the
  // manager, or nullptr when there is no manager host object.
  template <class T>
  T* AddManager(const std::string& typeName) {
    // A destroyed entry (its host object died) counts as free.
    if (auto found = Managers().find(typeName); found != Managers().end() && found->second->IsAlive()) {
      return CastManager<T>(found->second.get(), typeName);
    }
    engine::GameObject* host = AppGameManager();
    if (host == nullptr) {
      engine::Debug::LogError("AddManager " + typeName + ": no scene object named \"GameManager\"");
      return nullptr;
    }
    T* manager = host->AddComponent<T>();
    Managers()[typeName] = engine::Ref<engine::Component>(manager);
    return manager;
  }
  // Stores `obj` when the name is free.
  void AddManager(const std::string& typeName, engine::Component* obj);
  template <class T>
  T* GetManager(std::string_view typeName) const {
    auto found = Managers().find(typeName);
    if (found == Managers().end() || !found->second->IsAlive()) return nullptr;
    return CastManager<T>(found->second.get(), typeName);
  }
  // Destroys the stored component and forgets it.
  void RemoveManager(std::string_view typeName);

  // The scene object named "GameManager", found on first use and cached
  // (found again once the cached one died).
  engine::GameObject* AppGameManager();

 protected:
  Facade();
  virtual void InitFramework();
  // Forgets the managers and the cached host object (host shutdown, tests).
  static void ForgetManagers();

  Controller* m_controller = nullptr;

 private:
  using ManagerMap = std::map<std::string, engine::Ref<engine::Component>, std::less<>>;
  static ManagerMap& Managers();
  static engine::Ref<engine::GameObject>& CachedGameManager();

  template <class T>
  static T* CastManager(engine::Component* component, std::string_view typeName) {
    T* manager = component->As<T>();
    // A stored entry of another type is a programming error; say so loudly.
    if (manager == nullptr) engine::Debug::LogError("manager " + std::string(typeName) + " is of another type");
    return manager;
  }
};

}  // namespace Corvane
