#pragma once

#include <string>
#include <string_view>

#include "engine/core/Object.h"
#include "engine/reflect/Callback.h"
#include "engine/reflect/Value.h"

namespace Corvane {

// Script helpers around host types and Lua callbacks (module Corvane).
class LuaHelper : public engine::Object {
  ENGINE_OBJECT(Corvane::LuaHelper, engine::Object)

 public:
  // The full dotted name of the registered class `classname` (by full or
  // unique short name), or nil.
  static engine::Value GetType(std::string_view classname);
  // Hands the byte buffer to the Lua function.
  static void OnCallLuaFunc(std::string_view data, const engine::Callback<void(std::string)>& func);
  // Hands JSON text to the Lua function; text that is not JSON is logged and not passed on.
  static void OnJsonCallFunc(std::string_view data, const engine::Callback<void(std::string)>& func);
};

}  // namespace Corvane
