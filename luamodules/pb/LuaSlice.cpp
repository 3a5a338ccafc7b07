// pb.slice: a read cursor with nested views and the format-letter reader.

#include "luamodules/pb/FormatCodec.h"
#include "luamodules/pb/LuaSupport.h"
#include "luamodules/pb/Pb.h"
#include "luamodules/pb/Wire.h"

namespace corvane::luapb {

namespace {

// Copies the bytes at idx, ranged by idx+1 and idx+2, into the slice.
void ResetFrom(lua_State* L, ByteSlice& slice, int idx) {
  size_t size = 0;
  const char* data = CheckBytes(L, idx, &size);
  size_t start = 0, end = 0;
  CheckRange(L, idx + 1, size, &start, &end);
  if (!slice.Reset(data, start, end)) luaL_error(L, "out of memory");
}

int SliceNew(lua_State* L) {
  // Called as slice.new(data, i, j) or slice(data, i, j).
  const int first = lua_istable(L, 1) ? 2 : 1;
  // Padding to a fixed height keeps absent i and j as nil. Without it, slice.new(data) would leave
  // the new userdata in the slot where CheckRange looks for i.
  lua_settop(L, first + 2);
  ByteSlice* slice = PushNewSlice(L);
  ResetFrom(L, *slice, first);
  return 1;
}

// Without data the slice is emptied rather than raising an argument error. Both paths return the
// slice itself, so calls can be chained.
int SliceReset(lua_State* L) {
  ByteSlice* slice = CheckSlice(L, 1);
  if (lua_isnoneornil(L, 2)) {
    slice->Free();
  } else {
    ResetFrom(L, *slice, 2);
  }
  lua_settop(L, 1);
  return 1;
}

int SliceDelete(lua_State* L) {
  CheckSlice(L, 1)->Free();
  return 0;
}

int SliceLen(lua_State* L) {
  ByteSlice* slice = CheckSlice(L, 1);
  lua_pushnumber(L, double(slice->remaining()));
  // The second result is the 1-based cursor position inside the current view: a view starting at
  // offset 4 with its cursor at 6 gives 3.
  lua_pushnumber(L, double(slice->current().pos - slice->current().start + 1));
  return 2;
}

int SliceToString(lua_State* L) {
  lua_pushfstring(L, "pb.Slice: %p", lua_touserdata(L, 1));
  return 1;
}

// slice.fromhex(hex [, i, j]) gives a new slice; s:fromhex(hex) refills s.
int SliceFromHex(lua_State* L) {
  ByteSlice* self = TestSlice(L, 1);
  const int hexArg = self != nullptr ? 2 : 1;
  size_t size = 0;
  const char* text = luaL_checklstring(L, hexArg, &size);
  size_t start = 0, end = 0;
  CheckRange(L, hexArg + 1, size, &start, &end);
  lua_settop(L, hexArg + 2);
  PushFromHex(L, text + start, end - start);
  ByteSlice* target = self != nullptr ? self : PushNewSlice(L);
  // Moves the new slice below the decoded string, so in both call forms the string is on top for
  // the steps below. It has to stay on the stack until Reset has taken its bytes.
  if (self == nullptr) lua_insert(L, -2);
  size_t bytes = 0;
  const char* data = lua_tolstring(L, -1, &bytes);
  if (!target->Reset(data, 0, bytes)) return luaL_error(L, "out of memory");
  lua_pop(L, 1);
  if (self != nullptr) lua_settop(L, 1);
  return 1;
}

// s:unpack(fmt, ...) or slice.unpack(data, fmt, ...) for a one-off read.
int SliceUnpack(lua_State* L) {
  ByteSlice* slice = TestSlice(L, 1);
  ByteSlice temporary;
  if (slice == nullptr) {
    size_t size = 0;
    const char* data = CheckBytes(L, 1, &size);
    temporary.Init();
    temporary.data = const_cast<char*>(data);  // read only; never freed
    temporary.size = size;
    // One view spans the whole argument. The bytes are borrowed from the value at stack index 1,
    // which stays there during the read and so keeps them alive.
    temporary.views[0] = ByteSlice::View{0, 0, size};
    slice = &temporary;
  }
  const char* format = luaL_checkstring(L, 2);
  FormatError error{};
  const int pushed = UnpackFormat(L, *slice, format, 3, CurrentSchema(L).options().int64, error);
  // A negative count signals a format or data error, described in error.text; otherwise it is the
  // number of results on the stack.
  if (pushed < 0) return RaiseError(L, error.text);
  return pushed;
}

// Without arguments, reads a length prefix at the cursor and moves the outer cursor past that
// payload, so leave resumes behind it. With a range, the range counts from the start of the
// current view and the outer cursor stays put.
int SliceEnter(lua_State* L) {
  ByteSlice* slice = CheckSlice(L, 1);
  if (slice->depth == ByteSlice::kMaxLevels) return luaL_error(L, "level overflow");
  ByteSlice::View& view = slice->current();
  ByteSlice::View inner{};
  if (lua_isnoneornil(L, 2)) {
    const char* base = slice->data == nullptr ? "" : slice->data;
    const char* p = base + view.pos;
    uint64_t length = 0;
    const size_t n = ReadVarint(p, base + view.end, &length);
    // The room left is found by subtraction, so a huge length cannot wrap the test. In a view
    // 0..10 with the cursor at 2 and a one-byte prefix, up to 7 bytes fit; a length of 5 gives the
    // inner view 3..8 and outer cursor 8.
    if (n == 0 || length > view.end - view.pos - n) {
      return luaL_error(L, "invalid bytes length at offset %d", int(view.pos - view.start + 1));
    }
    inner.start = inner.pos = view.pos + n;
    inner.end = inner.start + size_t(length);
    view.pos = inner.end;
  } else {
    size_t start = 0, end = 0;
    CheckRange(L, 2, view.end - view.start, &start, &end);
    inner.start = inner.pos = view.start + start;
    inner.end = view.start + end;
  }
  slice->views[slice->depth++] = inner;
  lua_settop(L, 1);
  return 1;
}

// Pops up to count views but keeps the outermost one, so a count that is too large stops at depth
// 1 and zero or less pops nothing. Returns the slice and the resulting depth.
int SliceLeave(lua_State* L) {
  ByteSlice* slice = CheckSlice(L, 1);
  lua_Integer count = luaL_optinteger(L, 2, 1);
  while (count-- > 0 && slice->depth > 1) --slice->depth;
  lua_settop(L, 1);
  lua_pushnumber(L, slice->depth);
  return 2;
}

int SliceLevel(lua_State* L) {
  ByteSlice* slice = CheckSlice(L, 1);
  if (lua_isnoneornil(L, 2)) {
    lua_pushnumber(L, slice->depth);
    return 1;
  }
  lua_Integer level = luaL_checkinteger(L, 2);
  // Negative levels count from the innermost view: at depth 3, -1 means 3 and -3 means 1. A level
  // still out of range returns no values.
  if (level < 0) level += slice->depth + 1;
  if (level < 1 || level > slice->depth) return 0;
  const ByteSlice::View& view = slice->views[level - 1];
  // These positions count from the start of the slice's data, not of the view. A view 3..8 reports
  // start 4 and end 8, because the exclusive end equals the 1-based inclusive one.
  lua_pushnumber(L, double(view.pos + 1));
  lua_pushnumber(L, double(view.start + 1));
  lua_pushnumber(L, double(view.end));
  return 3;
}

const luaL_Reg kMethods[] = {
    {"unpack", SliceUnpack}, {"enter", SliceEnter},   {"leave", SliceLeave},   {"level", SliceLevel},
    {"reset", SliceReset},   {"delete", SliceDelete}, {"result", DataResult}, {"tohex", DataToHex},
    {"fromhex", SliceFromHex}, {"len", SliceLen},     {nullptr, nullptr},
};

}  // namespace

void SetupSliceMetatable(lua_State* L) { FillMethodMetatable(L, kMethods, SliceLen, SliceToString); }

}  // namespace corvane::luapb

extern "C" int luaopen_pb_slice(lua_State* L) {
  using namespace corvane::luapb;
  // Registering here lets this module be required before pb itself, since repeating the call does
  // no harm.
  RegisterMetatables(L);
  PushConstructorModule(L, kMethods, SliceNew);
  return 1;
}
