#include "luamodules/sproto/Decoder.h"

#include <lua.hpp>

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace corvane::sproto {

namespace {

// Deeper nesting than the encoder allows is malformed input, and the limit
// keeps hostile input from exhausting the C stack.
constexpr int kMaxDepth = 64;
constexpr const char* kDecodeError = "decode error";

// Relative indices shift as values are pushed, so they are fixed first: with 5 values on the
// stack, -1 becomes 5. Pseudo-indices pass unchanged.
int AbsIndex(lua_State* L, int index) {
  return index > 0 || index <= LUA_REGISTRYINDEX ? index : lua_gettop(L) + index + 1;
}

// Low word first. Both halves stay unsigned until joined, so a set top bit in the low word cannot
// spread into the high one.
std::int64_t ReadI64(const std::uint8_t* p) {
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(ReadU32(p)) |
                                   (static_cast<std::uint64_t>(ReadU32(p + 4)) << 32));
}

double ReadDouble(const std::uint8_t* p) {
  const std::uint64_t bits = static_cast<std::uint64_t>(ReadI64(p));
  double d = 0;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

// With a decimalScale of 100, a wire value of 1234 reaches Lua as 12.34.
void PushInteger(lua_State* L, const Field& field, std::int64_t v) {
  if (field.decimalDigits > 0) {
    lua_pushnumber(L, static_cast<lua_Number>(v) / field.decimalScale);
  } else {
    lua_pushnumber(L, static_cast<lua_Number>(v));
  }
}

}  // namespace

bool Decoder::Decode(const Type& type, const std::uint8_t* data, std::size_t size, int table,
                     std::size_t& used) {
  return DecodeStruct(type, data, size, AbsIndex(L_, table), used);
}

bool Decoder::DecodeNestedStruct(const Type& type, const std::uint8_t* data, std::size_t size, int table) {
  std::size_t used = 0;
  if (!DecodeStruct(type, data, size, table, used)) return false;
  // Only the top-level message may be followed by padding; a nested block
  // holds exactly one struct, so leftover bytes mean the lengths disagree.
  if (used != size) return Fail("%s", kDecodeError);
  return true;
}

bool Decoder::DecodeStruct(const Type& type, const std::uint8_t* data, std::size_t size, int table,
                           std::size_t& used) {
  if (++depth_ > kMaxDepth || !lua_checkstack(L_, 8)) return Fail("%s", kDecodeError);
  StructReader reader;
  if (!reader.Open(data, size)) return Fail("%s", kDecodeError);
  WireRecord record;
  while (reader.Next(record)) {
    // Unknown tags come from newer schemas; their data was skipped already.
    if (record.tag > INT_MAX) continue;
    const Field* field = type.FindField(static_cast<int>(record.tag));
    if (field == nullptr) continue;
    if (field->array) {
      if (!record.hasData) return Fail("%s", kDecodeError);
      lua_newtable(L_);
      if (!DecodeArray(*field, record.data, record.size, lua_gettop(L_))) return false;
    } else if (!PushScalar(*field, record)) {
      return false;
    }
    lua_setfield(L_, table, field->name.c_str());
  }
  if (reader.failed()) return Fail("%s", kDecodeError);
  used = reader.consumed();
  --depth_;
  return true;
}

bool Decoder::PushScalar(const Field& field, const WireRecord& record) {
  switch (field.kind) {
    case FieldKind::Integer: {
      std::int64_t v = record.value;
      if (record.hasData) {
        if (record.size == 4) {
          v = static_cast<std::int32_t>(ReadU32(record.data));
        } else if (record.size == 8) {
          v = ReadI64(record.data);
        } else {
          return Fail("%s", kDecodeError);
        }
      }
      PushInteger(L_, field, v);
      return true;
    }
    case FieldKind::Boolean:
      if (record.hasData) return Fail("%s", kDecodeError);
      lua_pushboolean(L_, record.value != 0);
      return true;
    case FieldKind::String:
      if (!record.hasData) return Fail("%s", kDecodeError);
      lua_pushlstring(L_, reinterpret_cast<const char*>(record.data), record.size);
      return true;
    case FieldKind::Double:
      if (!record.hasData || record.size != 8) return Fail("%s", kDecodeError);
      lua_pushnumber(L_, ReadDouble(record.data));
      return true;
    case FieldKind::Struct:
      if (!record.hasData) return Fail("%s", kDecodeError);
      lua_newtable(L_);
      return DecodeNestedStruct(*field.subtype, record.data, record.size, lua_gettop(L_));
  }
  return Fail("%s", kDecodeError);
}

bool Decoder::DecodeArray(const Field& field, const std::uint8_t* data, std::size_t size, int table) {
  // An empty block is an empty array. Returning here also lets DecodeNumberArray read data[0]
  // without a check.
  if (size == 0) return true;
  switch (field.kind) {
    case FieldKind::Integer:
    case FieldKind::Double: return DecodeNumberArray(field, data, size, table);
    case FieldKind::Boolean:
      for (std::size_t i = 0; i < size; ++i) {
        lua_pushboolean(L_, data[i] != 0);
        lua_rawseti(L_, table, static_cast<int>(i + 1));
      }
      return true;
    case FieldKind::String:
    case FieldKind::Struct: {
      std::size_t pos = 0;
      int position = 0;
      // Each element is a 4-byte length and its bytes. The strings "ab" and "c" take 11 bytes,
      // with pos going 0, 6, 11. Both checks compare against size - pos, which cannot wrap because
      // pos never passes size.
      while (pos < size) {
        if (size - pos < 4) return Fail("%s", kDecodeError);
        const std::uint32_t length = ReadU32(data + pos);
        pos += 4;
        if (size - pos < length) return Fail("%s", kDecodeError);
        ++position;
        if (field.kind == FieldKind::String) {
          lua_pushlstring(L_, reinterpret_cast<const char*>(data + pos), length);
          lua_rawseti(L_, table, position);
        } else if (!DecodeStructElement(field, data + pos, length, table, position)) {
          return false;
        }
        pos += length;
      }
      return true;
    }
  }
  return Fail("%s", kDecodeError);
}

// The first byte gives the element width: 4 or 8 for integers, 8 only for doubles. Nine bytes of
// width 4 hold two elements; ten are refused, as 9 is not a multiple of 4. A zero width fails
// before it can be a divisor.
bool Decoder::DecodeNumberArray(const Field& field, const std::uint8_t* data, std::size_t size, int table) {
  const std::size_t width = data[0];
  if (width != 8 && (width != 4 || field.kind == FieldKind::Double)) return Fail("%s", kDecodeError);
  if ((size - 1) % width != 0) return Fail("%s", kDecodeError);
  const std::size_t count = (size - 1) / width;
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* p = data + 1 + i * width;
    if (field.kind == FieldKind::Double) {
      lua_pushnumber(L_, ReadDouble(p));
    } else {
      PushInteger(L_, field, width == 4 ? static_cast<std::int32_t>(ReadU32(p)) : ReadI64(p));
    }
    lua_rawseti(L_, table, static_cast<int>(i + 1));
  }
  return true;
}

