// pb.buffer: a growable byte buffer with the format-letter packer.

#include "luamodules/pb/FormatCodec.h"
#include "luamodules/pb/LuaSupport.h"
#include "luamodules/pb/Pb.h"

namespace corvane::luapb {

namespace {

// Appends the values at stack indices first..last.
void AppendArgs(lua_State* L, ByteBuffer& buffer, int first, int last) {
  for (int i = first; i <= last; ++i) {
    const char* data = nullptr;
    size_t size = 0;
    // The type check comes before ToBytes so that a number goes in as its text form: 12 appends
    // the two characters "12". The conversion changes the stack slot in place, so the pointer
    // stays valid during the append.
    if (lua_type(L, i) == LUA_TNUMBER) {
      data = lua_tolstring(L, i, &size);
    } else if (!ToBytes(L, i, &data, &size)) {
      luaL_typerror(L, i, "string");
    }
    if (!buffer.Append(data, size)) luaL_error(L, "out of memory");
  }
}

int BufferNew(lua_State* L) {
  // Called as buffer.new(...) or buffer(...): skip the module table.
  const int first = lua_istable(L, 1) ? 2 : 1;
  // Read before the buffer is pushed, so the new buffer sits above the arguments and is not taken
  // for one of them.
  const int last = lua_gettop(L);
  ByteBuffer* buffer = PushNewBuffer(L);
  AppendArgs(L, *buffer, first, last);
  return 1;
}

int BufferReset(lua_State* L) {
  ByteBuffer* buffer = CheckBuffer(L, 1);
  // Only the size is cleared and the storage pointer stays as it is; the remaining arguments then
  // become the new contents.
  buffer->size = 0;
  AppendArgs(L, *buffer, 2, lua_gettop(L));
  lua_settop(L, 1);
  return 1;
}

int BufferDelete(lua_State* L) {
  CheckBuffer(L, 1)->Free();
  return 0;
}

int BufferLen(lua_State* L) {
  lua_pushnumber(L, double(CheckBuffer(L, 1)->size));
  return 1;
}

int BufferToString(lua_State* L) {
  lua_pushfstring(L, "pb.Buffer: %p", lua_touserdata(L, 1));
  return 1;
}

// b:pack(fmt, ...) appends and returns b; buffer.pack(fmt, ...) returns a string.
int BufferPack(lua_State* L) {
  ByteBuffer* buffer = TestBuffer(L, 1);
  const int fmtArg = buffer != nullptr ? 2 : 1;
  const char* format = luaL_checkstring(L, fmtArg);
  if (buffer == nullptr) {
    buffer = PushNewBuffer(L);
    // The format moves from index 1 to 2 and the values then start at 3, as in the method form,
    // which is why PackFormat gets 3 in both cases.
    lua_insert(L, 1);  // keep the temporary alive below the arguments
  }
  FormatError error{};
  if (!PackFormat(L, *buffer, format, 3, error)) return RaiseError(L, error.text);
  if (fmtArg == 1) {
    lua_pushlstring(L, buffer->data == nullptr ? "" : buffer->data, buffer->size);
    // lua_pushlstring has copied the bytes, so the temporary's storage can go now instead of
    // waiting for the collector.
    buffer->Free();
    return 1;
  }
  lua_settop(L, 1);
  return 1;
}

const luaL_Reg kMethods[] = {
    {"pack", BufferPack},     {"result", DataResult}, {"tohex", DataToHex}, {"reset", BufferReset},
    {"delete", BufferDelete}, {"len", BufferLen},       {nullptr, nullptr},
};

}  // namespace

void SetupBufferMetatable(lua_State* L) { FillMethodMetatable(L, kMethods, BufferLen, BufferToString); }

}  // namespace corvane::luapb

extern "C" int luaopen_pb_buffer(lua_State* L) {
  using namespace corvane::luapb;
  RegisterMetatables(L);
  PushConstructorModule(L, kMethods, BufferNew);
  return 1;
}
