/*
 * Ties schema states, buffers and slices to Lua userdata, and turns Lua arguments into byte
 * ranges. The current state and the default state live in the registry; PushCurrentState creates
 * the current one on first need, and the schema and state-table helpers go through it.
 * RegisterMetatables has to run before any userdata is pushed, because the push and type-test
 * functions look metatables up by name. Byte arguments pass through ToBytes or CheckBytes to get a
 * borrowed pointer, then through CheckRange to be cut.
 */
#include "luamodules/pb/LuaSupport.h"

#include <cerrno>
#include <cstring>
#include <new>

namespace corvane::luapb {

namespace {

const char kStateKey = 0;  // registry keys: the addresses are the keys
const char kDefaultStateKey = 0;

// The userdata owns the schema through this pointer. It is null while PushNewState is still
// building the userdata and again after collection, and TestState then returns null as it does for
// a foreign value.
struct StateBox {
  SchemaState* schema;
};

int StateGc(lua_State* L) {
  auto* box = static_cast<StateBox*>(lua_touserdata(L, 1));
  delete box->schema;
  box->schema = nullptr;
  return 0;
}

int StateToString(lua_State* L) {
  lua_pushfstring(L, "pb.State: %p", lua_touserdata(L, 1));
  return 1;
}

void PushRegistryValue(lua_State* L, const char* key) {
  lua_pushlightuserdata(L, const_cast<char*>(key));
  lua_rawget(L, LUA_REGISTRYINDEX);
}

// Replaces registry[key] with the value on top of the stack (popped).
void SetRegistryValue(lua_State* L, const char* key) {
  lua_pushlightuserdata(L, const_cast<char*>(key));
  // lua_rawset wants the key below the value, so the key slides under the value the caller pushed.
  lua_insert(L, -2);
  lua_rawset(L, LUA_REGISTRYINDEX);
}

// s:setdefault() makes s the state every fresh state starts as a copy of;
// returns the previous default or nil.
int StateSetDefault(lua_State* L) {
  if (TestState(L, 1) == nullptr) luaL_typerror(L, 1, kStateMeta);
  // The old default is fetched before it is overwritten. SetRegistryValue pops only the copy of s,
  // which leaves the old default on top as the result.
  PushRegistryValue(L, &kDefaultStateKey);
  lua_pushvalue(L, 1);
  SetRegistryValue(L, &kDefaultStateKey);
  return 1;
}

// Copies the hook table `which` of the state at `from` into the state at `to`.
void CopyHookTable(lua_State* L, int from, int to, const char* which) {
  // Both indexes must be absolute, because the stack grows here. The four pushes leave the source
  // environment, source table, target environment and target table, so with the key on top the
  // source table is at -4.
  lua_getfenv(L, from);
  lua_getfield(L, -1, which);
  lua_getfenv(L, to);
  lua_getfield(L, -1, which);
  lua_pushnil(L);
  while (lua_next(L, -4) != 0) {
    // The key is duplicated because lua_rawset consumes one copy and lua_next needs the other to
    // continue.
    lua_pushvalue(L, -2);
    lua_insert(L, -2);
    lua_rawset(L, -4);
  }
  lua_pop(L, 4);
}

int BufferGc(lua_State* L) {
  static_cast<ByteBuffer*>(lua_touserdata(L, 1))->Free();
  return 0;
}

int SliceGc(lua_State* L) {
  static_cast<ByteSlice*>(lua_touserdata(L, 1))->Free();
  return 0;
}

// Compares the value's metatable by identity with the one registered under `meta`, so userdata of
// another kind yields nullptr instead of a wrong cast. The stack is left as it was on each path.
void* TestUserdata(lua_State* L, int idx, const char* meta) {
  void* p = lua_touserdata(L, idx);
  if (p == nullptr || !lua_getmetatable(L, idx)) return nullptr;
  luaL_getmetatable(L, meta);
  const bool same = lua_rawequal(L, -1, -2) != 0;
  lua_pop(L, 2);
  return same ? p : nullptr;
}

void* CheckUserdata(lua_State* L, int idx, const char* meta) {
  void* p = TestUserdata(L, idx, meta);
  if (p == nullptr) luaL_typerror(L, idx, meta);
  return p;
}

void PushNewState(lua_State* L) {
  auto* box = static_cast<StateBox*>(lua_newuserdata(L, sizeof(StateBox)));
  // The collector may run StateGc once the metatable is set, even if a later allocation here
  // raises an error, so the pointer must already hold null.
  box->schema = nullptr;
  luaL_getmetatable(L, kStateMeta);
  lua_setmetatable(L, -2);
  // The per-state Lua tables hang off the userdata's environment, so they live as long as the
  // state and are reachable from C through lua_getfenv.
  lua_createtable(L, 0, 3);
  for (const char* name : {"defaults", "hooks", "enchooks"}) {
    lua_newtable(L);
    lua_setfield(L, -2, name);
  }
  lua_setfenv(L, -2);
  // Allocated last so a Lua memory error above cannot leak it.
  box->schema = new (std::nothrow) SchemaState();
  if (box->schema == nullptr) luaL_error(L, "out of memory");
}

}  // namespace

void FillMethodMetatable(lua_State* L, const luaL_Reg* methods, lua_CFunction len, lua_CFunction tostring) {
  lua_newtable(L);
  luaL_register(L, nullptr, methods);
  lua_setfield(L, -2, "__index");
  lua_pushcfunction(L, len);
  lua_setfield(L, -2, "__len");
  lua_pushcfunction(L, tostring);
  lua_setfield(L, -2, "__tostring");
}

// Through __call, Lua passes the module table as the first argument, while `new` gets the script's
// arguments directly. A construct function has to accept both, as SliceNew does with its table
// test.
void PushConstructorModule(lua_State* L, const luaL_Reg* methods, lua_CFunction construct) {
  lua_newtable(L);
  luaL_register(L, nullptr, methods);
  lua_pushcfunction(L, construct);
  lua_setfield(L, -2, "new");
  lua_newtable(L);
  lua_pushcfunction(L, construct);
  lua_setfield(L, -2, "__call");
  lua_setmetatable(L, -2);
}

// luaL_newmetatable pushes the table whether or not it already existed, so each pop stands outside
// its if. A second call finds the names taken and changes nothing.
void RegisterMetatables(lua_State* L) {
  if (luaL_newmetatable(L, kStateMeta)) {
    lua_pushcfunction(L, StateGc);
    lua_setfield(L, -2, "__gc");
    lua_pushcfunction(L, StateToString);
    lua_setfield(L, -2, "__tostring");
    lua_newtable(L);
    lua_pushcfunction(L, StateSetDefault);
    lua_setfield(L, -2, "setdefault");
    lua_setfield(L, -2, "__index");
  }
  lua_pop(L, 1);
  if (luaL_newmetatable(L, kBufferMeta)) {
    lua_pushcfunction(L, BufferGc);
    lua_setfield(L, -2, "__gc");
    SetupBufferMetatable(L);
  }
  lua_pop(L, 1);
  if (luaL_newmetatable(L, kSliceMeta)) {
    lua_pushcfunction(L, SliceGc);
    lua_setfield(L, -2, "__gc");
    SetupSliceMetatable(L);
  }
  lua_pop(L, 1);
}

void PushCurrentState(lua_State* L) {
  PushRegistryValue(L, &kStateKey);
  if (!lua_isnil(L, -1)) return;
  lua_pop(L, 1);
  PushNewState(L);
  PushRegistryValue(L, &kDefaultStateKey);
  // Without a default the registry gives nil and the new state stays empty. Otherwise it receives
  // a snapshot: files, options and both hook tables are copied, while the "defaults" table starts
  // empty.
  if (SchemaState* base = TestState(L, -1)) {
    // The default is on top and the new state right below it. Absolute indexes are needed because
    // CopyHookTable pushes values.
    const int fresh = lua_gettop(L) - 1;
    if (!TestState(L, fresh)->CopyFrom(*base)) luaL_error(L, "out of memory");
    CopyHookTable(L, fresh + 1, fresh, "hooks");
    CopyHookTable(L, fresh + 1, fresh, "enchooks");
  }
  lua_pop(L, 1);
  lua_pushvalue(L, -1);
  SetRegistryValue(L, &kStateKey);
}

// Storing nil removes the registry entry, so the next PushCurrentState builds a new state from the
// default.
void SetCurrentState(lua_State* L, int idx) {
  lua_pushvalue(L, idx);
  SetRegistryValue(L, &kStateKey);
}

SchemaState* TestState(lua_State* L, int idx) {
  auto* box = static_cast<StateBox*>(TestUserdata(L, idx, kStateMeta));
  return box == nullptr ? nullptr : box->schema;
}

// The reference outlives the pop because the registry still holds the userdata. It must not be
// kept once another state becomes current, unless something else refers to the old one.
SchemaState& CurrentSchema(lua_State* L) {
  PushCurrentState(L);
  SchemaState* schema = static_cast<StateBox*>(lua_touserdata(L, -1))->schema;
  lua_pop(L, 1);
  return *schema;
}

void PushStateTable(lua_State* L, const char* which) {
  PushCurrentState(L);
  lua_getfenv(L, -1);
  lua_getfield(L, -1, which);
  // Puts the table in the slot of the state, so after the pop exactly one value has been added.
  lua_replace(L, -3);
  lua_pop(L, 1);
}

void ResetStateTable(lua_State* L, const char* which) {
  PushCurrentState(L);
  lua_getfenv(L, -1);
  // Installs a new table instead of clearing the old one, so whoever still holds the old table
  // keeps its entries.
  lua_newtable(L);
  lua_setfield(L, -2, which);
  lua_pop(L, 2);
}

ByteBuffer* TestBuffer(lua_State* L, int idx) { return static_cast<ByteBuffer*>(TestUserdata(L, idx, kBufferMeta)); }
ByteBuffer* CheckBuffer(lua_State* L, int idx) { return static_cast<ByteBuffer*>(CheckUserdata(L, idx, kBufferMeta)); }
ByteSlice* TestSlice(lua_State* L, int idx) { return static_cast<ByteSlice*>(TestUserdata(L, idx, kSliceMeta)); }
ByteSlice* CheckSlice(lua_State* L, int idx) { return static_cast<ByteSlice*>(CheckUserdata(L, idx, kSliceMeta)); }

ByteBuffer* PushNewBuffer(lua_State* L) {
  auto* buffer = static_cast<ByteBuffer*>(lua_newuserdata(L, sizeof(ByteBuffer)));
  // Init comes before the metatable, because from then on the collector may call Free on this
  // memory.
  buffer->Init();
  luaL_getmetatable(L, kBufferMeta);
  lua_setmetatable(L, -2);
  return buffer;
}

ByteSlice* PushNewSlice(lua_State* L) {
  auto* slice = static_cast<ByteSlice*>(lua_newuserdata(L, sizeof(ByteSlice)));
  slice->Init();
  luaL_getmetatable(L, kSliceMeta);
  lua_setmetatable(L, -2);
  return slice;
}

// The returned pointer is borrowed and holds only while the value stays reachable and unchanged.
// Numbers are refused: the type test comes first, so lua_tolstring never converts one in place.
bool ToBytes(lua_State* L, int idx, const char** data, size_t* size) {
  if (lua_type(L, idx) == LUA_TSTRING) {
    *data = lua_tolstring(L, idx, size);
    return true;
  }
  if (ByteBuffer* buffer = TestBuffer(L, idx)) {
    *data = buffer->data == nullptr ? "" : buffer->data;
    *size = buffer->size;
    return true;
  }
  if (ByteSlice* slice = TestSlice(L, idx)) {
    *data = slice->data == nullptr ? "" : slice->cursor();
    *size = slice->data == nullptr ? 0 : slice->remaining();
    return true;
  }
  return false;
}

const char* CheckBytes(lua_State* L, int idx, size_t* size) {
  const char* data = nullptr;
  if (!ToBytes(L, idx, &data, size)) luaL_typerror(L, idx, "string/buffer/slice");
  return data;
}

// Gives a 0-based half-open range with start <= end <= size. For size 5, i = -3 without j becomes
// 3 and 5, hence start 2 and end 5. Positions beyond the data are clamped, and a crossed range
// such as 4, 2 gives 0, 0.
void CheckRange(lua_State* L, int idx, size_t size, size_t* start, size_t* end) {
  const auto length = lua_Integer(size);
  lua_Integer i = luaL_optinteger(L, idx, 1);
  lua_Integer j = luaL_optinteger(L, idx + 1, -1);
  if (i < 0) i = length + i + 1;
  if (j < 0) j = length + j + 1;
  if (i < 1) i = 1;
  if (j > length) j = length;
  if (i > j) {
    *start = *end = 0;
    return;
  }
  *start = size_t(i - 1);
  *end = size_t(j);
}

void PushHex(lua_State* L, const char* data, size_t size) {
  static const char kDigits[] = "0123456789ABCDEF";
  luaL_Buffer b;
  luaL_buffinit(L, &b);
  for (size_t i = 0; i < size; ++i) {
    if (i > 0) luaL_addchar(&b, ' ');
    // The cast matters where char is signed: a byte such as 0x96 would otherwise shift as a
    // negative number and index before the table.
    luaL_addchar(&b, kDigits[uint8_t(data[i]) >> 4]);
    luaL_addchar(&b, kDigits[uint8_t(data[i]) & 15]);
  }
  luaL_pushresult(&b);
}

std::string_view CheckedRange(lua_State* L, const char* data, size_t size) {
  size_t start = 0, end = 0;
  CheckRange(L, 2, size, &start, &end);
  return {data + start, end - start};
}

int DataToHex(lua_State* L) {
  size_t size = 0;
  const char* data = CheckBytes(L, 1, &size);
  const std::string_view range = CheckedRange(L, data, size);
  PushHex(L, range.data(), range.size());
  return 1;
}

int DataResult(lua_State* L) {
  size_t size = 0;
  const char* data = CheckBytes(L, 1, &size);
  const std::string_view range = CheckedRange(L, data, size);
  lua_pushlstring(L, range.data(), range.size());
  return 1;
}

// Pairs up hex digits of either case and skips other characters, even between the two digits of a
// byte. "08 96" and "0 89-6" both give two bytes; an unpaired last digit is dropped, so "08 9"
// gives one.
void PushFromHex(lua_State* L, const char* text, size_t size) {
  luaL_Buffer b;
  luaL_buffinit(L, &b);
  int high = -1;
  for (size_t i = 0; i < size; ++i) {
    const char c = text[i];
    int nibble = -1;
    if (c >= '0' && c <= '9') nibble = c - '0';
    else if (c >= 'a' && c <= 'f') nibble = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') nibble = c - 'A' + 10;
    if (nibble < 0) continue;
    if (high < 0) {
      high = nibble;
    } else {
      luaL_addchar(&b, char(high << 4 | nibble));
      high = -1;
    }
  }
  luaL_pushresult(&b);
}

int PushIoFailure(lua_State* L, const char* name) {
  // Saved first, because the Lua calls below may change errno.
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

bool PushFileContents(lua_State* L, FILE* file) {
  luaL_Buffer b;
  luaL_buffinit(L, &b);
  size_t n = 0;
  // A short read ends the loop at end of file or on an error, and only ferror tells them apart.
  // The bytes read so far are pushed in both cases, so a caller that gets false still has a string
  // on the stack.
  do {
    char* chunk = luaL_prepbuffer(&b);
    n = std::fread(chunk, 1, LUAL_BUFFERSIZE, file);
    luaL_addsize(&b, n);
  } while (n == LUAL_BUFFERSIZE);
  luaL_pushresult(&b);
  return std::ferror(file) == 0;
}

// Lua copies the message before lua_error unwinds, so the text may live in the caller's frame.
// Unlike luaL_error, this adds no source position.
int RaiseError(lua_State* L, const char* message) {
  lua_pushstring(L, message);
  return lua_error(L);
}

}  // namespace corvane::luapb