bool Decoder::DecodeStructElement(const Field& field, const std::uint8_t* data, std::size_t size,
                                  int table, int position) {
  lua_newtable(L_);
  const int element = lua_gettop(L_);
  if (!DecodeNestedStruct(*field.subtype, data, size, element)) return false;
  const auto& subfields = field.subtype->fields;
  if (field.map) {
    lua_getfield(L_, element, subfields[static_cast<std::size_t>(field.keyField)].name.c_str());
    if (lua_isnil(L_, -1)) return Fail("Can't find key field in [%s]", field.name.c_str());
    lua_getfield(L_, element, subfields[static_cast<std::size_t>(field.valueField)].name.c_str());
    if (lua_isnil(L_, -1)) return Fail("Can't find value field in [%s]", field.name.c_str());
    lua_rawset(L_, table);
    lua_pop(L_, 1);
  } else if (field.keyField >= 0) {
    lua_getfield(L_, element, subfields[static_cast<std::size_t>(field.keyField)].name.c_str());
    if (lua_isnil(L_, -1)) {
      return Fail("Can't find main index (tag=%d) in [%s]", field.keyTag, field.name.c_str());
    }
    lua_pushvalue(L_, element);
    lua_rawset(L_, table);
    lua_pop(L_, 1);
  } else {
    lua_rawseti(L_, table, position);
  }
  return true;
}

bool Decoder::Fail(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vsnprintf(error_, sizeof error_, format, args);
  va_end(args);
  return false;
}

}  // namespace corvane::sproto
