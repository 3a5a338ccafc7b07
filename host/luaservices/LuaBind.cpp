/*
 * Fills a Lua table from the scene's variables. Bind skips null and blank-named entries and
 * releases the table reference even when there is nothing to copy. Both teardown hooks drop the
 * two references.
 */
#include "host/luaservices/LuaBind.h"

#include <string_view>

#include "host/boot/AppFacade.h"
#include "host/boot/ManagerName.h"
#include "host/luahost/LuaManager.h"

namespace LuaBindHelp::Framework {
namespace {

std::string_view Trim(std::string_view s) {
  constexpr std::string_view kSpace = " \t\r\n\v\f";
  const std::size_t begin = s.find_first_not_of(kSpace);
  // An all-blank name ends here; substr would throw if given npos as its start.
  if (begin == std::string_view::npos) return {};
  // For "  hp " the first kept index is 2 and the last is 3, so the length is 3 - 2 + 1 = 2.
  return s.substr(begin, s.find_last_not_of(kSpace) - begin + 1);
}

}  // namespace

LuaBind::LuaBind() = default;
LuaBind::~LuaBind() = default;

void LuaBind::Bind(engine::LuaTableRef classTable) {
  if (variables == nullptr || variables->variables().empty()) {
    classTable.Release();
    return;
  }
  if (auto* host = Corvane::AppFacade::Instance().GetManager<Corvane::LuaManager>(Corvane::ManagerName::Lua))
    host->getTextKeyTable();
  for (const engine::Ref<Variable>& variable : variables->variables()) {
    if (variable == nullptr) continue;
    if (Trim(variable->name).empty()) continue;
    classTable.Set(variable->name, variable->GetValue());
  }
  classTable.Release();
}

void LuaBind::OnDestroy() {
  variables = nullptr;
  script = nullptr;
}

void LuaBind::OnDeath() {
  variables = nullptr;
  script = nullptr;
  engine::Behaviour::OnDeath();
}

}  // namespace LuaBindHelp::Framework
