/*
 * Looks up registered class names for scripts and passes text to Lua callbacks, doing nothing when
 * the callback is empty.
 */
#include "host/binding/LuaHelper.h"

#include <nlohmann/json.hpp>

#include "engine/core/Debug.h"
#include "engine/reflect/TypeRegistry.h"

namespace Corvane {

engine::Value LuaHelper::GetType(std::string_view classname) {
  const engine::ClassInfo* info = engine::TypeRegistry::Global().FindClass(classname);
  return info != nullptr ? engine::Value(info->fullName()) : engine::Value();
}

void LuaHelper::OnCallLuaFunc(std::string_view data, const engine::Callback<void(std::string)>& func) {
  if (func) func(std::string(data));
}

void LuaHelper::OnJsonCallFunc(std::string_view data, const engine::Callback<void(std::string)>& func) {
  if (!func) return;
  // accept checks the syntax without building a document or throwing.
  if (!nlohmann::json::accept(data)) {
    // Logs at most the first 80 bytes, to keep large payloads out of the log.
    engine::Debug::LogError("LuaHelper.OnJsonCallFunc: not JSON: " + std::string(data.substr(0, 80)));
    return;
  }
  func(std::string(data));
}

}  // namespace Corvane
