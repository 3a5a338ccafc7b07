#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/reflect/Callback.h"
#include "engine/reflect/ScriptCallable.h"
#include "engine/reflect/Value.h"

namespace Corvane {
class LuaManager;
}

// The one event channel from host to Lua, and small helpers around the Lua host.
class KaLuaHelp : public engine::Object {
  ENGINE_OBJECT(KaLuaHelp, engine::Object)

 public:
  using EventFunc = engine::Callback<void()>;

  // The Lua function that receives every host event (none at start).
  static EventFunc& eventNotice();
  static bool& sound();
  static bool& music();

  static void SetEventNoticeFunc(EventFunc func) { eventNotice() = std::move(func); }
  // Calls the event function (when set) in protected mode with `eventID`
  // followed by each of `args`; true when it was called and did not fail.
  static bool SendEventToLua(std::int32_t eventID, std::span<const engine::Value> args = {});

  // The Lua host's global function `name`, or none.
  static engine::Ref<engine::ScriptCallable> GetLuaFunction(std::string_view name);
  // Adds a search path to the Lua host's runtime (false without one).
  static bool AddSearchPath(std::string_view fullPath, bool front);
  static Corvane::LuaManager* getLuaManager();

  static void SetSound(bool bSound) { sound() = bSound; }
  static void SetMusic(bool bMusic) { music() = bMusic; }
  // Missing or destroyed.
  static bool IsNull(engine::Object* obj) { return obj == nullptr || !obj->IsAlive(); }

  // Back to the start state (tests, host restart).
  static void Reset();
};
