// Feeds arbitrary bytes to sproto.core.unpack, and checks that pack/unpack
// round-trip whatever comes out (and the input itself).

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "luamodules/sproto/Sproto.h"

namespace {

// Unpacked output comes in whole 8-byte words, so it must survive pack and unpack unchanged. Raw
// input may end mid-word, and the expected result is then zero-padded: 5 bytes get (8 - 5) % 8 = 3
// zeros, while 16 bytes get (8 - 0) % 8 = 0.
constexpr const char* kSetup = R"(
local core = require "sproto.core"
function fuzz_one(bytes)
  local ok, plain = pcall(core.unpack, bytes)
  if ok then
    assert(#plain % 8 == 0)
    assert(core.unpack(core.pack(plain)) == plain)
  else
    assert(plain:find("Invalid unpack stream", 1, true))
  end
  local padded = bytes .. string.rep("\0", (8 - #bytes % 8) % 8)
  assert(core.unpack(core.pack(bytes)) == padded)
end
)";

lua_State* State() {
  static lua_State* L = [] {
    lua_State* s = luaL_newstate();
    luaL_openlibs(s);
    lua_getglobal(s, "package");
    lua_getfield(s, -1, "preload");
    lua_pushcfunction(s, luaopen_sproto_core);
    lua_setfield(s, -2, "sproto.core");
    lua_pop(s, 2);
    // Stops at once if the script fails, since fuzz_one would be missing.
    if (luaL_dostring(s, kSetup) != 0) std::abort();
    return s;
  }();
  return L;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  lua_State* L = State();
  lua_getglobal(L, "fuzz_one");
  lua_pushlstring(L, reinterpret_cast<const char*>(data), size);
  if (lua_pcall(L, 1, 0, 0) != 0) std::abort();  // a round trip broke
  // No stack cleanup is needed first: the call asks for no results, and a failure has already
  // aborted.
  lua_gc(L, LUA_GCSTEP, 0);
  return 0;
}
