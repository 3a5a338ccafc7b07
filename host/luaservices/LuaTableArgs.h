#pragma once

#include "engine/lua/LuaTableRef.h"

namespace engine {
class ArgReader;
class ResultWriter;
}  // namespace engine

namespace Corvane {

// Lua tables crossing a bound member (LuaMonoBehavior.luaTable,
// LuaBind.Bind). The registry has no table kind, so these read and write
// the calling state's stack directly; outside a call from Lua a table
// reads as missing and writes as nil.
class LuaTableArgs {
 public:
  // Argument `index` as a table reference; nil gives an empty reference.
  // False when the argument is neither a table nor nil.
  static bool Read(engine::ArgReader& in, int index, engine::LuaTableRef& out);
  // Writes the table (nil when the reference is dead).
  static void Write(engine::ResultWriter& out, const engine::LuaTableRef& table);
};

}  // namespace Corvane
