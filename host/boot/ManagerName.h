#pragma once

namespace Corvane {

// Names under which the two managers are stored in the registry.
struct ManagerName {
  static constexpr const char* Lua = "LuaManager";
  static constexpr const char* Game = "GameManager";
};

}  // namespace Corvane
