// Unpacks arbitrary data with an arbitrary format: byte 0 is the format
// length, byte 1 the start position, then the format, then the data. Lua
// errors are expected; crashes, leaks and sanitizer reports are not.

#include <cstddef>
#include <cstdint>

#include "luamodules/pack/Pack.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  size_t formatLength = data[0];
  const int init = data[1] % 64;  // 0 exercises the position check
  if (formatLength > size - 2) formatLength = size - 2;
  const char* format = reinterpret_cast<const char*>(data + 2);
  const char* bytes = format + formatLength;
  const size_t byteCount = size - 2 - formatLength;

  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  lua_pushcfunction(L, luaopen_pack);
  if (lua_pcall(L, 0, 1, 0) == 0) {
    lua_getfield(L, -1, "unpack");
    lua_pushlstring(L, bytes, byteCount);
    lua_pushlstring(L, format, formatLength);
    lua_pushinteger(L, init);
    if (lua_pcall(L, 3, 0, 0) != 0) lua_pop(L, 1);
    // Packing the same format with the data as every argument.
    lua_getfield(L, -1, "pack");
    lua_pushlstring(L, format, formatLength);
    for (int i = 0; i < 8; ++i) lua_pushlstring(L, bytes, byteCount);
    if (lua_pcall(L, 9, 0, 0) != 0) lua_pop(L, 1);
  }
  lua_close(L);
  return 0;
}
