// Feeds arbitrary bytes to sproto.core.unpack, and checks that pack/unpack
// round-trip whatever comes out (and the input itself).

#include <cstddef>
#include <cstdint>

#include "luamodules/sproto/Sproto.h"
#include "tests/fuzz/support/FuzzLuaState.h"

namespace {

// Packing fills the last 8-byte word with zeros, so the input is padded before comparing: 5 bytes
// get 3 more, and 8 bytes get (8 - 0) % 8 = 0.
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
  static lua_State* L = corvanefuzz::OpenFuzzState("sproto.core", luaopen_sproto_core, kSetup);
  return L;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  lua_State* L = State();
  // With false, a failed assert in fuzz_one ends the run instead of passing as an ordinary Lua
  // error.
  corvanefuzz::CallWithInput(L, "fuzz_one", data, size, false);
  lua_gc(L, LUA_GCSTEP, 0);
  return 0;
}
