#pragma once

#include "engine/core/Object.h"

namespace engine {

class ArgReader;
class ResultWriter;

// A callable that lives on the script side (the Lua layer wraps a Lua
// function in one). Host code holds it through Callback<Sig>; releasing the
// last reference releases the script function.
class ScriptCallable : public Object {
  ENGINE_OBJECT(ScriptCallable, Object)

 public:
  // Calls the script function with `args`; results go to `results`. Returns
  // false (after reporting through results.Error) when the script failed.
  virtual bool Invoke(ArgReader& args, ResultWriter& results) = 0;
  // True when both wrap the same script function (each pass of a function
  // to the host may wrap it anew, so removal by function compares this).
  virtual bool SameFunction(const ScriptCallable& other) const { return this == &other; }

 protected:
  ScriptCallable() = default;
};

}  // namespace engine
