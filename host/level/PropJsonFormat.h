#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Ref.h"
#include "host/level/Option.h"
#include "host/level/PropJsonObj.h"

namespace Level::PropSelect {

// The flat JSON form of the prop rules (docs/formats.md, "Prop rules"):
// {"m_options": [{"leaf", "desc", "level", "move", "eleID",
//   "nodeList": [{"type", "isPos", "compare", "intVal"}]}]}.
class PropJsonFormat {
 public:
  // Reads outside JSON under the shared nesting limit. Missing members keep
  // their defaults; unknown members, wrong kinds and integers outside 32
  // bits refuse the whole text, `out` untouched, and `error` names `file`
  // and the member: `prop rules "a.json": m_options[0].level: ...`.
  static bool Read(std::string_view text, std::string_view file, PropJsonObj& out, std::string& error);
  // Gives every node its before-serialisation notice, then writes the form.
  static std::string Write(const std::vector<engine::Ref<Option>>& options);
};

}  // namespace Level::PropSelect
