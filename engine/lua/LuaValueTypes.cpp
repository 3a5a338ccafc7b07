/*
 * Moves math values between C++ structs and Lua tables, with a table's metatable deciding which
 * kind it is. Init has to run first, because the other public functions push the metatable
 * references it stores in the context. Reading checks the metatable and then copies named fields
 * into the struct; writing builds a fresh table, attaches the metatable and leaves the table on
 * top of the stack. Both directions share the same field layouts, while Color32 and Bounds have
 * branches of their own.
 */
#include "engine/lua/LuaValueTypes.h"

#include <string>

#include "engine/math/Bounds.h"
#include "engine/math/Color.h"
#include "engine/math/Color32.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector2Int.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector3Int.h"
#include "engine/math/Vector4.h"

namespace engine::LuaValueTypes {
namespace {

// Slot i of mathMeta belongs to kFirst + i, so the math kinds must stay consecutive in ValueKind,
// in the same order as the slots.
constexpr ValueKind kFirst = ValueKind::Vector2;

// The first digit runs fastest: m12 sits at 1 + 2 * 4 = 9. The order has to match the floats in
// memory, since they are copied by position.
const char* const kMatrixFields[16] = {"m00", "m10", "m20", "m30", "m01", "m11", "m21", "m31",
                                       "m02", "m12", "m22", "m32", "m03", "m13", "m23", "m33"};

// Field names of the float / int members in declaration order.
struct Layout {
  const char* const* names;
  int count;
};

const char* const kXY[] = {"x", "y"};
const char* const kXYZ[] = {"x", "y", "z"};
const char* const kXYZW[] = {"x", "y", "z", "w"};
const char* const kRGBA[] = {"r", "g", "b", "a"};
const char* const kRect[] = {"x", "y", "width", "height"};

// A kind without a flat run of members, such as Bounds, gets count 0, which makes the field loops
// do nothing.
Layout LayoutOf(ValueKind kind) {
  switch (kind) {
    case ValueKind::Vector2:
    case ValueKind::Vector2Int: return {kXY, 2};
    case ValueKind::Vector3:
    case ValueKind::Vector3Int: return {kXYZ, 3};
    case ValueKind::Vector4:
    case ValueKind::Quaternion: return {kXYZW, 4};
    case ValueKind::Color:
    case ValueKind::Color32: return {kRGBA, 4};
    case ValueKind::Rect: return {kRect, 4};
    case ValueKind::Matrix4x4: return {kMatrixFields, 16};
    default: return {nullptr, 0};
  }
}

// Compares the metatables by identity, so no __eq metamethod runs. lua_getmetatable pushes nothing
// when there is no metatable, so the early return leaves the stack balanced.
bool IsKind(LuaContext& ctx, int index, ValueKind kind) {
  lua_State* L = ctx.L;
  if (lua_type(L, index) != LUA_TTABLE || !lua_getmetatable(L, index)) return false;
  ctx.PushRef(ctx.MathMeta(kind));
  const bool same = lua_rawequal(L, -1, -2) != 0;
  lua_pop(L, 2);
  return same;
}

// A numeric string such as "5" is refused, because the type is checked before the conversion.
bool ReadNumber(lua_State* L, int index, const char* name, lua_Number& out) {
  lua_getfield(L, index, name);
  const bool ok = lua_type(L, -1) == LUA_TNUMBER;
  out = ok ? lua_tonumber(L, -1) : 0;
  lua_pop(L, 1);
  return ok;
}

// Stops at the first field that is not a number. Earlier elements of out are already written by
// then, so out is not usable after false. An int target truncates toward zero: 2.9 is stored as 2.
template <class T>
bool ReadFields(lua_State* L, int index, Layout layout, T* out) {
  for (int i = 0; i < layout.count; ++i) {
    lua_Number n;
    if (!ReadNumber(L, index, layout.names[i], n)) return false;
    out[i] = static_cast<T>(n);
  }
  return true;
}

// Expects the target table on top of the stack. The pushed number sits above it, hence -2, and
// lua_setfield pops that number again.
template <class T>
void WriteFields(lua_State* L, Layout layout, const T* in) {
  for (int i = 0; i < layout.count; ++i) {
    lua_pushnumber(L, static_cast<lua_Number>(in[i]));
    lua_setfield(L, -2, layout.names[i]);
  }
}

void PushTable(LuaContext& ctx, ValueKind kind, int fields) {
  lua_createtable(ctx.L, 0, fields);
  ctx.PushRef(ctx.MathMeta(kind));
  lua_setmetatable(ctx.L, -2);
}

}  // namespace

void Init(LuaContext& ctx) {
  for (int i = 0; i < LuaContext::kMathKinds; ++i) {
    // The loop pops nothing itself, so it counts on MakeRef to take the new table off the stack.
    lua_newtable(ctx.L);
    ctx.mathMeta[i] = ctx.MakeRef();
  }
}

void PushMetatables(LuaContext& ctx) {
  lua_State* L = ctx.L;
  lua_newtable(L);
  for (int i = 0; i < LuaContext::kMathKinds; ++i) {
    const auto kind = static_cast<ValueKind>(static_cast<int>(kFirst) + i);
    ctx.PushRef(ctx.mathMeta[i]);
    // The temporary string lives until the call returns, which is long enough because Lua keeps
    // its own copy of the key.
    lua_setfield(L, -2, std::string(KindName(kind)).c_str());
  }
}

ValueKind KindOf(LuaContext& ctx, int index) {
  lua_State* L = ctx.L;
  if (lua_type(L, index) != LUA_TTABLE || !lua_getmetatable(L, index)) return ValueKind::Nil;
  ValueKind found = ValueKind::Nil;
  // The table's metatable stays at -2 while each candidate is pushed, compared and popped; the
  // loop ends at the first match.
  for (int i = 0; i < LuaContext::kMathKinds && found == ValueKind::Nil; ++i) {
    ctx.PushRef(ctx.mathMeta[i]);
    if (lua_rawequal(L, -1, -2)) found = static_cast<ValueKind>(static_cast<int>(kFirst) + i);
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
  return found;
}

bool Accepts(LuaContext& ctx, int index, ValueKind kind) { return IsKind(ctx, index, kind); }

bool Read(LuaContext& ctx, int index, ValueKind kind, void* out) {
  lua_State* L = ctx.L;
  if (!IsKind(ctx, index, kind)) return false;
  // Made absolute so that later pushes cannot shift it: with 5 values on the stack, -1 becomes 5.
  // This works for ordinary stack slots, not for pseudo-indices.
  index = index < 0 ? lua_gettop(L) + index + 1 : index;
  switch (kind) {
    case ValueKind::Vector2Int:
    case ValueKind::Vector3Int: return ReadFields(L, index, LayoutOf(kind), static_cast<int*>(out));
    case ValueKind::Color32: {
      float c[4];
      if (!ReadFields(L, index, LayoutOf(kind), c)) return false;
      auto* color = static_cast<Color32*>(out);
      std::uint8_t* channels[4] = {&color->r, &color->g, &color->b, &color->a};
      // Clamped before the cast, then the fraction is dropped: 300 becomes 255 and 127.9 becomes
      // 127.
      for (int i = 0; i < 4; ++i) *channels[i] = static_cast<std::uint8_t>(c[i] < 0 ? 0 : c[i] > 255 ? 255 : c[i]);
      return true;
    }
    case ValueKind::Bounds: {
      Vector3 center, extents;
      lua_getfield(L, index, "center");
      const bool c = Read(ctx, -1, ValueKind::Vector3, &center);
      lua_pop(L, 1);
      lua_getfield(L, index, "extents");
      const bool e = Read(ctx, -1, ValueKind::Vector3, &extents);
      lua_pop(L, 1);
      // Tested only after both fields are popped, so a failure leaves the stack balanced and the
      // caller's box unchanged.
      if (!c || !e) return false;
      auto* b = static_cast<Bounds*>(out);
      b->setCenter(center);
      b->setExtents(extents);
      return true;
    }
    default: return ReadFields(L, index, LayoutOf(kind), static_cast<float*>(out));
  }
}

void Write(LuaContext& ctx, ValueKind kind, const void* value) {
  lua_State* L = ctx.L;
  const Layout layout = LayoutOf(kind);
  switch (kind) {
    case ValueKind::Vector2Int:
    case ValueKind::Vector3Int:
      PushTable(ctx, kind, layout.count);
      WriteFields(L, layout, static_cast<const int*>(value));
      return;
    case ValueKind::Color32: {
      const auto* c = static_cast<const Color32*>(value);
      const std::uint8_t channels[4] = {c->r, c->g, c->b, c->a};
      PushTable(ctx, kind, 4);
      WriteFields(L, layout, channels);
      return;
    }
    case ValueKind::Bounds: {
      const auto* b = static_cast<const Bounds*>(value);
      PushTable(ctx, kind, 2);
      // The nested Write leaves the new vector table above the bounds table, and lua_setfield then
      // pops it into place.
      Write(ctx, ValueKind::Vector3, &b->center());
      lua_setfield(L, -2, "center");
      Write(ctx, ValueKind::Vector3, &b->extents());
      lua_setfield(L, -2, "extents");
      return;
    }
    default:
      PushTable(ctx, kind, layout.count);
      WriteFields(L, layout, static_cast<const float*>(value));
      return;
  }
}

}  // namespace engine::LuaValueTypes
