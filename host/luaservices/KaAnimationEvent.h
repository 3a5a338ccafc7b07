#pragma once

#include <string_view>

#include "engine/core/Behaviour.h"
#include "engine/reflect/Callback.h"
#include "host/luaservices/ScriptFunction.h"

namespace Corvane {

// Target of the animation events of this object's clips: each callback
// calls the Lua function set by SetLuaFunc, in protected mode, with its one
// argument, while the function is alive.
class KaAnimationEvent : public engine::Behaviour {
  ENGINE_OBJECT(KaAnimationEvent, engine::Behaviour)

 public:
  KaAnimationEvent() = default;

  void SetLuaFunc(engine::Callback<void()> func) { luaFunc = ScriptFunction::From(func); }
  void CallbackInt(int frame);
  void CallbackString(std::string_view msg);
  void CallbackObject(engine::Object* obj);

  std::uint32_t UsedHooks() const override { return engine::FrameHooks::None; }
  void OnDestroy() override { luaFunc.Release(); }

 private:
  ScriptFunction luaFunc;
};

}  // namespace Corvane
