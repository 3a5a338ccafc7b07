#pragma once

#include <cstdint>

namespace LuaBindHelp::Framework {

// Which member of a ScriptReference names the script.
enum class ScriptReferenceType : std::int32_t {
  TextAsset = 0,
  Filename = 1,
};

}  // namespace LuaBindHelp::Framework
