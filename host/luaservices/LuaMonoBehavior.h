#pragma once

#include <string_view>

#include "engine/core/Behaviour.h"
#include "engine/lua/LuaTableRef.h"
#include "engine/reflect/Value.h"

namespace Corvane {

// Forwards the component's engine events to the functions of a Lua table:
// "Awake" on creation, "Start" on the first frame and the 2D collision
// notices with the collision as argument. A call happens only when the
// table is set and holds a function of that name. The table is kept, not
// released, when the component goes.
class LuaMonoBehavior : public engine::Behaviour {
  ENGINE_OBJECT(LuaMonoBehavior, engine::Behaviour)

 public:
  LuaMonoBehavior() = default;

  const engine::LuaTableRef& luaTable() const noexcept { return luaTable_; }
  void setLuaTable(engine::LuaTableRef table) { luaTable_ = std::move(table); }

  // Calls luaTable[key]() / luaTable[key](arg) in protected mode when it is a function.
  void CallLuaTableFunc(std::string_view key);
  void CallLuaTableFunc(std::string_view key, const engine::Value& arg);

  // Nothing happens every frame.
  std::uint32_t UsedHooks() const override { return engine::FrameHooks::None; }
  void Awake() override;
  void Start() override;
  void OnCollisionEnter2D(engine::Collision2D* collision) override;
  void OnCollisionExit2D(engine::Collision2D* collision) override;
  void OnCollisionStay2D(engine::Collision2D* collision) override;

 private:
  engine::LuaTableRef luaTable_;
};

}  // namespace Corvane
