#pragma once

#include <span>

#include "engine/core/Ref.h"
#include "engine/reflect/Callback.h"
#include "engine/reflect/ScriptCallable.h"
#include "engine/reflect/Value.h"

namespace Corvane {

// A Lua function handed over by the scripts. Calls are protected (a Lua
// error is logged with its traceback and the host carries on) and are
// skipped once the function is released or its state is gone. Only script
// callables are kept: a host callable passed in holds nothing to call.
class ScriptFunction {
 public:
  ScriptFunction() = default;
  explicit ScriptFunction(engine::Ref<engine::ScriptCallable> callable) : callable_(std::move(callable)) {}
  template <class Sig>
  static ScriptFunction From(const engine::Callback<Sig>& callback) {
    return ScriptFunction(engine::Ref<engine::ScriptCallable>(callback.script()));
  }

  bool IsAlive() const noexcept;
  // False when skipped (not alive) or when the call failed.
  bool Call(std::span<const engine::Value> args = {}) const;
  bool Call(const engine::Value& arg) const { return Call(std::span<const engine::Value>(&arg, 1)); }
  void Release() noexcept { callable_ = nullptr; }
  engine::ScriptCallable* callable() const noexcept { return callable_.get(); }

 private:
  engine::Ref<engine::ScriptCallable> callable_;
};

}  // namespace Corvane
