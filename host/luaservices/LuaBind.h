#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/lua/LuaTableRef.h"
#include "host/luaservices/ScriptReference.h"
#include "host/luaservices/VariableArray.h"

namespace LuaBindHelp::Framework {

// Copies the named values set in a scene into a Lua table.
class LuaBind : public engine::Behaviour {
  ENGINE_OBJECT(LuaBindHelp::Framework::LuaBind, engine::Behaviour)

 public:
  LuaBind();
  ~LuaBind() override;

  engine::Ref<VariableArray> variables;
  engine::Ref<ScriptReference> script;

  // Sets classTable[name] = value for every variable whose trimmed name is
  // not empty (after fetching the Lua host's "TEXT" table), then releases
  // classTable. A variable of an unknown type throws "not supported".
  void Bind(engine::LuaTableRef classTable);

  std::uint32_t UsedHooks() const override { return engine::FrameHooks::None; }
  void OnDestroy() override;

 protected:
  void OnDeath() override;
};

}  // namespace LuaBindHelp::Framework
