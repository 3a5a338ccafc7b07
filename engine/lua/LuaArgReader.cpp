/*
 * Converts Lua stack values into the C++ types a bound call asks for. Accepts turns an argument
 * index into a stack slot and passes it to AcceptsSlot, which recurses into tables for lists and
 * maps. The Read methods apply matching tests, write to `out`, and record a failure in
 * readFailed_, so a caller can tell an unreadable argument from a call that failed for another
 * reason. ToValue and ToMap convert without an expected type and serve ReadValue. Table walks push
 * onto the same stack that holds the arguments, so they restore its height before returning.
 */
#include "engine/lua/LuaArgReader.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "engine/lua/LuaEnums.h"
#include "engine/lua/LuaObjects.h"
#include "engine/lua/LuaScriptCallable.h"
#include "engine/lua/LuaValueTypes.h"
#include "engine/reflect/EnumInfo.h"
#include "engine/reflect/Value.h"

namespace engine {
namespace {

// The type test comes first because lua_tonumber would also convert a string such as "12". NaN
// fails the floor comparison, since it is not equal to itself, and an infinity passes it but fails
// the range.
bool Integral(lua_State* L, int slot, double lo, double hi, lua_Number& n) {
  if (lua_type(L, slot) != LUA_TNUMBER) return false;
  n = lua_tonumber(L, slot);
  return std::floor(n) == n && n >= lo && n <= hi;
}

constexpr double kInt32Min = std::numeric_limits<std::int32_t>::min();
constexpr double kInt32Max = std::numeric_limits<std::int32_t>::max();
constexpr double kInt64Min = -9.2233720368547758e18;
// 2^63 itself does not fit in an int64, and casting it would be undefined. Doubles of this size
// are 1024 apart, so the bound is 2^63 - 1024.
constexpr double kInt64Max = 9.2233720368547748e18;  // largest double below 2^63

// A plain table with no array part but other keys reads as a map.
bool HasOnlyHashKeys(lua_State* L, int slot) {
  if (lua_objlen(L, slot) != 0) return false;
  lua_pushnil(L);
  // An empty table ends here and so counts as a list. lua_next has already popped the nil key, so
  // nothing is left to remove.
  if (lua_next(L, slot) == 0) return false;
  lua_pop(L, 2);
  return true;
}

// A table key as an error text shows it: "name", 3, or its type.
std::string KeyText(lua_State* L, int slot) {
  switch (lua_type(L, slot)) {
    case LUA_TSTRING: {
      std::size_t len = 0;
      const char* s = lua_tolstring(L, slot, &len);
      return "\"" + std::string(s, len) + "\"";
    }
    case LUA_TNUMBER: {
      char buf[32];
      // Formatted by hand because lua_tolstring would turn a number key into a string in its slot,
      // and the lua_next call that continues from that key would then go wrong.
      std::snprintf(buf, sizeof buf, "%.14g", static_cast<double>(lua_tonumber(L, slot)));
      return buf;
    }
    default: return lua_typename(L, lua_type(L, slot));
  }
}

// Lists and maps are handed to visitors in runs of at most this many
// entries: the stack a C function may use is bounded (8000 slots in both
// runtimes), and a table can be far longer.
constexpr int kRun = 256;

}  // namespace

// The kind found in the value itself, with no expected type. Every number reports Double, even an
// integral one that ToValue would store as an Int32, and a missing argument reports Nil.
ValueKind LuaArgReader::KindAt(int index) const {
  const int slot = Slot(index);
  if (slot == 0) return ValueKind::Nil;
  lua_State* L = ctx_.L;
  switch (lua_type(L, slot)) {
    case LUA_TBOOLEAN: return ValueKind::Bool;
    case LUA_TNUMBER: return ValueKind::Double;
    case LUA_TSTRING: return ValueKind::String;
    case LUA_TFUNCTION: return ValueKind::Callback;
    case LUA_TUSERDATA: return LuaObjects::IsObject(L, slot) ? ValueKind::Object : ValueKind::Variant;
    case LUA_TTABLE: {
      std::int32_t v;
      // Enum values and math values are tables too, so they are ruled out before the table is
      // judged by its keys.
      if (LuaEnums::InfoOf(L, slot, v) != nullptr) return ValueKind::Enum;
      const ValueKind math = LuaValueTypes::KindOf(ctx_, slot);
      if (math != ValueKind::Nil) return math;
      return HasOnlyHashKeys(L, slot) ? ValueKind::Map : ValueKind::List;
    }
    default: return ValueKind::Nil;
  }
}

bool LuaArgReader::Accepts(int index, const ValueType& type) const {
  const int slot = Slot(index);
  // A missing argument fits no type, not even Nil or Variant, while an explicit nil does occupy a
  // slot and is tested.
  return slot != 0 && AcceptsSlot(slot, type);
}

// `slot` has to be an absolute index: the list and map walks push entries, which would shift what
// a negative index refers to.
bool LuaArgReader::AcceptsSlot(int slot, const ValueType& type) const {
  lua_State* L = ctx_.L;
  const int t = lua_type(L, slot);
  lua_Number n;
  switch (type.kind) {
    case ValueKind::Variant: return true;
    case ValueKind::Nil: return t == LUA_TNIL;
    case ValueKind::Bool: return t == LUA_TBOOLEAN;
    case ValueKind::Int32: {
      std::int32_t enumValue;
      // An enum value also passes for an Int32 parameter, and ReadInt32 then delivers its number.
      // Int64 has no such case.
      return Integral(L, slot, kInt32Min, kInt32Max, n) ||
             (t == LUA_TTABLE && LuaEnums::InfoOf(L, slot, enumValue) != nullptr);
    }
    case ValueKind::Int64: return Integral(L, slot, kInt64Min, kInt64Max, n);
    case ValueKind::Float:
    case ValueKind::Double: return t == LUA_TNUMBER;
    case ValueKind::String:
    case ValueKind::Bytes: return t == LUA_TSTRING;
    case ValueKind::Object: {
      if (t == LUA_TNIL) return true;
      Object* o = LuaObjects::To(L, slot);
      if (o == nullptr) return false;
      // A destroyed object passes whatever its class, because ReadObject turns it into a null
      // pointer. The IsAlive test also keeps GetTypeId from being called on it.
      return !o->IsAlive() || type.objectType == kNoType || TypeIds::IsA(o->GetTypeId(), type.objectType);
    }
    case ValueKind::Enum: return LuaEnums::Accepts(ctx_, slot, type.cppKey);
    case ValueKind::Callback: return t == LUA_TNIL || t == LUA_TFUNCTION;
    case ValueKind::List: return t == LUA_TTABLE && AcceptsList(slot, type);
    case ValueKind::Map: return t == LUA_TTABLE && AcceptsMap(slot, type);
    default: return LuaValueTypes::Accepts(ctx_, slot, type.kind);
  }
}

bool LuaArgReader::AcceptsList(int slot, const ValueType& type) const {
  lua_State* L = ctx_.L;
  if (!lua_checkstack(L, 2)) return false;
  const ValueType element = type.Element();
  // Covers the array part; other keys are ignored. A nil inside that range is tested like any
  // entry, so it passes for objects and callbacks but fails for numbers.
  const int count = static_cast<int>(lua_objlen(L, slot));
  bool ok = true;
  for (int i = 1; i <= count && ok; ++i) {
    lua_rawgeti(L, slot, i);
    ok = AcceptsSlot(lua_gettop(L), element);
    lua_pop(L, 1);
  }
  return ok;
}

bool LuaArgReader::AcceptsMap(int slot, const ValueType& type) const {
  lua_State* L = ctx_.L;
  if (!lua_checkstack(L, 3)) return false;
  const ValueType key = type.Key();
  const ValueType element = type.Element();
  lua_pushnil(L);
  while (lua_next(L, slot) != 0) {
    const int top = lua_gettop(L);
    if (!AcceptsSlot(top - 1, key) || !AcceptsSlot(top, element)) {
      // Leaving early drops both key and value. The normal step below drops just the value,
      // because lua_next needs the key to go on.
      lua_pop(L, 2);
      return false;
    }
    lua_pop(L, 1);
  }
  return true;
}

// LuaClassBinder uses this to choose methods whose thunk may read arguments without a prior
// Matches call. A kind listed here whose Read method refused more than AcceptsSlot does would
// break that path.
bool LuaArgReader::ReadsLikeAccepts(ValueKind kind) noexcept {
  switch (kind) {
    case ValueKind::Bool:
    case ValueKind::Int32:
    case ValueKind::Int64:
    case ValueKind::Float:
    case ValueKind::Double:
    case ValueKind::String:
    case ValueKind::Bytes:
    case ValueKind::Object:
    case ValueKind::Enum:
    case ValueKind::Callback: return true;
    default: return false;  // math values and lists can fail while reading after being accepted
  }
}

bool LuaArgReader::ReadBool(int index, bool& out) {
  const int slot = Slot(index);
  if (slot == 0 || lua_type(ctx_.L, slot) != LUA_TBOOLEAN) return Failed();
  out = lua_toboolean(ctx_.L, slot) != 0;
  return true;
}

bool LuaArgReader::ReadInt32(int index, std::int32_t& out) {
  const int slot = Slot(index);
  if (slot == 0) return Failed();
  lua_Number n;
  if (Integral(ctx_.L, slot, kInt32Min, kInt32Max, n)) {
    out = static_cast<std::int32_t>(n);
    return true;
  }
  // InfoOf stores the enum's number in `out` itself, so nothing is left to copy.
  return LuaEnums::InfoOf(ctx_.L, slot, out) != nullptr || Failed();
}

bool LuaArgReader::ReadInt64(int index, std::int64_t& out) {
  const int slot = Slot(index);
  lua_Number n;
  if (slot == 0 || !Integral(ctx_.L, slot, kInt64Min, kInt64Max, n)) return Failed();
  out = static_cast<std::int64_t>(n);
  return true;
}

bool LuaArgReader::ReadFloat(int index, float& out) {
  double d;
  // ReadDouble has already recorded the failure.
  if (!ReadDouble(index, d)) return false;
  out = static_cast<float>(d);
  return true;
}

bool LuaArgReader::ReadDouble(int index, double& out) {
  const int slot = Slot(index);
  if (slot == 0 || lua_type(ctx_.L, slot) != LUA_TNUMBER) return Failed();
  out = static_cast<double>(lua_tonumber(ctx_.L, slot));
  return true;
}

bool LuaArgReader::ReadString(int index, std::string_view& out) {
  const int slot = Slot(index);
  if (slot == 0 || lua_type(ctx_.L, slot) != LUA_TSTRING) return Failed();
  std::size_t len = 0;
  const char* s = lua_tolstring(ctx_.L, slot, &len);
  // The view points into memory owned by Lua, without a copy. It holds only while the string stays
  // reachable, and it may contain zero bytes, so its length must be kept.
  out = std::string_view(s, len);
  return true;
}

bool LuaArgReader::ReadBytes(int index, std::span<const std::uint8_t>& out) {
  std::string_view s;
  if (!ReadString(index, s)) return false;
  out = {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
  return true;
}

bool LuaArgReader::ReadObject(int index, TypeId required, Object*& out) {
  const int slot = Slot(index);
  if (slot == 0 || !AcceptsSlot(slot, ValueType::ObjectOf(required))) return Failed();
  Object* o = LuaObjects::To(ctx_.L, slot);
  // Nil and destroyed objects succeed with a null `out`, so true does not promise an object.
  out = IsAlive(o) ? o : nullptr;
  return true;
}

bool LuaArgReader::ReadEnum(int index, const void* enumKey, std::int32_t& out) {
  const int slot = Slot(index);
  return (slot != 0 && LuaEnums::Read(ctx_, slot, enumKey, out)) || Failed();
}

bool LuaArgReader::ReadMath(int index, ValueKind kind, void* out) {
  const int slot = Slot(index);
  return (slot != 0 && LuaValueTypes::Read(ctx_, slot, kind, out)) || Failed();
}

// The whole list is checked before the first visit, so a wrong entry near the end is found before
// the visitor has seen any. With 600 entries, the runs start at 1, 257 and 513 and hold 256, 256
// and 88. An empty list succeeds without a visit.
bool LuaArgReader::ReadList(int index, const ValueType& elementType,
                            FunctionRef<bool(ArgReader& elements)> visit) {
  const int slot = Slot(index);
  if (slot == 0 || !AcceptsSlot(slot, ValueType::ListOf(elementType))) return Failed();
  lua_State* L = ctx_.L;
  if (!lua_checkstack(L, kRun + 1)) return Failed();
  const int count = static_cast<int>(lua_objlen(L, slot));
  const int first = lua_gettop(L) + 1;
  bool ok = true;
  for (int start = 1; ok && start <= count; start += kRun) {
    const int n = std::min(kRun, count - start + 1);
    for (int i = 0; i < n; ++i) lua_rawgeti(L, slot, start + i);
    LuaArgReader items(ctx_, first, n);
    ok = visit(items);
    lua_settop(L, first - 1);
  }
  // `items` keeps its own failure flag, so a refusal by the visitor has to be recorded on this
  // reader as well.
  return ok || Failed();
}

bool LuaArgReader::ReadMap(int index, const ValueType& mapType,
                           FunctionRef<bool(ArgReader& keys, ArgReader& values)> visit) {
  const int slot = Slot(index);
  if (slot == 0 || !AcceptsSlot(slot, mapType)) return Failed();
  lua_State* L = ctx_.L;
  if (!lua_checkstack(L, 2 * kRun + 3)) return Failed();
  // Each run of entries is copied into two runs of stack slots, keys and
  // values, so each side reads like the arguments of a call; nothing is
  // allocated on the heap. The traversal's key stays on top between runs.
  const int keysFirst = lua_gettop(L) + 1;
  const int valuesFirst = keysFirst + kRun;
  // Reserves both runs as nil slots. If the top was 3, keys take slots 4 to 259, values 260 to
  // 515, and the traversal key sits at 516.
  lua_settop(L, valuesFirst + kRun - 1);
  int n = 0;
  bool ok = true;
  lua_pushnil(L);
  while (ok && lua_next(L, slot) != 0) {
    // Takes the value off the top, which leaves the key there. The key is then copied, not moved,
    // since the next lua_next consumes the original.
    lua_replace(L, valuesFirst + n);
    lua_pushvalue(L, -1);
    lua_replace(L, keysFirst + n);
    if (++n == kRun) {
      LuaArgReader keys(ctx_, keysFirst, n);
      LuaArgReader values(ctx_, valuesFirst, n);
      // The visitor must leave the stack as high as it found it, because lua_next takes its key
      // from the top.
      ok = visit(keys, values);
      n = 0;
    }
  }
  // Hands over the last, partly filled run. Older entries beyond `n` remain in the slots, but the
  // readers' count hides them.
  if (ok && n > 0) {
    LuaArgReader keys(ctx_, keysFirst, n);
    LuaArgReader values(ctx_, valuesFirst, n);
    ok = visit(keys, values);
  }
  // Also clears the traversal key that stays behind when a visitor stops the loop early.
  lua_settop(L, keysFirst - 1);
  return ok || Failed();
}

// Repeats the walk of AcceptsList or AcceptsMap to find the first entry that does not fit. For a
// list of numbers, {1, "x"} is reported by the kind found at index 2. Anything else gets just the
// name of its kind.
std::string LuaArgReader::DescribeMismatch(int index, const ValueType& expected) const {
  const std::string kind(KindName(KindAt(index)));
  const int slot = Slot(index);
  lua_State* L = ctx_.L;
  if (slot == 0 || lua_type(L, slot) != LUA_TTABLE || !lua_checkstack(L, 3)) return kind;
  if (expected.kind == ValueKind::List) {
    const int count = static_cast<int>(lua_objlen(L, slot));
    for (int i = 1; i <= count; ++i) {
      lua_rawgeti(L, slot, i);
      const bool ok = AcceptsSlot(lua_gettop(L), expected.Element());
      const int at = lua_gettop(L);
      // A one-argument reader placed over the entry lets KindAt name it, which must happen before
      // the pop below.
      std::string what = ok ? std::string() : std::string(KindName(LuaArgReader(ctx_, at, 1).KindAt(0)));
      lua_pop(L, 1);
      if (!ok) return "a table with " + what + " at index " + std::to_string(i);
    }
    return kind;
  }
  if (expected.kind != ValueKind::Map) return kind;
  lua_pushnil(L);
  while (lua_next(L, slot) != 0) {
    const int top = lua_gettop(L);
    std::string key = KeyText(L, top - 1);
    if (!AcceptsSlot(top - 1, expected.Key())) {
      lua_pop(L, 2);
      return "a table with key " + key;
    }
    if (!AcceptsSlot(top, expected.Element())) {
      std::string what(KindName(LuaArgReader(ctx_, top, 1).KindAt(0)));
      lua_pop(L, 2);
      return "a table with " + what + " at key " + key;
    }
    lua_pop(L, 1);
  }
  return kind;
}

bool LuaArgReader::ReadCallback(int index, Ref<ScriptCallable>& out) {
  const int slot = Slot(index);
  if (slot == 0) return Failed();
  const int t = lua_type(ctx_.L, slot);
  if (t == LUA_TNIL) {
    // Nil counts as a successful read of no callback, so callers have to expect a null reference.
    out = nullptr;
    return true;
  }
  if (t != LUA_TFUNCTION) return Failed();
  out = LuaScriptCallable::Wrap(ctx_, slot);
  return true;
}

bool LuaArgReader::ReadValue(int index, Value& out) {
  const int slot = Slot(index);
  return (slot != 0 && ToValue(ctx_, slot, out)) || Failed();
}

bool LuaArgReader::ToValue(LuaContext& ctx, int slot, Value& out) {
  lua_State* L = ctx.L;
  // Makes a relative slot absolute before anything is pushed: with 5 values on the stack, -1
  // becomes 5.
  slot = slot < 0 ? lua_gettop(L) + slot + 1 : slot;
  switch (lua_type(L, slot)) {
    case LUA_TNIL: out = Value(); return true;
    case LUA_TBOOLEAN: out = Value(lua_toboolean(L, slot) != 0); return true;
    case LUA_TNUMBER: {
      const lua_Number n = lua_tonumber(L, slot);
      // 3 is stored as an Int32, while 3.5 and 3000000000 stay doubles. Negative zero passes as
      // well and loses its sign.
      if (std::floor(n) == n && n >= kInt32Min && n <= kInt32Max) {
        out = Value(static_cast<std::int32_t>(n));
      } else {
        out = Value(static_cast<double>(n));
      }
      return true;
    }
    case LUA_TSTRING: {
      std::size_t len = 0;
      const char* s = lua_tolstring(L, slot, &len);
      out = Value(std::string_view(s, len));
      return true;
    }
    case LUA_TFUNCTION: out = Value::Callback(LuaScriptCallable::Wrap(ctx, slot)); return true;
    case LUA_TUSERDATA: {
      Object* o = LuaObjects::To(L, slot);
      // Userdata that is not an engine object cannot be converted, whereas a destroyed engine
      // object becomes a nil Value.
      if (o == nullptr) return false;
      out = IsAlive(o) ? Value(o) : Value();
      return true;
    }
    case LUA_TTABLE: {
      std::int32_t v;
      if (const EnumInfo* info = LuaEnums::InfoOf(L, slot, v)) {
        out = Value::Enum(info->cppKey(), v);
        return true;
      }
      const ValueKind math = LuaValueTypes::KindOf(ctx, slot);
      if (math != ValueKind::Nil) {
        Matrix4x4 storage;  // the largest math type
        if (!LuaValueTypes::Read(ctx, slot, math, &storage)) return false;
        out = Value::FromMath(math, &storage);
        return true;
      }
      // A table with both parts is treated as a list and loses its other keys: {1, 2, x = 5} gives
      // two items.
      if (HasOnlyHashKeys(L, slot)) return ToMap(ctx, slot, out);
      Value::List list;
      const int count = static_cast<int>(lua_objlen(L, slot));
      list.reserve(static_cast<std::size_t>(count));
      for (int i = 1; i <= count; ++i) {
        lua_rawgeti(L, slot, i);
        Value item;
        const bool ok = ToValue(ctx, -1, item);
        // Popped before the result is examined, so a failed item leaves the stack balanced too.
        lua_pop(L, 1);
        if (!ok) return false;
        list.push_back(std::move(item));
      }
      out = Value(std::move(list));
      return true;
    }
    default: return false;
  }
}

bool LuaArgReader::ToMap(LuaContext& ctx, int slot, Value& out) {
  lua_State* L = ctx.L;
  if (!lua_checkstack(L, 3)) return false;
  Value::Map map;
  lua_pushnil(L);
  while (lua_next(L, slot) != 0) {
    Value key;
    Value value;
    // Converting the key in place is harmless to the traversal, since ToValue calls lua_tolstring
    // on strings alone and so never changes a number key.
    if (!ToValue(ctx, -2, key) || !ToValue(ctx, -1, value)) {
      lua_pop(L, 2);
      return false;
    }
    lua_pop(L, 1);
    map.Append(std::move(key), std::move(value));
  }
  // Assigned once every entry has converted, so a failure leaves `out` as it was.
  out = Value(std::move(map));
  return true;
}

}  // namespace engine
