/*
 * Turns typed host values into Lua values, either left on the stack as results or appended to a
 * table. Each Write method pushes one value and then calls Stored, which decides where it ends up.
 * Lists are written by a nested writer that targets the new table, and an error raised inside
 * travels outward as a message on top of the stack plus the failed flag.
 */
#include "engine/lua/LuaResultWriter.h"

#include "engine/lua/LuaEnums.h"
#include "engine/lua/LuaObjects.h"
#include "engine/lua/LuaScriptCallable.h"
#include "engine/lua/LuaValueTypes.h"

namespace engine {

void LuaResultWriter::Stored() {
  // Slot 0 means stack mode. In list mode the value is popped into the next index, starting at 1;
  // a nil still advances the count, so writing 7, nil, 9 fills [1] and [3] and leaves [2] empty.
  if (listSlot_ != 0) lua_rawseti(ctx_.L, listSlot_, ++listCount_);
}

void LuaResultWriter::WriteNil() {
  lua_pushnil(ctx_.L);
  Stored();
}

void LuaResultWriter::WriteBool(bool value) {
  lua_pushboolean(ctx_.L, value ? 1 : 0);
  Stored();
}

void LuaResultWriter::WriteInt32(std::int32_t value) {
  lua_pushinteger(ctx_.L, value);
  Stored();
}

void LuaResultWriter::WriteInt64(std::int64_t value) {
  // With lua_Number as a double, integers are exact up to 2^53 in magnitude; 9007199254740993
  // arrives as 9007199254740992.
  lua_pushnumber(ctx_.L, static_cast<lua_Number>(value));
  Stored();
}

void LuaResultWriter::WriteFloat(float value) {
  // Widening keeps the float's own rounding, so 0.1f does not equal the Lua literal 0.1.
  lua_pushnumber(ctx_.L, value);
  Stored();
}

void LuaResultWriter::WriteDouble(double value) {
  lua_pushnumber(ctx_.L, value);
  Stored();
}

void LuaResultWriter::WriteString(std::string_view value) {
  // The length is passed explicitly, so zero bytes inside the text survive and no terminator is
  // needed.
  lua_pushlstring(ctx_.L, value.data(), value.size());
  Stored();
}

void LuaResultWriter::WriteBytes(std::span<const std::uint8_t> value) {
  lua_pushlstring(ctx_.L, reinterpret_cast<const char*>(value.data()), value.size());
  Stored();
}

void LuaResultWriter::WriteObject(Object* object) {
  LuaObjects::Push(ctx_, object);
  Stored();
}

void LuaResultWriter::WriteHeldObject(Object* object) {
  // `true` tells Push that the caller holds a reference, which lets it skip the cache lookup for
  // an object nobody else holds.
  LuaObjects::Push(ctx_, object, true);
  Stored();
}

void LuaResultWriter::WriteEnum(const void* enumKey, std::int32_t value) {
  LuaEnums::PushValue(ctx_, enumKey, value);
  Stored();
}

void LuaResultWriter::WriteMath(ValueKind kind, const void* value) {
  LuaValueTypes::Write(ctx_, kind, value);
  Stored();
}

void LuaResultWriter::WriteList(const ValueType&, std::size_t count,
                                FunctionRef<void(ResultWriter& items)> items) {
  lua_State* L = ctx_.L;
  lua_createtable(L, static_cast<int>(count), 0);
  // The new table is on top, so gettop gives its absolute index, which stays right while items are
  // pushed above it.
  LuaResultWriter inner(ctx_, lua_gettop(L));
  items(inner);
  if (inner.failed()) {
    // The message sits above the list; keep it as this writer's error.
    lua_remove(L, -2);
    failed_ = true;
    return;
  }
  Stored();
}

void LuaResultWriter::WriteCallback(ScriptCallable* callable) {
  // A null callable, a callable that is not a Lua one and a function of another state all become
  // nil.
  if (!LuaScriptCallable::PushFunction(ctx_, callable)) lua_pushnil(ctx_.L);
  Stored();
}

// Skips Stored on purpose: even in list mode the message must stay on the stack and not become an
// item.
void LuaResultWriter::Error(std::string_view message) {
  lua_pushlstring(ctx_.L, message.data(), message.size());
  failed_ = true;
}

}  // namespace engine
