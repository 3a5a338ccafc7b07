#pragma once

#include <cstdint>

#include "engine/lua/LuaContext.h"

namespace engine {

class EnumInfo;

// Enumerations are tables whose named values are read-only fields, plus
// IntToEnum(n), CheckType(v) and Push(v). A value is an interned table
// {value = n, name = "Member"} with the enumeration's metatable: each integer
// has exactly one value object, so values compare by identity, and a value
// made from an integer outside the enumeration equals no named value.
namespace LuaEnums {

// Pushes the script table of `info` (and registers its value metatable).
void PushEnumTable(LuaContext& ctx, const EnumInfo& info);
// Pushes the value object; a plain number when the enumeration is not bound.
void PushValue(LuaContext& ctx, const void* enumKey, std::int32_t value);
// A value object of the enumeration `enumKey` or an integral number.
bool Accepts(LuaContext& ctx, int index, const void* enumKey);
bool Read(LuaContext& ctx, int index, const void* enumKey, std::int32_t& out);
// The enumeration of the value object at `index` (and its integer), or nullptr.
const EnumInfo* InfoOf(lua_State* L, int index, std::int32_t& value);

}  // namespace LuaEnums
}  // namespace engine
