#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "host/luahost/LuaPackMap.h"

namespace Corvane {

// What reading one map/data pair did. A refused pair (`ok` false) added
// nothing; its bad lines are still listed.
struct LuaPackReport {
  bool ok = false;
  std::string error;  // why the pair was refused
  std::vector<LuaPackLineProblem> badLines;
  // Normalised names skipped because an earlier entry holds them.
  std::vector<std::string> duplicates;
  std::size_t added = 0;

  // To the engine log: the refusal and each bad line as errors
  // ("lua pack <pack>: ...", "lua pack <pack> line <n>: ..."), each duplicate
  // as the warning "---has same key lua--" + name.
  void Log(std::string_view pack) const;
};

}  // namespace Corvane
