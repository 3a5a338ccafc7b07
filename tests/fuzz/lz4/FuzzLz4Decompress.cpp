// Feeds arbitrary bytes to the frame, block and stream decoders of the lz4
// module. The first byte picks the decoder, the next two an output length.
// Lua errors are expected; crashes, leaks and sanitizer reports are not.

#include <cstddef>
#include <cstdint>

#include "luamodules/lz4/Lz4.h"

namespace {

const char* const kDecoders[] = {"decompress", "block_decompress_safe", "block_decompress_fast",
                                 "block_decompress_safe_partial"};

// Runs lz4.<name>(data, length, length) in protected mode.
void CallModule(lua_State* L, const char* name, const uint8_t* data, size_t size, int length) {
  lua_getfield(L, -1, name);
  lua_pushlstring(L, reinterpret_cast<const char*>(data), size);
  lua_pushinteger(L, length);
  lua_pushinteger(L, length + 7);
  if (lua_pcall(L, 3, 0, 0) != 0) lua_pop(L, 1);
}

// Splits the data into pieces decoded one after another by one stream.
void DecodeStream(lua_State* L, const uint8_t* data, size_t size, int length) {
  const char* method = (length & 1) ? "decompress_fast" : "decompress_safe";
  const char* script =
      "local lz4, data, method, length = ...\n"
      "local ds = lz4.new_decompression_stream(length * 16)\n"
      "local at = 1\n"
      "while at <= #data do\n"
      "  local n = data:byte(at) + 1\n"
      "  pcall(ds[method], ds, data:sub(at + 1, at + n), length)\n"
      "  at = at + n + 1\n"
      "end\n"
      "ds:reset(data)\n";
  if (luaL_loadstring(L, script) != 0) return;
  lua_pushvalue(L, -2);
  lua_pushlstring(L, reinterpret_cast<const char*>(data), size);
  lua_pushstring(L, method);
  lua_pushinteger(L, length);
  if (lua_pcall(L, 4, 0, 0) != 0) lua_pop(L, 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const int mode = data[0] % 5;
  const int length = data[1] | (data[2] << 8);
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  lua_pushcfunction(L, luaopen_lz4);
  if (lua_pcall(L, 0, 1, 0) == 0) {
    if (mode < 4) {
      CallModule(L, kDecoders[mode], data + 3, size - 3, length);
    } else {
      DecodeStream(L, data + 3, size - 3, length);
    }
  }
  lua_close(L);
  return 0;
}
