// Lua entry points of "sproto.core". Schemas and types travel through Lua as
// light userdata (a schema lives until deleteproto). Every function here
// checks its arguments first, then works with plain data; errors found while
// encoding or decoding are raised once at the end of the entry point, after
// the temporary buffer is released.

#include "luamodules/sproto/Sproto.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <type_traits>

#include "luamodules/sproto/ByteBuffer.h"
#include "luamodules/sproto/Decoder.h"
#include "luamodules/sproto/Encoder.h"
#include "luamodules/sproto/Schema.h"
#include "luamodules/sproto/ZeroPack.h"

namespace {

using corvane::sproto::ByteBuffer;
using corvane::sproto::Decoder;
using corvane::sproto::Encoder;
using corvane::sproto::Field;
using corvane::sproto::FieldKind;
using corvane::sproto::Protocol;
using corvane::sproto::Schema;
using corvane::sproto::Type;
using corvane::sproto::ZeroPack;

// A Lua error may leave a C function by longjmp, which runs no destructors, so a type that owned
// memory would leak it.
static_assert(std::is_trivially_destructible_v<Encoder>, "Lua errors unwind through encoders");
static_assert(std::is_trivially_destructible_v<Decoder>, "Lua errors unwind through decoders");

// Process-wide slots that let several Lua states share one loaded schema.
constexpr int kGlobalSlots = 16;
// Static storage starts out as null pointers, which LoadProto reports as an empty slot.
std::atomic<Schema*> g_slots[kGlobalSlots];

// Keeps C++ exceptions such as a failed allocation from crossing into Lua's C frames. An exception
// and an invalid bundle both give nullptr. release() hands the schema over as a raw pointer that
// stays allocated until DeleteProto deletes it.
Schema* LoadSchema(const char* data, std::size_t size) noexcept {
  try {
    return Schema::Load(reinterpret_cast<const std::uint8_t*>(data), size).release();
  } catch (...) {
    return nullptr;
  }
}

// The string lives and dies in here, with no Lua call in between that could skip its destructor.
// An exception just ends the output.
void PrintDump(const Schema& schema) noexcept {
  try {
    const std::string text = schema.Dump();
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
  } catch (...) {
  }
}

Schema* CheckSchema(lua_State* L, int index) {
  void* p = lua_isuserdata(L, index) ? lua_touserdata(L, index) : nullptr;
  // luaL_error does not return, so the cast below sees a non-null pointer.
  if (p == nullptr) luaL_error(L, "Need a sproto object");
  return static_cast<Schema*>(p);
}

// A type argument; nil and the NULL light userdata of "response nil" give nullptr.
const Type* OptType(lua_State* L, int index) {
  if (lua_isnoneornil(L, index)) return nullptr;
  if (!lua_isuserdata(L, index)) luaL_error(L, "Need a sproto_type object");
  return static_cast<const Type*>(lua_touserdata(L, index));
}

// Strict form of OptType for callers that cannot work without a type: nil and NULL raise the same
// error as a wrong argument.
const Type* CheckType(lua_State* L, int index) {
  const Type* type = OptType(L, index);
  if (type == nullptr) luaL_error(L, "Need a sproto_type object");
  return type;
}

// A missing or nil argument selects slot 0; accepted slots are 0 to 15.
int CheckSlot(lua_State* L, int index) {
  const lua_Integer slot = luaL_optinteger(L, index, 0);
  if (slot < 0 || slot >= kGlobalSlots) luaL_error(L, "Invalid global slot index %d", static_cast<int>(slot));
  return static_cast<int>(slot);
}

// Bytes given as a string (optionally cut to a size) or as a pointer and a
// size. Returns the index of the first argument after them.
int GetBytes(lua_State* L, int index, const std::uint8_t*& data, std::size_t& size) {
  if (lua_type(L, index) == LUA_TSTRING) {
    data = reinterpret_cast<const std::uint8_t*>(lua_tolstring(L, index, &size));
    // The size counts only if it is a real number, so in decode(type, str, table) the table is
    // left for the caller and index + 1 is returned. A numeric size moves the result to index + 2.
    if (lua_type(L, index + 1) != LUA_TNUMBER) return index + 1;
    const lua_Integer n = lua_tointeger(L, index + 1);
    // The negative test comes first because the cast to size_t would turn -1 into a huge value. A
    // size may shorten the string but not extend it.
    if (n < 0 || static_cast<std::size_t>(n) > size) luaL_argerror(L, index + 1, "size out of range");
    size = static_cast<std::size_t>(n);
    return index + 2;
  }
  if (lua_isuserdata(L, index)) {
    data = static_cast<const std::uint8_t*>(lua_touserdata(L, index));
    // A raw pointer carries no length, so here the size is mandatory. NULL is accepted only
    // together with size 0.
    const lua_Integer n = luaL_checkinteger(L, index + 1);
    if (n < 0 || (n > 0 && data == nullptr)) luaL_argerror(L, index + 1, "size out of range");
    size = static_cast<std::size_t>(n);
    return index + 2;
  }
  luaL_error(L, "Need a string or userdata");
  return index;
}

void PushTypeOrNil(lua_State* L, const Type* type) {
  if (type != nullptr) {
    lua_pushlightuserdata(L, const_cast<Type*>(type));
  } else {
    lua_pushnil(L);
  }
}

// Nulling the pointer and zeroing the sizes leaves an empty buffer, so a second release would only
// call free on null, which does nothing.
void ReleaseBuffer(ByteBuffer* buffer) {
  std::free(buffer->data);
  buffer->data = nullptr;
  buffer->size = buffer->capacity = 0;
}

int NewProto(lua_State* L) {
  std::size_t size = 0;
  const char* data = luaL_checklstring(L, 1, &size);
  Schema* schema = LoadSchema(data, size);
  // Returning zero results makes the call yield nil in Lua instead of raising an error.
  if (schema == nullptr) return 0;
  // Lua does not garbage-collect what light userdata points to, so the script has to call
  // deleteproto itself.
  lua_pushlightuserdata(L, schema);
  return 1;
}

int DeleteProto(lua_State* L) {
  Schema* schema = CheckSchema(L, 1);
  // A slot must not hand out a freed schema.
  for (auto& slot : g_slots) {
    // Set anew for each slot because a failed exchange overwrites it with the slot's content. The
    // exchange clears only slots holding this schema, and all slots are visited since one schema
    // may be saved in several.
    Schema* expected = schema;
    slot.compare_exchange_strong(expected, nullptr);
  }
  delete schema;
  return 0;
}

int DumpProto(lua_State* L) {
  PrintDump(*CheckSchema(L, 1));
  return 0;
}

int QueryType(lua_State* L) {
  const Schema* schema = CheckSchema(L, 1);
  std::size_t length = 0;
  const char* name = luaL_checklstring(L, 2, &length);
  const Type* type = schema->FindType(std::string_view(name, length));
  if (type == nullptr) return 0;
  lua_pushlightuserdata(L, const_cast<Type*>(type));
  return 1;
}

// A nil type pairs only with a nil table and encodes to an empty string, which covers protocols
// without a body. Otherwise the value at index 2 may be a table or a userdata.
int Encode(lua_State* L) {
  const Type* type = OptType(L, 1);
  if (type == nullptr) {
    if (!lua_isnoneornil(L, 2)) return luaL_error(L, "Need a nil table for a nil type");
    lua_pushliteral(L, "");
    return 1;
  }
  const int t = lua_type(L, 2);
  if (t != LUA_TTABLE && t != LUA_TUSERDATA) {
    return luaL_argerror(L, 2, lua_pushfstring(L, "table expected, got %s", luaL_typename(L, 2)));
  }
  ByteBuffer* buffer = corvane::sproto::PushByteBuffer(L);
  Encoder encoder(L, buffer);
  const bool ok = encoder.Encode(*type, 2);
  if (!ok) {
    // lua_pushstring copies the message, and lua_error never returns, so the release has to sit
    // between the two.
    lua_pushstring(L, encoder.error());
    ReleaseBuffer(buffer);
    return lua_error(L);
  }
  lua_pushlstring(L, reinterpret_cast<const char*>(buffer->data), buffer->size);
  ReleaseBuffer(buffer);
  return 1;
}

// Returns the filled table and the number of bytes used. A nil type returns nothing, without
// looking at the data.
int Decode(lua_State* L) {
  const Type* type = OptType(L, 1);
  if (type == nullptr) return 0;
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;
  const int next = GetBytes(L, 2, data, size);
  const int top = lua_gettop(L);
  int dest = top;
  // The last argument is reused as the destination if it is a table located after the byte
  // arguments; otherwise a new table is created on top. The top < next test keeps the byte
  // arguments themselves from being taken for it.
  if (top < next || !lua_istable(L, top)) {
    lua_newtable(L);
    dest = lua_gettop(L);
  }
  Decoder decoder(L);
  std::size_t used = 0;
  if (!decoder.Decode(*type, data, size, dest, used)) {
    lua_pushstring(L, decoder.error());
    return lua_error(L);
  }
  lua_pushvalue(L, dest);
  lua_pushinteger(L, static_cast<lua_Integer>(used));
  return 2;
}

// Scratch buffers above this size are given back after the call.
constexpr std::size_t kKeptScratchSize = std::size_t{1} << 20;

// Pack and unpack work in one scratch buffer (an upvalue shared by both), so
// a call allocates nothing but its result string. Neither calls back into
// Lua, so the buffer is never in use twice; the userdata's __gc frees it.
std::uint8_t* ScratchBytes(lua_State* L, std::size_t size) {
  auto* scratch = static_cast<ByteBuffer*>(lua_touserdata(L, lua_upvalueindex(1)));
  if (scratch->capacity < size) {
    std::free(scratch->data);
    scratch->data = static_cast<std::uint8_t*>(std::malloc(size));
    scratch->capacity = scratch->data != nullptr ? size : 0;
    if (scratch->data == nullptr) luaL_error(L, "not enough memory");
  }
  return scratch->data;
}

int PushScratchResult(lua_State* L, const std::uint8_t* bytes, std::size_t size) {
  lua_pushlstring(L, reinterpret_cast<const char*>(bytes), size);
  auto* scratch = static_cast<ByteBuffer*>(lua_touserdata(L, lua_upvalueindex(1)));
  if (scratch->capacity > kKeptScratchSize) ReleaseBuffer(scratch);
  return 1;
}

int Pack(lua_State* L) {
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;
  GetBytes(L, 1, data, size);
  std::uint8_t* out = ScratchBytes(L, ZeroPack::PackBound(size));
  return PushScratchResult(L, out, ZeroPack::Pack(data, size, out));
}

int Unpack(lua_State* L) {
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;
  GetBytes(L, 1, data, size);
  std::size_t outSize = 0;
  if (!ZeroPack::UnpackedSize(data, size, outSize)) return luaL_error(L, "Invalid unpack stream");
  std::uint8_t* out = ScratchBytes(L, outSize > 0 ? outSize : 1);
  ZeroPack::Unpack(data, size, out);
  return PushScratchResult(L, out, outSize);
}

// Accepts a tag or a name and returns the other one, followed by the request and response types.
// An unknown protocol returns nothing.
int QueryProtocol(lua_State* L) {
  const Schema* schema = CheckSchema(L, 1);
  const Protocol* proto = nullptr;
  const int keyType = lua_type(L, 2);
  if (keyType == LUA_TNUMBER) {
    const lua_Number n = lua_tonumber(L, 2);
    // The range is tested before the cast because converting an out-of-range double to int is
    // undefined. NaN fails the first comparison, and 1.5 fails the last since it truncates to 1.
    // Such numbers count as unknown tags.
    if (n >= 0 && n <= 2147483647.0 && n == static_cast<lua_Number>(static_cast<int>(n))) {
      proto = schema->FindProtocol(static_cast<int>(n));
    }
  } else if (keyType == LUA_TSTRING) {
    std::size_t length = 0;
    const char* name = lua_tolstring(L, 2, &length);
    proto = schema->FindProtocol(std::string_view(name, length));
  } else {
    return luaL_error(L, "Should be number or string");
  }
  if (proto == nullptr) return 0;
  if (keyType == LUA_TNUMBER) {
    lua_pushlstring(L, proto->name.data(), proto->name.size());
  } else {
    lua_pushinteger(L, proto->tag);
  }
  PushTypeOrNil(L, proto->request);
  // Separates two cases without a response type: NULL light userdata when confirm is set, plain
  // nil when it is not. OptType maps both back to a null type.
  if (proto->response == nullptr && proto->confirm) {
    lua_pushlightuserdata(L, nullptr);  // a reply is expected but carries no body
  } else {
    PushTypeOrNil(L, proto->response);
  }
  return 3;
}

// Stores the pointer without taking ownership. Overwriting a slot does not free the schema it held
// before; only deleteproto deletes one.
int SaveProto(lua_State* L) {
  Schema* schema = CheckSchema(L, 1);
  g_slots[CheckSlot(L, 2)].store(schema);
  return 0;
}

int LoadProto(lua_State* L) {
  const int slot = CheckSlot(L, 1);
  Schema* schema = g_slots[slot].load();
  if (schema == nullptr) return luaL_error(L, "nil sproto at index %d", slot);
  lua_pushlightuserdata(L, schema);
  return 1;
}

// Pushes exactly one value, which Default relies on for its stack offsets. A struct field gives
// the name of its subtype instead of a value.
void PushScalarDefault(lua_State* L, const Field& field) {
  switch (field.kind) {
    case FieldKind::Integer:
    case FieldKind::Double: lua_pushnumber(L, 0); break;
    case FieldKind::Boolean: lua_pushboolean(L, 0); break;
    case FieldKind::String: lua_pushliteral(L, ""); break;
    case FieldKind::Struct: lua_pushlstring(L, field.subtype->name.data(), field.subtype->name.size()); break;
  }
}

// Plain fields get their zero value directly. Arrays and structs get a small marker table: an
// integer array becomes {__array = 0}, a single Item becomes {__type = "Item"}, and an array of
// Item becomes {__array = "Item"}.
int Default(lua_State* L) {
  const Type* type = CheckType(L, 1);
  lua_createtable(L, 0, static_cast<int>(type->fields.size()));
  for (const Field& field : type->fields) {
    if (field.array || field.kind == FieldKind::Struct) {
      lua_createtable(L, 0, 1);
      PushScalarDefault(L, field);
      lua_setfield(L, -2, field.array ? "__array" : "__type");
    } else {
      PushScalarDefault(L, field);
    }
    lua_setfield(L, -2, field.name.c_str());
  }
  return 1;
}

}  // namespace

extern "C" int luaopen_sproto_core(lua_State* L) {
  static const luaL_Reg kFunctions[] = {
      {"newproto", NewProto},   {"deleteproto", DeleteProto}, {"dumpproto", DumpProto},
      {"querytype", QueryType}, {"encode", Encode},           {"decode", Decode},
      {"protocol", QueryProtocol}, {"saveproto", SaveProto},  {"loadproto", LoadProto},
      {"default", Default},
  };
  lua_createtable(L, 0, static_cast<int>(sizeof kFunctions / sizeof kFunctions[0]) + 2);
  for (const luaL_Reg& entry : kFunctions) {
    lua_pushcfunction(L, entry.func);
    lua_setfield(L, -2, entry.name);
  }
  corvane::sproto::PushByteBuffer(L);
  for (const luaL_Reg& entry : {luaL_Reg{"pack", Pack}, luaL_Reg{"unpack", Unpack}}) {
    lua_pushvalue(L, -1);
    lua_pushcclosure(L, entry.func, 1);
    lua_setfield(L, -3, entry.name);
  }
  lua_pop(L, 1);
  return 1;
}
