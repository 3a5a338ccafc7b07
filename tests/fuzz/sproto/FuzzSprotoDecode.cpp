// Feeds arbitrary bytes to sproto.core.decode under every type of a schema
// that covers each field kind, and to newproto as a schema bundle. Lua errors
// are expected; crashes, leaks and sanitizer reports are not.

#include <cstddef>
#include <cstdint>

#include "luamodules/sproto/Sproto.h"
#include "tests/fuzz/support/FuzzLuaState.h"

namespace {

constexpr const char* kSetup = "package.path = \"" CORVANE_SOURCE_DIR "/luamodules/sproto/lua/?.lua;\" .. package.path" R"(
local core = require "sproto.core"
local parser = require "sprotoparser"
local cobj = assert(core.newproto(parser.parse([[
  .Person { name 0 : string  age 1 : integer  marital 2 : boolean  children 3 : *Person }
  .Data { numbers 0 : *integer  bools 1 : *boolean  number 2 : integer  bignumber 3 : integer
          double 4 : double  doubles 5 : *double  fpn 6 : integer(2)  names 7 : *string  blob 9 : binary }
  .Item { id 0 : integer  name 1 : string }
  .Pair { key 0 : string  value 1 : Item }
  .Index { byid 0 : *Item(id)  pairs 1 : *Pair()  node 2 : Index  items 3 : *Item }
]])))
SCHEMA = cobj
local types = {}
for _, name in ipairs({ "Person", "Data", "Index" }) do types[#types + 1] = core.querytype(cobj, name) end
function fuzz_one(bytes)
  for _, st in ipairs(types) do
    local ok, t = pcall(core.decode, st, bytes)
    -- What decodes must encode again, unless a 64-bit value lost precision
    -- on its way through a double and now rounds to 2^63.
    if ok then
      local encoded, err = pcall(core.encode, st, t)
      assert(encoded or err:find("out of the integer range", 1, true), err)
    end
  end
  local schema = core.newproto(bytes)
  if schema then core.deleteproto(schema) end
end
)";

// LuaJIT keeps its heap outside malloc, where the leak checker does not
// look; holding the schema here too keeps it visibly referenced.
void* g_schema = nullptr;

lua_State* State() {
  static lua_State* L = [] {
    lua_State* s = corvanefuzz::OpenFuzzState("sproto.core", luaopen_sproto_core, kSetup);
    lua_getglobal(s, "SCHEMA");
    g_schema = lua_touserdata(s, -1);
    lua_pop(s, 1);
    return s;
  }();
  return L;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  lua_State* L = State();
  corvanefuzz::CallWithInput(L, "fuzz_one", data, size, false);
  lua_gc(L, LUA_GCSTEP, 0);
  return 0;
}
