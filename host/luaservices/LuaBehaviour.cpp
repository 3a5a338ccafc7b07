/*
 * Connects button clicks to script functions through a slot shared by the `buttons` map and the
 * button's listener. Releasing the slot silences the listener without detaching it, and
 * destruction does so for every stored name.
 */
#include "host/luaservices/LuaBehaviour.h"

#include <stdexcept>

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "host/luaservices/Util.h"

namespace Corvane {

void LuaBehaviour::AddClick(engine::GameObject* go, engine::Callback<void()> luafunc) {
  if (go == nullptr || !go->IsAlive() || !luafunc) return;
  const std::string& name = go->name();
  // Checked before anything is stored, so a duplicate leaves the map and the Button unchanged. The
  // key is the name, so two objects with equal names collide.
  if (buttons.find(name) != buttons.end())
    throw std::runtime_error("LuaBehaviour.AddClick: a click for \"" + name + "\" is already added");
  auto slot = std::make_shared<ScriptFunction>(ScriptFunction::From(luafunc));
  buttons.emplace(name, slot);
  engine::Button* button = go->GetComponent<engine::Button>();
  if (button == nullptr) {
    engine::Debug::LogWarning("LuaBehaviour.AddClick: \"" + name + "\" has no Button");
    return;
  }
  // Capturing the shared_ptr by value keeps the slot valid after RemoveClick erases the map entry.
  button->onClick()->AddListener([slot] { slot->Call(); });
}

void LuaBehaviour::RemoveClick(engine::GameObject* go) {
  if (go == nullptr || !go->IsAlive()) return;
  auto found = buttons.find(go->name());
  if (found == buttons.end()) return;
  found->second->Release();
  buttons.erase(found);
}

void LuaBehaviour::ClearClick() {
  for (auto& entry : buttons) entry.second->Release();
  buttons.clear();
}

void LuaBehaviour::OnDestroy() {
  const std::string objectName = gameObject() != nullptr ? gameObject()->name() : name();
  ClearClick();
  Util::ClearMemory();
  engine::Debug::Log("~" + objectName + " was destroy!");
}

}  // namespace Corvane
