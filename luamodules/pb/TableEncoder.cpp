/*
 * Writes a Lua table as protobuf wire bytes into a ByteBuffer, steered by the field descriptions
 * in MessageInfo. EncodeMessage walks the fields and EncodeField sends each to the map, repeated,
 * nested message or scalar path; nested messages lead back to EncodeMessage one level deeper.
 * Scalars take two steps, ReadScalar turning the Lua value into bits or bytes and WriteScalar
 * emitting them, so a default can be dropped before its tag is written. Failures travel up as
 * false with the text in error_, and bytes appended before a failure stay in the buffer.
 */
#include "luamodules/pb/TableEncoder.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "luamodules/pb/Integer64.h"
#include "luamodules/pb/LuaSupport.h"
#include "luamodules/pb/Wire.h"

namespace corvane::luapb {

namespace gp = google::protobuf;

TableEncoder::TableEncoder(lua_State* L, SchemaState& schema, ByteBuffer& out, int hooksIdx, int errorSlot)
    : L_(L), schema_(schema), options_(schema.options()), out_(out), hooksIdx_(hooksIdx), errorSlot_(errorSlot) {
  error_[0] = '\0';
}

// Returns false in every case, so a caller can report and leave in one statement. Text longer than
// error_ is cut off.
bool TableEncoder::Fail(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vsnprintf(error_, sizeof error_, format, args);
  va_end(args);
  return false;
}

bool TableEncoder::OutOfMemory() { return Fail("out of memory"); }

// The value at idx has to be a table unless a hook replaces it, because ApplyHook checks
// replacements only. Resetting the top drops any replacement the hook left on the stack.
bool TableEncoder::Encode(const MessageInfo& message, int idx) {
  const int top = lua_gettop(L_);
  const bool ok = ApplyHook(message, &idx) && EncodeMessage(message, idx, 0);
  lua_settop(L_, top);
  return ok;
}

bool TableEncoder::ApplyHook(const MessageInfo& message, int* idx) {
  return ApplyHook(message.fullName, idx, true);
}

// Success without a replacement leaves *idx and the stack as they were: hooks off, no function
// under this name, or a nil result, in which case edits the hook made to the table in place still
// count. With a replacement, *idx points to a new slot on top, so callers must restore the stack
// top themselves. On failure the stack is already restored.
bool TableEncoder::ApplyHook(const std::string& typeName, int* idx, bool wantTable) {
  if (hooksIdx_ == 0) return true;
  if (!lua_checkstack(L_, 4)) return Fail("stack overflow at type '%s'", typeName.c_str());
  const int top = lua_gettop(L_);
  lua_pushlstring(L_, typeName.data(), typeName.size());
  lua_rawget(L_, hooksIdx_);
  if (!lua_isfunction(L_, -1)) {
    lua_settop(L_, top);
    return true;
  }
  lua_pushvalue(L_, *idx);
  if (lua_pcall(L_, 1, 1, 0) != 0) {
    // Moves the error value to its slot before the stack is cut back, which would discard it.
    lua_replace(L_, errorSlot_);
    lua_settop(L_, top);
    hookFailed_ = true;
    return Fail("encode hook of '%s' failed", typeName.c_str());
  }
  if (lua_isnil(L_, -1)) {
    lua_settop(L_, top);
    return true;
  }
  if (wantTable && !lua_istable(L_, -1)) {
    // The message is formatted first, since index -1 names the hook's result only until the stack
    // is reset.
    Fail("table expected from encode hook of '%s', got %s", typeName.c_str(), luaL_typename(L_, -1));
    lua_settop(L_, top);
    return false;
  }
  *idx = lua_gettop(L_);  // the caller drops the replacement when done
  return true;
}

// Encodes the fields of the table at idx; encode hooks have already run.
bool TableEncoder::EncodeMessage(const MessageInfo& message, int idx, int depth) {
  // The root has depth 0. The limit also ends the recursion when a table contains itself through a
  // recursive message type.
  if (depth > kMaxNestingDepth) return Fail("message nesting too deep at type '%s'", message.fullName.c_str());
  if (!lua_checkstack(L_, 8)) return Fail("stack overflow at type '%s'", message.fullName.c_str());
  const int top = lua_gettop(L_);
  bool ok = true;
  // Ordered mode looks up each known field in the order of message.fields, so equal tables give
  // the same field order. The other mode follows lua_next, whose order is unspecified, and skips
  // names the message lacks. Both read raw, without metamethods.
  if (options_.encodeOrder) {
    for (const FieldInfo& field : message.fields) {
      lua_pushlstring(L_, field.name.data(), field.name.size());
      lua_rawget(L_, idx);
      if (!lua_isnil(L_, -1)) ok = EncodeField(field, lua_gettop(L_), depth);
      lua_pop(L_, 1);
      if (!ok) break;
    }
  } else {
    lua_pushnil(L_);
    while (lua_next(L_, idx) != 0) {
      // Calling lua_tolstring on a number key would convert it in place and confuse lua_next,
      // hence the type test first.
      if (lua_type(L_, -2) == LUA_TSTRING) {
        size_t length = 0;
        const char* key = lua_tolstring(L_, -2, &length);
        if (const FieldInfo* field = message.FindByName({key, length})) {
          ok = EncodeField(*field, lua_gettop(L_), depth);
        }
      }
      lua_pop(L_, 1);
      if (!ok) {
        lua_pop(L_, 1);
        break;
      }
    }
  }
  lua_settop(L_, top);
  return ok;
}

bool TableEncoder::CheckTable(const FieldInfo& field, int idx) {
  if (lua_istable(L_, idx)) return true;
  return Fail("table expected at field '%.*s', got %s", int(field.name.size()), field.name.data(),
              luaL_typename(L_, idx));
}

bool TableEncoder::EncodeField(const FieldInfo& field, int idx, int depth) {
  // In protobuf a map is a repeated entry message, so the map test has to come first.
  if (field.map) return EncodeMap(field, idx, depth);
  if (field.repeated) return EncodeRepeated(field, idx, depth);
  if (field.isMessage()) return EncodeSubMessage(field, idx, depth);
  Scalar value{};
  if (!ReadScalar(field, idx, &value)) return false;
  if (!field.hasPresence && !options_.encodeDefaults) {
    // Byte fields are judged by size because ReadScalar leaves their bits at 0. Other fields
    // compare bits rather than values, so a double of -0.0 has its sign bit set and is still
    // written.
    const bool zero = field.wire == kWireBytes ? value.size == 0 : value.bits == 0;
    if (zero) return true;
  }
  return WriteTag(field.number, field.wire) && WriteScalar(field, value);
}

bool TableEncoder::EncodeSubMessage(const FieldInfo& field, int idx, int depth) {
  const MessageInfo* sub = schema_.MessageOf(field);
  if (sub == nullptr) {
    // A wrong Lua type is reported ahead of the unknown message type.
    if (!CheckTable(field, idx)) return false;
    return Fail("type '%s' does not exists", field.descriptor->message_type()->full_name().c_str());
  }
  // The hook sees whatever the script put there, table or not.
  const int top = lua_gettop(L_);
  // CheckTable follows the hook because the hook may turn a non-table into a table, and an
  // unreplaced value has not been checked yet.
  bool ok = ApplyHook(*sub, &idx) && CheckTable(field, idx);
  // Groups are delimited by a start and an end tag and need no length; other messages get theirs
  // filled in by EndLength.
  if (ok && field.type == gp::FieldDescriptor::TYPE_GROUP) {
    ok = WriteTag(field.number, kWireGroupStart) && EncodeMessage(*sub, idx, depth + 1) &&
         WriteTag(field.number, kWireGroupEnd);
  } else if (ok) {
    size_t mark = 0;
    ok = WriteTag(field.number, kWireBytes) && BeginLength(&mark) && EncodeMessage(*sub, idx, depth + 1) &&
         EndLength(mark);
  }
  lua_settop(L_, top);
  return ok;
}

// Reads items from index 1 up to the first nil, so a hole ends the array. Zero items are written
// too, since dropping them would shift the later ones. Packed int32 values {1, 300} in field 5
// become 2A 03 01 AC 02: one tag, the length 3, then the bare varints.
bool TableEncoder::EncodeRepeated(const FieldInfo& field, int idx, int depth) {
  if (!CheckTable(field, idx)) return false;
  if (field.packed && field.packable()) {
    lua_rawgeti(L_, idx, 1);
    const bool empty = lua_isnil(L_, -1);
    lua_pop(L_, 1);
    // With encodeDefaults an empty packed field is still written, as a tag with length 0; an empty
    // unpacked one yields nothing.
    if (empty && !options_.encodeDefaults) return true;
    size_t mark = 0;
    if (!WriteTag(field.number, kWireBytes) || !BeginLength(&mark)) return false;
    for (int i = 1;; ++i) {
      lua_rawgeti(L_, idx, i);
      if (lua_isnil(L_, -1)) {
        lua_pop(L_, 1);
        break;
      }
      Scalar value{};
      const bool ok = ReadScalar(field, lua_gettop(L_), &value) && WriteScalar(field, value);
      lua_pop(L_, 1);
      if (!ok) return false;
    }
    return EndLength(mark);
  }
  for (int i = 1;; ++i) {
    lua_rawgeti(L_, idx, i);
    if (lua_isnil(L_, -1)) {
      lua_pop(L_, 1);
      return true;
    }
    bool ok = false;
    if (field.isMessage()) {
      ok = EncodeSubMessage(field, lua_gettop(L_), depth);
    } else {
      Scalar value{};
      ok = ReadScalar(field, lua_gettop(L_), &value) && WriteTag(field.number, field.wire) && WriteScalar(field, value);
    }
    lua_pop(L_, 1);
    if (!ok) return false;
  }
}

// Each pair becomes a length-delimited entry with the key as field 1 and the value as field 2.
// Zero or empty scalars are left out unless encodeDefaults is set, while message values are always
// written. For a string to int32 map in field 3, {a = 0} gives 1A 03 0A 01 61, with no value part.
bool TableEncoder::EncodeMap(const FieldInfo& field, int idx, int depth) {
  if (!CheckTable(field, idx)) return false;
  const MessageInfo* entry = schema_.MessageOf(field);
  const FieldInfo* keyField = entry == nullptr ? nullptr : entry->FindByNumber(1);
  const FieldInfo* valueField = entry == nullptr ? nullptr : entry->FindByNumber(2);
  if (keyField == nullptr || valueField == nullptr) {
    return Fail("invalid map entry type for field '%.*s'", int(field.name.size()), field.name.data());
  }
  lua_pushnil(L_);
  while (lua_next(L_, idx) != 0) {
    // Absolute indexes are needed because hooks push onto the stack while the pair is being read.
    const int keyIdx = lua_gettop(L_) - 1;
    const int valueIdx = keyIdx + 1;
    size_t mark = 0;
    Scalar key{};
    bool ok = WriteTag(field.number, kWireBytes) && BeginLength(&mark) && ReadScalar(*keyField, keyIdx, &key);
    if (ok && (options_.encodeDefaults || (keyField->wire == kWireBytes ? key.size != 0 : key.bits != 0))) {
      ok = WriteTag(1, keyField->wire) && WriteScalar(*keyField, key);
    }
    if (ok && valueField->isMessage()) {
      ok = EncodeSubMessage(*valueField, valueIdx, depth);
    } else if (ok) {
      Scalar value{};
      ok = ReadScalar(*valueField, valueIdx, &value);
      if (ok && (options_.encodeDefaults || (valueField->wire == kWireBytes ? value.size != 0 : value.bits != 0))) {
        ok = WriteTag(2, valueField->wire) && WriteScalar(*valueField, value);
      }
    }
    ok = ok && EndLength(mark);
    // Leaves the key in place for lua_next; on failure the key is popped as well.
    lua_pop(L_, 1);
    if (!ok) {
      lua_pop(L_, 1);
      return false;
    }
  }
  return true;
}

bool TableEncoder::ReadEnum(const FieldInfo& field, int idx, uint64_t* bits) {
  // Enum hooks may return any Lua type, which ReadEnumValue then converts or rejects like an
  // original value.
  const EnumInfo* info = hooksIdx_ != 0 ? schema_.EnumOf(field) : nullptr;
  if (info == nullptr) return ReadEnumValue(field, idx, bits);
  const int top = lua_gettop(L_);
  const bool ok = ApplyHook(info->fullName, &idx, false) && ReadEnumValue(field, idx, bits);
  lua_settop(L_, top);
  return ok;
}

// Accepts a number, a value name or integer text, trying the name first. The result keeps the low
// 32 bits and is sign-extended, so both -1 and 4294967295 end up as 64 one bits, a ten-byte
// varint.
bool TableEncoder::ReadEnumValue(const FieldInfo& field, int idx, uint64_t* bits) {
  uint64_t number = 0;
  if (lua_type(L_, idx) == LUA_TNUMBER) {
    if (ToInteger(L_, idx, &number) != IntegerStatus::kOk) return Fail("number has no integer representation");
  } else if (lua_type(L_, idx) == LUA_TSTRING) {
    size_t length = 0;
    const char* text = lua_tolstring(L_, idx, &length);
    const EnumInfo* info = schema_.EnumOf(field);
    bool known = false;
    if (info != nullptr) {
      auto it = info->byName.find({text, length});
      if (it != info->byName.end()) {
        number = uint64_t(int64_t(it->second));
        known = true;
      }
    }
    if (!known && !ParseInteger(text, length, &number)) {
      return Fail("can not encode unknown enum '%s' at field '%.*s'", text, int(field.name.size()), field.name.data());
    }
  } else {
    return Fail("can not encode unknown enum '%s' at field '%.*s'", luaL_typename(L_, idx), int(field.name.size()),
                field.name.data());
  }
  *bits = uint64_t(int64_t(int32_t(uint32_t(number))));
  return true;
}

bool TableEncoder::ReadScalar(const FieldInfo& field, int idx, Scalar* value) {
  using T = gp::FieldDescriptor;
  switch (field.type) {
    case T::TYPE_DOUBLE:
    case T::TYPE_FLOAT: {
      // Numeric strings such as "1.5" pass too.
      if (lua_type(L_, idx) != LUA_TNUMBER && !(lua_type(L_, idx) == LUA_TSTRING && lua_isnumber(L_, idx))) {
        return Fail("number expected for field '%.*s', got %s", int(field.name.size()), field.name.data(),
                    luaL_typename(L_, idx));
      }
      const double d = lua_tonumber(L_, idx);
      value->bits = field.type == T::TYPE_DOUBLE ? DoubleBits(d) : FloatBits(float(d));
      return true;
    }
    case T::TYPE_BOOL:
      // Follows Lua truth, so 0 and "" count as true.
      value->bits = lua_toboolean(L_, idx) ? 1 : 0;
      return true;
    case T::TYPE_STRING:
    case T::TYPE_BYTES:
      if (!ToBytes(L_, idx, &value->bytes, &value->size)) {
        return Fail("string expected for field '%.*s', got %s", int(field.name.size()), field.name.data(),
                    luaL_typename(L_, idx));
      }
      return true;
    case T::TYPE_ENUM:
      return ReadEnum(field, idx, &value->bits);
    default:
      break;
  }
  uint64_t bits = 0;
  switch (ToInteger(L_, idx, &bits)) {
    case IntegerStatus::kOk:
      break;
    case IntegerStatus::kOutOfRange:
      return Fail("number has no integer representation");
    case IntegerStatus::kFormatError:
      return Fail("integer format error: '%s'", lua_tostring(L_, idx));
    case IntegerStatus::kNotInteger:
      return Fail("number expected for field '%.*s', got %s", int(field.name.size()), field.name.data(),
                  luaL_typename(L_, idx));
  }
  // Narrow types keep the low 32 bits without a range error: 5000000000 in a uint32 field becomes
  // 705032704. A negative int32 is widened to 64 bits as the wire format requires. The sint types
  // are zigzag-coded after narrowing, so -1 becomes 1 and 1 becomes 2. 64-bit types pass
  // unchanged.
  switch (field.type) {
    case T::TYPE_INT32:
      bits = uint64_t(int64_t(int32_t(uint32_t(bits))));
      break;
    case T::TYPE_UINT32:
    case T::TYPE_FIXED32:
    case T::TYPE_SFIXED32:
      bits = uint32_t(bits);
      break;
    case T::TYPE_SINT32:
      bits = ZigZagEncode32(int32_t(uint32_t(bits)));
      break;
    case T::TYPE_SINT64:
      bits = ZigZagEncode64(int64_t(bits));
      break;
    default:
      break;
  }
  value->bits = bits;
  return true;
}

// Writes no tag, which lets packed arrays put values back to back.
bool TableEncoder::WriteScalar(const FieldInfo& field, const Scalar& value) {
  bool ok = false;
  switch (field.wire) {
    case kWireVarint:
      ok = out_.AppendVarint(value.bits);
      break;
    case kWireFixed32:
      ok = out_.AppendFixed32(uint32_t(value.bits));
      break;
    case kWireFixed64:
      ok = out_.AppendFixed64(value.bits);
      break;
    default:
      ok = out_.AppendVarint(value.size) && out_.Append(value.bytes, value.size);
      break;
  }
  return ok || OutOfMemory();
}

bool TableEncoder::WriteTag(uint32_t number, uint32_t wire) {
  return out_.AppendVarint(uint64_t(number) << 3 | wire) || OutOfMemory();
}

// Reserves one byte for the length and sets mark to the body's start. The mark is an offset, so it
// stays valid if the buffer's memory moves.
bool TableEncoder::BeginLength(size_t* mark) {
  if (!out_.AppendByte(0)) return OutOfMemory();
  *mark = out_.size;
  return true;
}

// Lengths up to 127 fit the reserved byte. For 300 the varint takes 2 bytes, so the body moves
// right by 1 and AC 02 goes in at mark - 1. Nested lengths must be closed innermost first: the
// move then shifts only bytes behind the outer marks, and the outer length counts the growth.
bool TableEncoder::EndLength(size_t mark) {
  const size_t length = out_.size - mark;
  const size_t n = VarintSize(length);
  if (n > 1) {
    if (!out_.Reserve(n - 1)) return OutOfMemory();
    std::memmove(out_.data + mark + n - 1, out_.data + mark, length);
    out_.size += n - 1;
  }
  WriteVarint(out_.data + mark - 1, length);
  return true;
}

}  // namespace corvane::luapb
