/*
 * Turns each value a bound call hands back into one push on the Lua stack, then lets Stored()
 * decide where that value ends up. At the top level it stays on the stack; inside a list or map it
 * moves into the table being filled. Lists and maps run their callback on an inner writer that
 * shares the same stack, so containers nest to any depth. A failure is carried as a message on the
 * stack plus a flag, and passes outward one writer at a time.
 */
#include "engine/lua/LuaResultWriter.h"

#include "engine/lua/LuaEnums.h"
#include "engine/lua/LuaObjects.h"
#include "engine/lua/LuaScriptCallable.h"
#include "engine/lua/LuaValueTypes.h"

namespace engine {

void LuaResultWriter::Stored() {
  lua_State* L = ctx_.L;
  if (mode_ == Mode::Stack) return;
  if (failed_) {
    lua_pop(L, 1);  // the message stays on top for the enclosing writer
    return;
  }
  switch (mode_) {
    case Mode::Stack: return;
    // Pre-increment makes indices start at 1. A nil still uses up its index: 5, nil, 7 gives t[1]
    // = 5 and t[3] = 7.
    case Mode::List: lua_rawseti(L, tableSlot_, ++count_); return;
    case Mode::Map:
      if (++count_ % 2 != 0) return;  // a key: its value comes next
      // Lua refuses nil and NaN keys; such a pair has no table form.
      if (lua_isnil(L, -2) || (lua_type(L, -2) == LUA_TNUMBER && lua_tonumber(L, -2) != lua_tonumber(L, -2))) {
        // lua_rawset would raise on such a key, jumping out through the C++ frames still open
        // here.
        lua_pop(L, 2);
        Error("map key is nil or NaN");
        return;
      }
      lua_rawset(L, tableSlot_);
      return;
  }
}

void LuaResultWriter::NestedFailed(int tableSlot) {
  // The message is on top; anything between it and the table (a pending key) goes too.
  lua_replace(ctx_.L, tableSlot);
  // The message now sits where the table was, so an enclosing list or map can drop later values
  // above it and pass it on the same way.
  lua_settop(ctx_.L, tableSlot);
  failed_ = true;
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
  // Lua numbers are doubles, so magnitudes above 2^53 may round: 9007199254740993 arrives as
  // 9007199254740992.
  lua_pushnumber(ctx_.L, static_cast<lua_Number>(value));
  Stored();
}

void LuaResultWriter::WriteFloat(float value) {
  lua_pushnumber(ctx_.L, value);
  Stored();
}

void LuaResultWriter::WriteDouble(double value) {
  lua_pushnumber(ctx_.L, value);
  Stored();
}

void LuaResultWriter::WriteString(std::string_view value) {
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
  // The count only presizes the table; its contents are whatever the callback writes.
  lua_createtable(L, static_cast<int>(count), 0);
  const int slot = lua_gettop(L);
  LuaResultWriter inner(ctx_, slot, Mode::List);
  items(inner);
  if (inner.failed()) return NestedFailed(slot);
  Stored();
}

void LuaResultWriter::WriteMap(const ValueType&, std::size_t count,
                               FunctionRef<void(ResultWriter& entries)> entries) {
  lua_State* L = ctx_.L;
  lua_createtable(L, 0, static_cast<int>(count));
  const int slot = lua_gettop(L);
  LuaResultWriter inner(ctx_, slot, Mode::Map);
  entries(inner);
  if (inner.failed()) return NestedFailed(slot);
  Stored();
}

void LuaResultWriter::WriteCallback(ScriptCallable* callable) {
  // Nil stands in for a callable that is not this state's, so Stored() still finds exactly one new
  // value.
  if (!LuaScriptCallable::PushFunction(ctx_, callable)) lua_pushnil(ctx_.L);
  Stored();
}

void LuaResultWriter::Error(std::string_view message) {
  // Skips Stored(), which would put the message into the table as an element.
  lua_pushlstring(ctx_.L, message.data(), message.size());
  failed_ = true;
}

}  // namespace engine
