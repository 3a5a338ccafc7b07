/*
 * Delivers host events to one registered callback and gives the host access to the Lua runtime.
 * The callback and the sound and music flags are function-local statics, shared by the whole
 * process until Reset(). Function lookup and search paths go through the LuaManager held by
 * AppFacade and give an empty or false result when there is no manager or its state is missing or
 * disposed.
 */
#include "host/luaservices/KaLuaHelp.h"

#include "engine/lua/LuaApi.h"
#include "engine/lua/LuaFunctionRef.h"
#include "engine/lua/LuaScriptCallable.h"
#include "engine/lua/LuaState.h"
#include "engine/reflect/ValueArgReader.h"
#include "engine/reflect/ValueResultWriter.h"
#include "host/boot/AppFacade.h"
#include "host/boot/ManagerName.h"
#include "host/luahost/LuaManager.h"

KaLuaHelp::EventFunc& KaLuaHelp::eventNotice() {
  static EventFunc func;
  return func;
}

bool& KaLuaHelp::sound() {
  static bool value = true;
  return value;
}

bool& KaLuaHelp::music() {
  static bool value = true;
  return value;
}

void KaLuaHelp::Reset() {
  eventNotice().Clear();
  sound() = true;
  music() = true;
}

bool KaLuaHelp::SendEventToLua(std::int32_t eventID, std::span<const engine::Value> args) {
  const EventFunc& func = eventNotice();
  if (!func) return false;
  // A callback that is not a script function has the signature void(), so it receives neither
  // `eventID` nor `args`.
  if (!func.isScript()) return func.TryInvoke(nullptr);
  // The call may replace the function; keep this one alive through it.
  engine::Ref<engine::ScriptCallable> keep(func.script());
  if (keep->Is<engine::LuaScriptCallable>() && !static_cast<engine::LuaScriptCallable*>(keep.get())->IsFunctionAlive())
    return false;
  // The event number goes first: event 100 with the arguments 5 and "a" reaches Lua as (100, 5,
  // "a").
  std::vector<engine::Value> values;
  values.reserve(args.size() + 1);
  values.emplace_back(eventID);
  values.insert(values.end(), args.begin(), args.end());
  engine::ValueArgReader in(values);
  engine::ValueResultWriter results;
  return keep->Invoke(in, results);
}

Corvane::LuaManager* KaLuaHelp::getLuaManager() {
  return Corvane::AppFacade::Instance().GetManager<Corvane::LuaManager>(Corvane::ManagerName::Lua);
}

engine::Ref<engine::ScriptCallable> KaLuaHelp::GetLuaFunction(std::string_view name) {
  Corvane::LuaManager* host = getLuaManager();
  engine::LuaState* state = host != nullptr ? host->getLuaState() : nullptr;
  if (state == nullptr || state->disposed()) return nullptr;
  const engine::LuaFunctionRef function = state->GetFunction(name);
  if (!function.Push()) return nullptr;
  // Wrap takes the function from the top of the stack, index -1. The pop that follows restores the
  // stack, which would otherwise grow by one value with each lookup.
  engine::Ref<engine::ScriptCallable> wrapped = engine::LuaScriptCallable::Wrap(state->context(), -1);
  lua_pop(state->L(), 1);
  return wrapped;
}

bool KaLuaHelp::AddSearchPath(std::string_view fullPath, bool front) {
  Corvane::LuaManager* host = getLuaManager();
  engine::LuaState* state = host != nullptr ? host->getLuaState() : nullptr;
  if (state == nullptr || state->disposed()) return false;
  state->AddSearchPath(std::string(fullPath), front);
  return true;
}
