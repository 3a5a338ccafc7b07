/*
 * Registers the bundled C modules with a Lua state, in a fixed order and by two routes. One group
 * goes through OpenLibrary, the other is placed in the loaded-modules table, where require looks
 * first and so finds them without searching for a file.
 */
#include "engine/lua/LuaNativeModules.h"

#include "engine/lua/LuaState.h"
#include "luamodules/crypt/Crypt.h"
#include "luamodules/lz4/Lz4.h"
#include "luamodules/pack/Pack.h"
#include "luamodules/pb/Pb.h"
#include "luamodules/sproto/Sproto.h"

// Debian's Lua 5.1 modules (C libraries).
extern "C" {
// Declared by hand with C linkage: the names must stay unmangled to link against the C libraries.
int luaopen_lpeg(lua_State* L);
int luaopen_lfs(lua_State* L);
int luaopen_socket_core(lua_State* L);
int luaopen_mime_core(lua_State* L);
int luaopen_cjson(lua_State* L);
int luaopen_cjson_safe(lua_State* L);
int luaopen_bit(lua_State* L);  // LuaJIT's built-in one, or lua-bitop's
}

namespace engine {

bool OpenNativeModules(LuaState& state) {
  // `&=` does not short-circuit as && would, so a failure is remembered while the remaining
  // modules are still opened.
  bool ok = true;
  ok &= state.OpenLibrary(&luaopen_pb, "pb");
  ok &= state.OpenLibrary(&luaopen_lpeg, "lpeg");
  ok &= state.OpenLibrary(&luaopen_bit, "bit");
  ok &= state.OpenLibrary(&luaopen_pack, "pack");
  ok &= state.OpenLibrary(&luaopen_lfs, "lfs");
  ok &= state.PreloadIntoLoaded("lz4", &luaopen_lz4);
  // The full dotted name is the key, because LuaSocket's own Lua files call require with
  // "socket.core" and "mime.core".
  ok &= state.PreloadIntoLoaded("socket.core", &luaopen_socket_core);
  ok &= state.PreloadIntoLoaded("mime.core", &luaopen_mime_core);
  ok &= state.PreloadIntoLoaded("cjson", &luaopen_cjson);
  // A separate entry from "cjson": this variant returns nil and a message on bad input where the
  // plain one raises an error.
  ok &= state.PreloadIntoLoaded("cjson.safe", &luaopen_cjson_safe);
  ok &= state.PreloadIntoLoaded("sproto.core", &luaopen_sproto_core);
  ok &= state.PreloadIntoLoaded("crypt", &luaopen_crypt);
  return ok;
}

}  // namespace engine
