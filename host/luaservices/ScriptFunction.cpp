/*
 * Checks that a held script callable can still run and invokes it with plain Values.
 */
#include "host/luaservices/ScriptFunction.h"

#include "engine/lua/LuaScriptCallable.h"
#include "engine/reflect/ValueArgReader.h"
#include "engine/reflect/ValueResultWriter.h"

namespace Corvane {

bool ScriptFunction::IsAlive() const noexcept {
  if (callable_ == nullptr || !callable_->IsAlive()) return false;
  // The callable object can be alive while its Lua function is gone, so the function is checked
  // separately.
  if (const auto* lua = callable_->As<engine::LuaScriptCallable>()) return lua->IsFunctionAlive();
  return true;
}

bool ScriptFunction::Call(std::span<const engine::Value> args) const {
  if (!IsAlive()) return false;
  engine::Ref<engine::ScriptCallable> keep = callable_;  // the call may release this holder
  engine::ValueArgReader in(args);
  engine::ValueResultWriter results;
  return keep->Invoke(in, results);
}

}  // namespace Corvane
