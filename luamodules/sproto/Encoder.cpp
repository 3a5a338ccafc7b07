/*
 * Writes a Lua value as a struct: a 16-bit record count, 16-bit records, then data blocks with
 * 32-bit lengths, all little-endian. EncodeStruct fetches each field through PushFieldValue and
 * hands it to EncodeValue, which either returns an inline record or appends a block. Nested
 * structs and map entries come back to EncodeStruct between BeginBlock and EndBlock. Positions are
 * kept as offsets, never as pointers across an append, because Reserve may move the bytes. A
 * failure leaves partial output in the buffer and values on the Lua stack.
 */
#include "luamodules/sproto/Encoder.h"

#include <lua.hpp>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace corvane::sproto {

namespace {

// Same as the decoder's limit, and both count one level per struct, so nesting accepted here is
// accepted there.
constexpr int kMaxDepth = 64;
// (0x7FFE + 1) * 2 is 65534, the largest even number in 16 bits; one more would overflow the
// record.
constexpr int kMaxInline = 0x7FFE;  // largest integer kept in its record
constexpr std::int64_t kMaxSkipRecord = 0xFFFF;
// Exactly representable as a double, unlike INT64_MAX, so it serves as an exclusive upper bound.
constexpr double kInt64Limit = 9223372036854775808.0;  // 2^63

int AbsIndex(lua_State* L, int index) {
  return index > 0 || index <= LUA_REGISTRYINDEX ? index : lua_gettop(L) + index + 1;
}

void StoreU16(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}

void StoreU32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

void StoreU64(std::uint8_t* p, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

bool FitsInt32(std::int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; }

// Any userdata passes; one without the needed metamethods makes Lua raise an error when it is
// indexed.
bool IsStructSource(lua_State* L, int index) {
  const int t = lua_type(L, index);
  return t == LUA_TTABLE || t == LUA_TUSERDATA;
}

}  // namespace

bool Encoder::Encode(const Type& type, int index) {
  Source source;
  source.table = AbsIndex(L_, index);
  return EncodeStruct(type, source);
}

// Fields with tags 0 and 3 holding 5 and 7 give the words 3, 12, 3, 16: the count, 5 as (5+1)*2, a
// skip over tags 1 and 2, and 7 as (7+1)*2.
bool Encoder::EncodeStruct(const Type& type, const Source& source) {
  if (++depth_ > kMaxDepth) return Fail("The table is too deep");
  if (!lua_checkstack(L_, 8)) return Fail("stack overflow");
  // Records come before the data blocks, but how many there are is known only
  // at the end: reserve the worst case (a skip plus a value per field), write
  // the data after it, then close the gap.
  const std::size_t start = out_->size;
  const std::size_t reserved = 2 + 4 * type.fields.size();
  if (!Reserve(*out_, reserved)) return TooLarge();
  out_->size += reserved;
  const std::size_t dataStart = out_->size;

  std::size_t records = 0;
  // Starting at -1 gives a first field with tag 0 a gap of 0, hence no skip.
  std::int64_t lastTag = -1;
  // The fields must be in ascending tag order, since a gap below zero would write no skip.
  for (std::size_t i = 0; i < type.fields.size(); ++i) {
    const Field& field = type.fields[i];
    PushFieldValue(field, i, source);
    // A nil field leaves no trace of its own; the skip before the next present field covers its
    // tag.
    if (lua_isnil(L_, -1)) {
      lua_pop(L_, 1);
      continue;
    }
    int record = 0;
    const bool ok = EncodeValue(type, field, record);
    lua_pop(L_, 1);
    if (!ok) return false;
    const std::int64_t gap = field.tag - lastTag - 1;
    if (gap > 0) {
      // Skips are odd and inline values even, which keeps them apart. A gap of 1 is written as 1,
      // a gap of 2 as 3.
      const std::int64_t skip = 2 * gap - 1;
      if (skip > kMaxSkipRecord) {
        return Fail("%s.%s: tag %d is too far from the previous field", type.name.c_str(),
                    field.name.c_str(), field.tag);
      }
      // Uses out_->data afresh, as EncodeValue may have moved the buffer. At two records per field
      // at most, this stays inside the reserved area.
      StoreU16(out_->data + start + 2 + 2 * records++, static_cast<std::uint32_t>(skip));
    }
    StoreU16(out_->data + start + 2 + 2 * records++, static_cast<std::uint32_t>(record));
    lastTag = field.tag;
  }
  StoreU16(out_->data + start, static_cast<std::uint32_t>(records));
  const std::size_t recordsEnd = start + 2 + 2 * records;
  // With three fields, 14 bytes were reserved; if one record was used, the data moves down from
  // start + 14 to start + 4. The ranges can overlap, hence memmove.
  std::memmove(out_->data + recordsEnd, out_->data + dataStart, out_->size - dataStart);
  out_->size -= dataStart - recordsEnd;
  --depth_;
  return true;
}

// Pushes exactly one value, nil when there is none. A table index of 0 marks a map pair, as no
// absolute stack index is 0. Subtype fields other than the key and value read as nil and are left
// out.
void Encoder::PushFieldValue(const Field& field, std::size_t fieldIndex, const Source& source) {
  if (source.table != 0) {
    lua_getfield(L_, source.table, field.name.c_str());
  } else if (static_cast<int>(fieldIndex) == source.mapField->keyField) {
    lua_pushvalue(L_, source.pairKey);
  } else if (static_cast<int>(fieldIndex) == source.mapField->valueField) {
    lua_pushvalue(L_, source.pairValue);
  } else {
    lua_pushnil(L_);
  }
}

bool Encoder::EncodeValue(const Type& owner, const Field& field, int& record) {
  const int index = lua_gettop(L_);
  // 0 tells the reader to look in the data blocks; inline values start at 2, so the two cannot be
  // confused.
  record = 0;
  if (field.array) return EncodeArray(owner, field, index);
  switch (field.kind) {
    case FieldKind::Integer: {
      std::int64_t v = 0;
      if (!ToInteger(owner, field, index, 0, v)) return false;
      if (v >= 0 && v <= kMaxInline) {
        record = static_cast<int>((v + 1) * 2);
        return true;
      }
      std::uint8_t bytes[8];
      // Negative numbers have no inline form: -1 takes a 4-byte block, as does 100000. Only values
      // outside 32 bits take 8.
      if (FitsInt32(v)) {
        StoreU32(bytes, static_cast<std::uint32_t>(v));
        return AppendU32(4) && Append(bytes, 4);
      }
      StoreU64(bytes, static_cast<std::uint64_t>(v));
      return AppendU32(8) && Append(bytes, 8);
    }
    case FieldKind::Boolean:
      if (lua_type(L_, index) != LUA_TBOOLEAN) return TypeError(owner, field, 0, "a boolean", index);
      // The same records as the integers 0 and 1.
      record = lua_toboolean(L_, index) ? 4 : 2;
      return true;
    case FieldKind::Double:
      // A lone double is its array element encoding inside an 8-byte block.
      if (lua_type(L_, index) != LUA_TNUMBER) return TypeError(owner, field, 0, "a number", index);
      return AppendU32(8) && EncodeElement(owner, field, index, 0);
    case FieldKind::String:
    case FieldKind::Struct:
      // Their element encodings are exactly their data blocks.
      return EncodeElement(owner, field, index, 0);
  }
  return false;
}

// Wraps the elements in one length-prefixed block. Keyed arrays and maps visit every pair; other
// arrays run from index 1 to the first nil.
bool Encoder::EncodeArray(const Type& owner, const Field& field, int index) {
  if (!IsStructSource(L_, index)) {
    return Fail("%s.%s should be a table or an userdata with metamethods (Is a %s)",
                owner.name.c_str(), field.name.c_str(), luaL_typename(L_, index));
  }
  std::size_t lengthPos = 0;
  if (!BeginBlock(lengthPos)) return false;

  if (field.keyField >= 0) {
    // Keyed arrays and maps: every pair of the table, keys set by the schema.
    int position = 0;
    // Pushes the metamethod only when there is one, so the other branches start with a level
    // stack.
    if (luaL_getmetafield(L_, index, "__pairs")) {
      lua_pushvalue(L_, index);
      lua_call(L_, 1, 3);
      // Iterator, state and control value lie in three consecutive slots, which the loop copies
      // for each call because lua_call consumes its arguments.
      const int iterator = lua_gettop(L_) - 2;
      for (;;) {
        lua_pushvalue(L_, iterator);
        lua_pushvalue(L_, iterator + 1);
        lua_pushvalue(L_, iterator + 2);
        lua_call(L_, 2, 2);
        if (lua_isnil(L_, -2)) {
          lua_pop(L_, 2);
          break;
        }
        const int top = lua_gettop(L_);
        // A map entry needs both key and value. A keyed array ignores the table's key, as the
        // element carries its own, and position only serves error messages.
        const bool ok = field.map ? EncodeMapEntry(field, top - 1, top)
                                  : EncodeNestedStruct(owner, field, top, ++position);
        if (!ok) return false;
        lua_pop(L_, 1);
        // With the value popped, the key moves into the control slot and the stack is back to
        // three values.
        lua_replace(L_, iterator + 2);
      }
      lua_pop(L_, 3);
    } else if (lua_istable(L_, index)) {
      lua_pushnil(L_);
      while (lua_next(L_, index) != 0) {
        const int top = lua_gettop(L_);
        const bool ok = field.map ? EncodeMapEntry(field, top - 1, top)
                                  : EncodeNestedStruct(owner, field, top, ++position);
        if (!ok) return false;
        // Drops the value only; lua_next needs the key to find the next pair.
        lua_pop(L_, 1);
      }
    } else {
      return Fail("%s.%s should be a table or an userdata with a __pairs metamethod",
                  owner.name.c_str(), field.name.c_str());
    }
  } else if (field.kind == FieldKind::Integer) {
    if (!EncodeIntegerArray(owner, field, index)) return false;
  } else {
    const std::size_t widthPos = out_->size;
    const std::uint8_t width = 8;
    // Only doubles get a width byte here; booleans, strings and structs start directly with their
    // elements.
    if (field.kind == FieldKind::Double && !Append(&width, 1)) return false;
    int count = 0;
    for (int i = 1;; ++i) {
      lua_pushinteger(L_, i);
      // Honours __index, so userdata can supply elements. Anything after a hole is not written.
      lua_gettable(L_, index);
      if (lua_isnil(L_, -1)) {
        lua_pop(L_, 1);
        break;
      }
      const bool ok = EncodeElement(owner, field, lua_gettop(L_), i);
      lua_pop(L_, 1);
      if (!ok) return false;
      ++count;
    }
    if (count == 0) out_->size = widthPos;  // an empty array has no width byte
  }
  EndBlock(lengthPos);
  return true;
}

// Starts with 4-byte elements and switches to 8 at the first value that needs it, never back. For
// {1, 2, 2^40} the first two take 8 bytes, are widened to 16, and the third follows, giving 25
// bytes with the width byte.
bool Encoder::EncodeIntegerArray(const Type& owner, const Field& field, int index) {
  const std::size_t widthPos = out_->size;
  std::uint8_t width = 4;
  if (!Append(&width, 1)) return false;
  std::size_t count = 0;
  for (int i = 1;; ++i) {
    lua_pushinteger(L_, i);
    lua_gettable(L_, index);
    if (lua_isnil(L_, -1)) {
      lua_pop(L_, 1);
      break;
    }
    std::int64_t v = 0;
    const bool ok = ToInteger(owner, field, lua_gettop(L_), i, v);
    lua_pop(L_, 1);
    if (!ok) return false;
    if (width == 4 && !FitsInt32(v)) {
      // One wide element makes every element 8 bytes: widen in place, from
      // the back so nothing is overwritten before it is read.
      if (!Reserve(*out_, count * 4)) return TooLarge();
      std::uint8_t* base = out_->data + widthPos + 1;
      for (std::size_t j = count; j-- > 0;) {
        const auto old = static_cast<std::int32_t>(static_cast<std::uint32_t>(base[4 * j]) |
                                                   (static_cast<std::uint32_t>(base[4 * j + 1]) << 8) |
                                                   (static_cast<std::uint32_t>(base[4 * j + 2]) << 16) |
                                                   (static_cast<std::uint32_t>(base[4 * j + 3]) << 24));
        // Passing through int32 extends the sign, so a stored -1 stays -1 in 8 bytes.
        StoreU64(base + 8 * j, static_cast<std::uint64_t>(static_cast<std::int64_t>(old)));
      }
      out_->size += count * 4;
      width = 8;
      out_->data[widthPos] = width;
    }
    std::uint8_t bytes[8];
    if (width == 4) {
      StoreU32(bytes, static_cast<std::uint32_t>(v));
    } else {
      StoreU64(bytes, static_cast<std::uint64_t>(v));
    }
    if (!Append(bytes, width)) return false;
    ++count;
  }
  // Removes the width byte, so an empty array is a block of length 0, which the decoder accepts.
  if (count == 0) out_->size = widthPos;
  return true;
}

// Appends one value in the form it has inside an array. A position of 0 means a lone field and
// keeps the index out of error messages.
bool Encoder::EncodeElement(const Type& owner, const Field& field, int index, int position) {
  switch (field.kind) {
    case FieldKind::Boolean: {
      if (lua_type(L_, index) != LUA_TBOOLEAN) return TypeError(owner, field, position, "a boolean", index);
      const std::uint8_t b = lua_toboolean(L_, index) ? 1 : 0;
      return Append(&b, 1);
    }
    case FieldKind::String: {
      // Numbers are refused rather than converted, so lua_tolstring never alters the stack value.
      if (lua_type(L_, index) != LUA_TSTRING) return TypeError(owner, field, position, "a string", index);
      std::size_t length = 0;
      const char* s = lua_tolstring(L_, index, &length);
      // Checked before the length is narrowed to 32 bits.
      if (length > kMaxEncodedSize) return TooLarge();
      return AppendU32(static_cast<std::uint32_t>(length)) && Append(s, length);
    }
    case FieldKind::Double: {
      if (lua_type(L_, index) != LUA_TNUMBER) return TypeError(owner, field, position, "a number", index);
      const double d = lua_tonumber(L_, index);
      std::uint64_t bits = 0;
      std::memcpy(&bits, &d, sizeof bits);
      std::uint8_t bytes[8];
      StoreU64(bytes, bits);
      return Append(bytes, 8);
    }
    case FieldKind::Struct: return EncodeNestedStruct(owner, field, index, position);
    case FieldKind::Integer: break;  // integer arrays are written whole
  }
  return Fail("%s.%s: unexpected element kind", owner.name.c_str(), field.name.c_str());
}

// The index must be absolute, because EncodeStruct pushes values while still reading from it.
bool Encoder::EncodeNestedStruct(const Type& owner, const Field& field, int index, int position) {
  if (!IsStructSource(L_, index)) {
    char where[32] = "";
    if (position > 0) std::snprintf(where, sizeof where, "[%d]", position);
    return Fail("%s.%s%s should be a table or an userdata with metamethods (Is a %s)",
                owner.name.c_str(), field.name.c_str(), where, luaL_typename(L_, index));
  }
  std::size_t lengthPos = 0;
  if (!BeginBlock(lengthPos)) return false;
  Source source;
  source.table = index;
  if (!EncodeStruct(*field.subtype, source)) return false;
  EndBlock(lengthPos);
  return true;
}

// Writes the pair as an ordinary struct of the subtype, without building a temporary table; key
// and value are absolute stack indices.
bool Encoder::EncodeMapEntry(const Field& field, int key, int value) {
  std::size_t lengthPos = 0;
  if (!BeginBlock(lengthPos)) return false;
  Source source;
  source.pairKey = key;
  source.pairValue = value;
  source.mapField = &field;
  if (!EncodeStruct(*field.subtype, source)) return false;
  EndBlock(lengthPos);
  return true;
}

bool Encoder::ToInteger(const Type& owner, const Field& field, int index, int position, std::int64_t& out) {
  if (lua_type(L_, index) != LUA_TNUMBER) return TypeError(owner, field, position, "an integer", index);
  double d = lua_tonumber(L_, index);
  // Rounding matters because scaled decimals are often inexact: 1.15 * 100 is slightly below 115
  // as a double and would truncate to 114.
  if (field.decimalDigits > 0) d = std::round(d * field.decimalScale);
  // Written as a negation so that NaN, which fails every comparison, is refused too. Casting such
  // values to int64 would be undefined.
  if (!(d >= -kInt64Limit && d < kInt64Limit)) {
    char where[32] = "";
    if (position > 0) std::snprintf(where, sizeof where, "[%d]", position);
    return Fail("%s.%s%s is out of the integer range", owner.name.c_str(), field.name.c_str(), where);
  }
  out = static_cast<std::int64_t>(d);  // fractions truncate toward zero
  return true;
}

bool Encoder::Append(const void* bytes, std::size_t n) {
  // Leaves early so that memcpy never sees the null data of a buffer that has not grown yet.
  if (n == 0) return true;
  if (!Reserve(*out_, n)) return TooLarge();
  std::memcpy(out_->data + out_->size, bytes, n);
  out_->size += n;
  return true;
}

bool Encoder::AppendU32(std::uint32_t v) {
  std::uint8_t bytes[4];
  StoreU32(bytes, v);
  return Append(bytes, 4);
}

// Writes a zero length to be filled in later. Each open block keeps its own lengthPos, so blocks
// can nest.
bool Encoder::BeginBlock(std::size_t& lengthPos) {
  lengthPos = out_->size;
  return AppendU32(0);
}

void Encoder::EndBlock(std::size_t lengthPos) {
  // The length excludes its own 4 bytes: a block begun at 10 with the buffer now at 20 stores 6.
  StoreU32(out_->data + lengthPos, static_cast<std::uint32_t>(out_->size - lengthPos - 4));
}

// Always returns false, so callers can return its result directly; longer messages are cut to fit
// error_.
bool Encoder::Fail(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vsnprintf(error_, sizeof error_, format, args);
  va_end(args);
  return false;
}

// For element 3 of field f in type T, the text reads "T.f[3] is not a string (Is a table)".
bool Encoder::TypeError(const Type& owner, const Field& field, int position, const char* what, int index) {
  char where[32] = "";
  if (position > 0) std::snprintf(where, sizeof where, "[%d]", position);
  return Fail("%s.%s%s is not %s (Is a %s)", owner.name.c_str(), field.name.c_str(), where, what,
              luaL_typename(L_, index));
}

// Also the message when memory runs out, as Reserve answers false for both cases.
bool Encoder::TooLarge() {
  return Fail("object is too large (>%d)", static_cast<int>(kMaxEncodedSize));
}

}  // namespace corvane::sproto
