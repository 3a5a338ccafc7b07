#pragma once

#include <memory>
#include <string_view>

#include "engine/lua/LuaFunctionRef.h"
#include "engine/lua/LuaRegistryRef.h"

namespace engine {

class Value;

// A reference to a Lua table held by host code (the "TEXT" table, behaviour
// tables). Copies share one registry reference.
class LuaTableRef {
 public:
  LuaTableRef() = default;
  // References the value at `index` of the running thread if it is a table.
  static LuaTableRef FromStack(LuaContext& ctx, int index);

  bool IsAlive() const noexcept { return ref_ != nullptr && ref_->IsAlive(); }
  // The state the table lives in; null when not alive.
  LuaContext* context() const noexcept { return IsAlive() ? ref_->context() : nullptr; }
  bool Push() const;
  // Raw field access by string key; a missing field reads as nil.
  bool Get(std::string_view key, Value& out) const;
  bool Set(std::string_view key, const Value& value) const;
  // The function stored under `key`, or a dead reference.
  LuaFunctionRef GetFunction(std::string_view key) const;
  void Release() { ref_.reset(); }

 private:
  std::shared_ptr<LuaRegistryRef> ref_;
};

}  // namespace engine
