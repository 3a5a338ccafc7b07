#pragma once

namespace engine {
class TypeRegistry;
}

namespace Corvane {

// Script-visible Lua utility services (top module): FileUtilsForLua,
// UserDefaultForLua, KaLuaHelp, kaLogger, KaFileUtil (its non-cipher
// members), OtherUtil; and the ApplicationFocus and LoggerHelper components.
void RegisterUtilityServiceTypes(engine::TypeRegistry& registry);

}  // namespace Corvane
