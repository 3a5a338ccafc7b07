/*
 * Passes engine events on to same-named functions in a Lua table. Each hook goes through
 * CallLuaTableFunc, which does nothing when the table is dead or has no such function.
 */
#include "host/luaservices/LuaMonoBehavior.h"

#include "engine/lua/LuaFunctionRef.h"
#include "engine/physics2d/Collision2D.h"

namespace Corvane {

void LuaMonoBehavior::CallLuaTableFunc(std::string_view key) {
  if (!luaTable_.IsAlive()) return;
  // Looked up afresh for each event, so a function replaced in the table takes effect at the next
  // call.
  engine::LuaFunctionRef func = luaTable_.GetFunction(key);
  if (func.IsAlive()) func.PCall();
}

void LuaMonoBehavior::CallLuaTableFunc(std::string_view key, const engine::Value& arg) {
  if (!luaTable_.IsAlive()) return;
  engine::LuaFunctionRef func = luaTable_.GetFunction(key);
  // The span points at the caller's own Value, which outlives the call.
  if (func.IsAlive()) func.PCall(std::span<const engine::Value>(&arg, 1));
}

void LuaMonoBehavior::Awake() { CallLuaTableFunc("Awake"); }
void LuaMonoBehavior::Start() { CallLuaTableFunc("Start"); }

void LuaMonoBehavior::OnCollisionEnter2D(engine::Collision2D* collision) {
  CallLuaTableFunc("OnCollisionEnter2D", engine::Value(static_cast<engine::Object*>(collision)));
}
void LuaMonoBehavior::OnCollisionExit2D(engine::Collision2D* collision) {
  CallLuaTableFunc("OnCollisionExit2D", engine::Value(static_cast<engine::Object*>(collision)));
}
void LuaMonoBehavior::OnCollisionStay2D(engine::Collision2D* collision) {
  CallLuaTableFunc("OnCollisionStay2D", engine::Value(static_cast<engine::Object*>(collision)));
}

}  // namespace Corvane
