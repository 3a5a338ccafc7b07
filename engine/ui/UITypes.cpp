/*
 * Describes the UI classes to the type registry, so that their properties and methods can be
 * reached by name. The click event and its persistent calls are registered first, then the
 * controls. EnsureUITypesRegistered is the entry for the global registry: it adds the core types
 * and then the UI types once, and seals the registry on each call.
 */
#include "engine/ui/UITypes.h"

#include <string>

#include "engine/core/Debug.h"
#include "engine/reflect/EngineTypes.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/Button.h"

namespace engine {
namespace {

constexpr const char* kModule = "Engine";

void RegisterEvents(TypeRegistry& r) {
  r.Class<PersistentCall>(kModule, "PersistentCall", {.isRecord = true})
      .Constructor<>()
      .Property<&PersistentCall::getTarget, &PersistentCall::setTarget>("target", {.serialized = true})
      .Property<&PersistentCall::getMethodName, &PersistentCall::setMethodName>("methodName", {.serialized = true});
  using E = ButtonClickedEvent;
  // Only the persistent calls are marked serialized; run-time listeners show up just as a count.
  // The AddListener wrapper drops the token, so a script removes a listener by passing the same
  // function again.
  r.Class<E>(kModule, "ButtonClickedEvent", {.isRecord = true})
      .Constructor<>()
      .Property<[](E& e) { return e.persistentCalls(); },
                [](E& e, std::vector<Ref<PersistentCall>> c) { e.setPersistentCalls(std::move(c)); }>(
          "persistentCalls", {.doc = "Calls by method name set up in documents", .serialized = true})
      .Method<[](E& e, Callback<void()> f) { e.AddListener(std::move(f)); }>("AddListener")
      .Method<[](E& e, Callback<void()> f) { e.RemoveListener(f); }>(
          "RemoveListener", {.doc = "Removes the listener added with the same function value"})
      .Method<&E::RemoveAllListeners>("RemoveAllListeners")
      .Method<&E::Invoke>("Invoke")
      .Method<&E::GetPersistentEventCount>("GetPersistentEventCount")
      .Property<&E::listenerCount>("listenerCount");
}

void RegisterControls(TypeRegistry& r) {
  // The property reads the stored flag, while the IsInteractable method is virtual and so answers
  // with a derived class's override if there is one.
  r.Class<Selectable>(kModule, "Selectable")
      .Property<&Selectable::interactable, &Selectable::setInteractable>("interactable", {.serialized = true})
      .Method<&Selectable::IsInteractable>("IsInteractable")
      .Method<&Selectable::IsActive>("IsActive");
  r.Class<Button>(kModule, "Button")
      .Property<&Button::onClick, &Button::setOnClick>("onClick", {.serialized = true})
      .Method<&Button::Press>("Press", {.doc = "Clicks the button if it is active and interactable"})
      .Method<&Button::OnPointerClick>("OnPointerClick");
}

}  // namespace

void RegisterUITypes(TypeRegistry& registry) {
  RegisterEvents(registry);
  RegisterControls(registry);
}

void EnsureUITypesRegistered() {
  // The initializer of a static local runs once, even if several threads arrive together, and it
  // keeps core types ahead of UI types.
  static const bool once = [] {
    EnsureEngineTypesRegistered();
    RegisterUITypes(TypeRegistry::Global());
    return true;
  }();
  (void)once;
  // Sealing stays outside the one-time block, so it repeats on later calls. Problems are logged
  // and do not stop the caller.
  for (const std::string& problem : TypeRegistry::Global().Seal()) Debug::LogError("type registry: " + problem);
}

}  // namespace engine
