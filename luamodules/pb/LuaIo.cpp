// pb.io: whole-file binary reads and writes for schema and message files.

#include <cstdio>

#include "luamodules/pb/LuaSupport.h"
#include "luamodules/pb/Pb.h"

namespace corvane::luapb {

namespace {

// With no name it reads standard input, which stays open afterwards because the process owns it.
// Success returns one string.
int Read(lua_State* L) {
  const char* name = luaL_optstring(L, 1, nullptr);
  FILE* file = name == nullptr ? stdin : std::fopen(name, "rb");
  if (file == nullptr) return PushIoFailure(L, name);
  const bool ok = PushFileContents(L, file);
  if (file != stdin) std::fclose(file);
  // On a read error the partial string is still on the stack, but returning 3 hands Lua just the
  // nil, message and error number above it.
  return ok ? 1 : PushIoFailure(L, name);
}

// Stops at the first short write, so arguments before the failing one may already be in the file.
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
  // Flushing here makes an error that buffering would have hidden show up in this call's result.
  if (!WriteArgs(L, stdout, 1) || std::fflush(stdout) != 0) return PushIoFailure(L, nullptr);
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
  if (file == nullptr) return PushIoFailure(L, name);
  const bool ok = WriteArgs(L, file, 2);
  // fclose is the left operand so that it runs even after a failed write. Its own result matters
  // too, since it flushes the last buffered bytes.
  if (std::fclose(file) != 0 || !ok) return PushIoFailure(L, name);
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
