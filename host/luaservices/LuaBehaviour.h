#pragma once

#include <map>
#include <memory>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/reflect/Callback.h"
#include "host/luaservices/ScriptFunction.h"

namespace engine {
class GameObject;
}

namespace Corvane {

// Forwards clicks of UI buttons to Lua functions, one per button object name.
class LuaBehaviour : public engine::Behaviour {
  ENGINE_OBJECT(LuaBehaviour, engine::Behaviour)

 public:
  LuaBehaviour() = default;

  // Not used; kept for scenes that set it.
  std::string data;

  // Ignored when `go` or `luafunc` is missing. Stores `luafunc` under the
  // object's name and adds a click action to its Button calling it with no
  // arguments. A name already stored is an error (thrown to the caller).
  void AddClick(engine::GameObject* go, engine::Callback<void()> luafunc);
  // Releases and forgets the function stored under the object's name; the
  // button's action stays and then calls nothing.
  void RemoveClick(engine::GameObject* go);
  // Releases every stored function.
  void ClearClick();

  int clickCount() const noexcept { return static_cast<int>(buttons.size()); }

  std::uint32_t UsedHooks() const override { return engine::FrameHooks::None; }
  void OnDestroy() override;

 private:
  // The button's action holds the same slot, so releasing here silences it.
  std::map<std::string, std::shared_ptr<ScriptFunction>, std::less<>> buttons;
};

}  // namespace Corvane
