#pragma once

#include <string>

#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/reflect/Value.h"
#include "host/luaservices/VariableType.h"

namespace LuaBindHelp::Framework {

// One named value set in a scene. A record.
class Variable : public engine::Object {
  ENGINE_OBJECT(LuaBindHelp::Framework::Variable, engine::Object)

 public:
  Variable() = default;

  std::string name;
  engine::Ref<engine::Object> objectValue;
  // Base64 of the value's little-endian bytes (types 6 to 13).
  std::string dataValue;
  VariableType variableType = VariableType::Object;

  // objectValue for types 0 to 5; the decoded dataValue for 6 to 13 (the
  // type's default when it is empty or undecodable). Any other type throws
  // "not supported".
  engine::Value GetValue() const;

 protected:
  void OnDeath() override { objectValue = nullptr; }
};

}  // namespace LuaBindHelp::Framework
