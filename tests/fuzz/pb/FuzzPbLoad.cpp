// Feeds random bytes to pb.load in a fresh state, then walks whatever
// loaded: every type's fields and defaults, an encode and a decode of each
// message type. Loading is lenient (any well-formed descriptor set), so the
// relaxed copies and the facts kept about them see odd sets here. A Lua
// error is fine, a crash, leak or sanitizer report is not.

#include <cstddef>
#include <cstdint>

#include "luamodules/pb/Pb.h"
#include "tests/fuzz/support/FuzzLuaState.h"

namespace {

const char kSetup[] = R"lua(
local pb = require "pb"
local function walk(bytes)
  if not pb.load(bytes) then return end
  pb.option "use_default_values"
  for name, _, kind in pb.types() do
    for _ in pb.fields(name) do end
    if kind ~= "enum" then
      pcall(pb.defaults, name)
      pcall(pb.decode, name, bytes)
      pcall(pb.encode, name, {})
    end
  end
end
-- Each input gets a state of its own, dropped again before the collection
-- that ends the run: the leak checker cannot see into LuaJIT's memory.
fuzz_load = function(bytes)
  pb.state(nil)
  pcall(walk, bytes)
  pb.state(nil)
end
)lua";

lua_State* State() {
  static lua_State* L = corvanefuzz::OpenFuzzState("pb", luaopen_pb, kSetup);
  return L;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  lua_State* L = State();
  corvanefuzz::CallWithInput(L, "fuzz_load", data, size, true);
  lua_gc(L, LUA_GCCOLLECT, 0);
  return 0;
}
