#pragma once

#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "host/luaservices/Variable.h"

namespace LuaBindHelp::Framework {

// The named values of a LuaBind. A record; scripts read the list only.
class VariableArray : public engine::Object {
  ENGINE_OBJECT(LuaBindHelp::Framework::VariableArray, engine::Object)

 public:
  VariableArray() = default;

  const std::vector<engine::Ref<Variable>>& variables() const noexcept { return variables_; }
  void setVariables(std::vector<engine::Ref<Variable>> variables) { variables_ = std::move(variables); }
  void Clear() { variables_.clear(); }

 protected:
  void OnDeath() override { variables_.clear(); }

 private:
  std::vector<engine::Ref<Variable>> variables_;
};

}  // namespace LuaBindHelp::Framework
