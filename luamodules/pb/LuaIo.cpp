// pb.io: whole-file binary reads and writes for schema and message files.

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "luamodules/pb/LuaSupport.h"
#include "luamodules/pb/Pb.h"

namespace corvane::luapb {

namespace {

int Failure(lua_State* L, const char* name) {
  const int error = errno;
  lua_pushnil(L);
  if (name != nullptr) {
    lua_pushfstring(L, "%s: %s", name, std::strerror(error));
  } else {
    lua_pushstring(L, std::strerror(error));
  }
  lua_pushnumber(L, error);
  return 3;
}

int Read(lua_State* L) {
  const char* name = luaL_optstring(L, 1, nullptr);
  FILE* file = name == nullptr ? stdin : std::fopen(name, "rb");
  if (file == nullptr) return Failure(L, name);
  luaL_Buffer b;
  luaL_buffinit(L, &b);
  size_t n = 0;
  do {
    char* chunk = luaL_prepbuffer(&b);
    n = std::fread(chunk, 1, LUAL_BUFFERSIZE, file);
    luaL_addsize(&b, n);
  } while (n == LUAL_BUFFERSIZE);
  const bool failed = std::ferror(file) != 0;
  if (file != stdin) std::fclose(file);
  if (failed) return Failure(L, name);
  luaL_pushresult(&b);
  return 1;
}

bool WriteArgs(lua_State* L, FILE* file, int first) {
  const int top = lua_gettop(L);
  for (int i = first; i <= top; ++i) {
    size_t size = 0;
    const char* data = CheckBytes(L, i, &size);
    if (std::fwrite(data, 1, size, file) != size) return false;
  }
  return true;
}

int Write(lua_State* L) {
  if (!WriteArgs(L, stdout, 1) || std::fflush(stdout) != 0) return Failure(L, nullptr);
  lua_pushboolean(L, 1);
  return 1;
}

int Dump(lua_State* L) {
  const char* name = luaL_checkstring(L, 1);
  // Check every argument before the file is opened so no argument error leaks it.
  for (int i = 2; i <= lua_gettop(L); ++i) {
    size_t size = 0;
    CheckBytes(L, i, &size);
  }
  FILE* file = std::fopen(name, "wb");
  if (file == nullptr) return Failure(L, name);
  const bool ok = WriteArgs(L, file, 2);
  if (std::fclose(file) != 0 || !ok) return Failure(L, name);
  lua_pushboolean(L, 1);
  return 1;
}

const luaL_Reg kFunctions[] = {
    {"read", Read},
    {"write", Write},
    {"dump", Dump},
    {nullptr, nullptr},
};

}  // namespace

}  // namespace corvane::luapb

extern "C" int luaopen_pb_io(lua_State* L) {
  lua_newtable(L);
  luaL_register(L, nullptr, corvane::luapb::kFunctions);
  return 1;
}
