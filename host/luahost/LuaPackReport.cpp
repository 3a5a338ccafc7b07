#include "host/luahost/LuaPackReport.h"

#include "engine/core/Debug.h"

namespace Corvane {

void LuaPackReport::Log(std::string_view pack) const {
  const std::string prefix = "lua pack " + std::string(pack);
  if (!ok) engine::Debug::LogError(prefix + ": " + error);
  for (const LuaPackLineProblem& problem : badLines) {
    engine::Debug::LogError(prefix + " line " + std::to_string(problem.line) + ": " + problem.text);
  }
  for (const std::string& name : duplicates) engine::Debug::LogWarning("---has same key lua--" + name);
}

}  // namespace Corvane
