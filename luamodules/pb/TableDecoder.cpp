/*
 * Turns protobuf wire bytes into Lua tables in one recursive pass over the input. Decode fills the
 * caller's table with defaults, then DecodeFields reads tag after tag and hands known fields to
 * DecodeField, which sends them on as scalars, packed runs, map entries or nested messages; nested
 * messages come back to DecodeFields through DecodeNested. The Lua stack is the shared state: a
 * message's table is on top whenever one of its fields is decoded, so each successful step has to
 * leave the stack balanced. A null position means failure and is passed straight up, with the text
 * in error_ and leftovers still on the stack.
 */
#include "luamodules/pb/TableDecoder.h"

#include <cstdarg>
#include <cstdio>

#include "luamodules/pb/DefaultValues.h"
#include "luamodules/pb/Integer64.h"
#include "luamodules/pb/Wire.h"

namespace corvane::luapb {

namespace gp = google::protobuf;

namespace {

void PushName(lua_State* L, std::string_view name) { lua_pushlstring(L, name.data(), name.size()); }

}  // namespace

// options_ is a copy taken here, while schema_ is a reference: a hook that changes the options
// during this decode does not affect it, but one that loads or clears types does.
TableDecoder::TableDecoder(lua_State* L, SchemaState& schema, const char* data, size_t size, int hooksIdx,
                           int errorSlot)
    : L_(L),
      schema_(schema),
      options_(schema.options()),
      data_(data),
      size_(size),
      hooksIdx_(hooksIdx),
      errorSlot_(errorSlot) {
  error_[0] = '\0';
}

// Returns nullptr so that position-returning methods can write "return Fail(...)". Text beyond the
// 256-byte buffer is cut off. Field names are passed with an explicit length because a string_view
// need not end in NUL.
const char* TableDecoder::Fail(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vsnprintf(error_, sizeof error_, format, args);
  va_end(args);
  return nullptr;
}

bool TableDecoder::Decode(const MessageInfo& message, bool freshTable) {
  FillDefaults(L_, schema_, message, lua_gettop(L_), options_, !freshTable, 0);
  if (DecodeFields(message, data_, data_ + size_, 0, 0) == nullptr) return false;
  // The outermost hook runs last: nested messages have already had theirs in DecodeNested, so this
  // hook sees their final values.
  return hooksIdx_ == 0 || ApplyHook(message.fullName);
}

const char* TableDecoder::DecodeFields(const MessageInfo& message, const char* p, const char* end, int depth,
                                       uint32_t groupNumber) {
  if (depth > kMaxNestingDepth) return Fail("message nesting too deep at offset %zu", Offset(p));
  // Checked again at each nesting level, because every open message keeps its table, and perhaps a
  // list or a map key, on the stack while its children are decoded.
  if (!lua_checkstack(L_, 12)) return Fail("stack overflow at offset %zu", Offset(p));
  while (p < end) {
    const char* tagStart = p;
    uint64_t tag = 0;
    const size_t n = ReadVarint(p, end, &tag);
    // A tag has to fit in 32 bits, which leaves 29 bits for the field number, so the largest one
    // is 536870911.
    if (n == 0 || tag > UINT32_MAX) return Fail("invalid varint value at offset %zu", Offset(p));
    p += n;
    const uint32_t wire = uint32_t(tag & 7);
    const uint32_t number = uint32_t(tag >> 3);
    if (number == 0 || wire > kWireFixed32) return Fail("invalid tag at offset %zu", Offset(tagStart));
    // An end tag is valid only for the group being read. Length-delimited messages pass
    // groupNumber 0, which no tag that reached this point can carry, so a stray end tag inside
    // them fails.
    if (wire == kWireGroupEnd) {
      if (number == groupNumber) return p;
      return Fail("unexpected group end at offset %zu", Offset(tagStart));
    }
    const FieldInfo* field = message.FindByNumber(number);
    if (field == nullptr) {
      // Unknown fields are skipped and leave no trace in the table, so decoding and encoding again
      // drops them.
      const char* next = SkipValue(p, end, wire, number, depth);
      if (next == nullptr) return SkipError(p, end, wire);
      p = next;
      continue;
    }
    p = DecodeField(*field, tagStart, p, end, wire, depth);
    if (p == nullptr) return nullptr;
  }
  // A group ends only at its end tag, so running out of bytes first is an error, whereas a
  // length-delimited message ends exactly here.
  if (groupNumber != 0) return Fail("unfinished group at offset %zu", Offset(p));
  return p;
}

// p is already past the tag; tagStart serves only the error text. The message table must be on top
// on entry, since its index is taken from lua_gettop.
const char* TableDecoder::DecodeField(const FieldInfo& field, const char* tagStart, const char* p, const char* end,
                                      uint32_t wire, int depth) {
  const int parent = lua_gettop(L_);
  // A packed run is accepted even if the schema declares the field unpacked, as field.packed is
  // not consulted. The reverse works too: field.wire is the wire type of one element, so single
  // elements of a packed field pass the check below and are appended one by one.
  if (field.repeated && !field.map && field.packable() && wire == kWireBytes) {
    const char* body = nullptr;
    const char* after = ReadLength(p, end, &body);
    if (after == nullptr) return nullptr;
    PushFieldTable(field, parent);
    // Appending starts after the current length, so several runs for one field add up: a run of 1,
    // 2 followed by a run of 3 gives {1, 2, 3}.
    size_t count = lua_objlen(L_, -1);
    while (body < after) {
      body = PushScalar(field, body, after);
      if (body == nullptr) return nullptr;
      lua_rawseti(L_, -2, int(++count));
    }
    lua_pop(L_, 1);
    return after;
  }
  if (wire != field.wire) {
    return Fail("type mismatch for %s%sfield '%.*s' at offset %zu, %s expected for type %s, got %s",
                field.packed ? "packed " : "", field.repeated ? "repeated " : "", int(field.name.size()),
                field.name.data(), Offset(tagStart), WireTypeName(field.wire), field.descriptor->type_name(),
                WireTypeName(wire));
  }
  // Maps are tested before messages and lists because a map field is on the wire a repeated
  // message and would otherwise become a list of entries.
  if (field.map) return DecodeMapEntry(field, p, end, depth);
  if (field.isMessage()) return DecodeMessageValue(field, p, end, depth);
  if (field.repeated) {
    PushFieldTable(field, parent);
    const size_t count = lua_objlen(L_, -1);
    p = PushScalar(field, p, end);
    if (p == nullptr) return nullptr;
    lua_rawseti(L_, -2, int(count + 1));
    lua_pop(L_, 1);
    return p;
  }
  PushName(L_, field.name);
  p = PushScalar(field, p, end);
  if (p == nullptr) return nullptr;
  lua_rawset(L_, parent);
  // The oneof's own name maps to the name of the member decoded last, so Lua code can tell which
  // one was set.
  if (!field.oneofName.empty()) {
    PushName(L_, field.oneofName);
    PushName(L_, field.name);
    lua_rawset(L_, parent);
  }
  return p;
}

const char* TableDecoder::DecodeMessageValue(const FieldInfo& field, const char* p, const char* end, int depth) {
  const MessageInfo* sub = schema_.MessageOf(field);
  if (sub == nullptr) {  // the type was cleared: keep going as for an unknown field
    const char* next = SkipValue(p, end, field.wire, field.number, depth);
    return next != nullptr ? next : SkipError(p, end, field.wire);
  }
  const int parent = lua_gettop(L_);
  if (field.repeated) {
    PushFieldTable(field, parent);
    const size_t count = lua_objlen(L_, -1);
    lua_newtable(L_);
    FillDefaults(L_, schema_, *sub, lua_gettop(L_), options_, false, 0);
    // The element is stored only after DecodeNested, since a hook may have put another value in
    // place of the new table.
    const char* after = DecodeNested(*sub, field, p, end, depth);
    if (after == nullptr) return nullptr;
    lua_rawseti(L_, -2, int(count + 1));
    lua_pop(L_, 1);
    return after;
  }
  PushName(L_, field.name);
  lua_rawget(L_, parent);
  if (!lua_istable(L_, -1)) {  // a repeated singular message merges into the earlier table
    lua_pop(L_, 1);
    lua_newtable(L_);
    FillDefaults(L_, schema_, *sub, lua_gettop(L_), options_, false, 0);
  }
  const char* after = DecodeNested(*sub, field, p, end, depth);
  if (after == nullptr) return nullptr;
  // The name has to go below the value for lua_rawset. Storing again is needed even after a merge,
  // as a hook may have replaced the table that was fetched.
  PushName(L_, field.name);
  lua_insert(L_, -2);
  lua_rawset(L_, parent);
  if (!field.oneofName.empty()) {
    PushName(L_, field.oneofName);
    PushName(L_, field.name);
    lua_rawset(L_, parent);
  }
  return after;
}

// A group gets the enclosing end as its limit and finds its own end tag; other messages are
// confined to their length prefix. In both cases the result is the position after the whole value,
// and the hook runs once the fields are complete.
const char* TableDecoder::DecodeNested(const MessageInfo& sub, const FieldInfo& field, const char* p, const char* end,
                                       int depth) {
  const char* after = nullptr;
  if (field.type == gp::FieldDescriptor::TYPE_GROUP) {
    after = DecodeFields(sub, p, end, depth + 1, field.number);
  } else {
    const char* body = nullptr;
    after = ReadLength(p, end, &body);
    if (after == nullptr || DecodeFields(sub, body, after, depth + 1, 0) == nullptr) return nullptr;
  }
  if (after != nullptr && hooksIdx_ != 0 && !ApplyHook(sub.fullName)) return nullptr;
  return after;
}

const char* TableDecoder::DecodeMapEntry(const FieldInfo& field, const char* p, const char* end, int depth) {
  const MessageInfo* entry = schema_.MessageOf(field);
  const FieldInfo* keyField = entry == nullptr ? nullptr : entry->FindByNumber(1);
  const FieldInfo* valueField = entry == nullptr ? nullptr : entry->FindByNumber(2);
  // Without a usable entry type the whole decode fails, unlike a plain message field of an unknown
  // type, which is skipped.
  if (keyField == nullptr || valueField == nullptr) {
    return Fail("invalid map entry type for field '%.*s'", int(field.name.size()), field.name.data());
  }
  const char* body = nullptr;
  const char* after = ReadLength(p, end, &body);
  if (after == nullptr) return nullptr;
  // Find the last key and value first: Lua needs the key pushed before the value.
  const char* keyAt = nullptr;
  // A pointer that stays null means the entry omits that part, which then gets its zero value, or
  // a table of defaults for a message. With duplicates the later position overwrites the earlier,
  // so the last one wins.
  const char* valueAt = nullptr;
  for (const char* q = body; q < after;) {
    const char* tagStart = q;
    uint64_t tag = 0;
    const size_t n = ReadVarint(q, after, &tag);
    if (n == 0 || tag > UINT32_MAX) return Fail("invalid varint value at offset %zu", Offset(q));
    q += n;
    const uint32_t wire = uint32_t(tag & 7);
    const uint32_t number = uint32_t(tag >> 3);
    const FieldInfo* part = number == 1 ? keyField : number == 2 ? valueField : nullptr;
    if (part != nullptr && wire != part->wire) {
      return Fail("type mismatch for field '%.*s' at offset %zu, %s expected for type %s, got %s",
                  int(part->name.size()), part->name.data(), Offset(tagStart), WireTypeName(part->wire),
                  part->descriptor->type_name(), WireTypeName(wire));
    }
    if (number == 1) keyAt = q;
    if (number == 2) valueAt = q;
    const char* next = SkipValue(q, after, wire, number, depth);
    if (next == nullptr) return SkipError(q, after, wire);
    q = next;
  }
  // The scan above pushes nothing, so the top is still the parent message. From here the stack
  // grows to map table, key, value, which is the layout that lua_rawset with -3 expects.
  PushFieldTable(field, lua_gettop(L_));
  if (keyAt != nullptr) {
    if (PushScalar(*keyField, keyAt, after) == nullptr) return nullptr;
  } else {
    PushZeroValue(L_, schema_, *keyField, options_);
  }
  if (valueField->isMessage()) {
    const MessageInfo* sub = schema_.MessageOf(*valueField);
    lua_newtable(L_);
    if (sub != nullptr) {
      FillDefaults(L_, schema_, *sub, lua_gettop(L_), options_, false, 0);
      if (valueAt != nullptr && DecodeNested(*sub, *valueField, valueAt, after, depth) == nullptr) return nullptr;
    }
  } else if (valueAt != nullptr) {
    if (PushScalar(*valueField, valueAt, after) == nullptr) return nullptr;
  } else {
    PushZeroValue(L_, schema_, *valueField, options_);
  }
  lua_rawset(L_, -3);
  lua_pop(L_, 1);
  return after;
}

// Called after SkipValue has failed, to find a message that fits the wire type. The result is null
// on every path, so callers can return it directly.
const char* TableDecoder::SkipError(const char* p, const char* end, uint32_t wire) {
  switch (wire) {
    case kWireVarint:
      return Fail("invalid varint value at offset %zu", Offset(p));
    case kWireFixed32:
      return Fail("invalid fixed32 value at offset %zu", Offset(p));
    case kWireFixed64:
      return Fail("invalid fixed64 value at offset %zu", Offset(p));
    case kWireBytes: {
      const char* body = nullptr;
      if (ReadLength(p, end, &body) == nullptr) return nullptr;  // reports the length problem
      return Fail("invalid bytes value at offset %zu", Offset(p));
    }
    default:
      return Fail("invalid %s value at offset %zu", WireTypeName(wire), Offset(p));
  }
}

// Leaves the field's table on top, creating and storing it if the field holds no table yet.
// parentIdx must be an absolute index, because the pushes here would shift a relative one.
void TableDecoder::PushFieldTable(const FieldInfo& field, int parentIdx) {
  PushName(L_, field.name);
  lua_rawget(L_, parentIdx);
  if (lua_istable(L_, -1)) return;
  lua_pop(L_, 1);
  lua_newtable(L_);
  PushName(L_, field.name);
  lua_pushvalue(L_, -2);
  lua_rawset(L_, parentIdx);
}

const char* TableDecoder::ReadLength(const char* p, const char* end, const char** body) {
  uint64_t length = 0;
  const size_t n = ReadVarint(p, end, &length);
  if (n == 0) return Fail("invalid bytes length at offset %zu", Offset(p));
  // Comparing with the bytes left, before any pointer is advanced, keeps a huge length from
  // overflowing p. With 5 bytes left and a one-byte prefix, length 4 passes and length 5 fails.
  if (length > uint64_t(end - p) - n) {
    return Fail("unfinished bytes (len %llu at offset %zu)", static_cast<unsigned long long>(length), Offset(p));
  }
  *body = p + n;
  return p + n + length;
}

// Works in two steps: the wire type decides how many bytes are read into bits, then the field type
// decides what those bits mean. Strings and bytes return early from the first step. Success pushes
// exactly one value.
const char* TableDecoder::PushScalar(const FieldInfo& field, const char* p, const char* end) {
  uint64_t bits = 0;
  switch (field.wire) {
    case kWireVarint: {
      const size_t n = ReadVarint(p, end, &bits);
      if (n == 0) return Fail("invalid varint value at offset %zu", Offset(p));
      p += n;
      break;
    }
    case kWireFixed32:
      if (end - p < 4) return Fail("invalid fixed32 value at offset %zu", Offset(p));
      bits = ReadLE32(p);
      p += 4;
      break;
    case kWireFixed64:
      if (end - p < 8) return Fail("invalid fixed64 value at offset %zu", Offset(p));
      bits = ReadLE64(p);
      p += 8;
      break;
    default: {
      const char* body = nullptr;
      const char* after = ReadLength(p, end, &body);
      if (after == nullptr) return nullptr;
      lua_pushlstring(L_, body, size_t(after - body));
      return after;
    }
  }
  using T = gp::FieldDescriptor;
  switch (field.type) {
    case T::TYPE_INT32:
    case T::TYPE_SFIXED32:
      // Only the low 32 bits count. A negative int32 arrives as a sign-extended 64-bit varint, so
      // -1 comes in as 64 one bits and is cut to 0xFFFFFFFF, which reads as -1 again.
      lua_pushnumber(L_, int32_t(uint32_t(bits)));
      break;
    case T::TYPE_UINT32:
    case T::TYPE_FIXED32:
      lua_pushnumber(L_, uint32_t(bits));
      break;
    case T::TYPE_SINT32:
      lua_pushnumber(L_, ZigZagDecode32(uint32_t(bits)));
      break;
    case T::TYPE_INT64:
    case T::TYPE_SFIXED64:
      // A Lua number is a double and exact only up to 2^53, so 64-bit types go through
      // PushInteger64 with the int64 option instead of lua_pushnumber.
      PushInteger64(L_, bits, false, options_.int64);
      break;
    case T::TYPE_SINT64:
      PushInteger64(L_, uint64_t(ZigZagDecode64(bits)), false, options_.int64);
      break;
    case T::TYPE_UINT64:
    case T::TYPE_FIXED64:
      PushInteger64(L_, bits, true, options_.int64);
      break;
    case T::TYPE_BOOL:
      lua_pushboolean(L_, bits != 0);
      break;
    case T::TYPE_FLOAT:
      lua_pushnumber(L_, BitsFloat(uint32_t(bits)));
      break;
    case T::TYPE_DOUBLE:
      lua_pushnumber(L_, BitsDouble(bits));
      break;
    case T::TYPE_ENUM:
      if (!PushEnum(field, int32_t(uint32_t(bits)))) return nullptr;
      break;
    default:
      lua_pushnil(L_);
      break;
  }
  return p;
}

// Falls back to the number when names are off, the enum type is unknown or the number has no name,
// so unrecognized values still reach Lua. The hook receives whichever form was pushed.
bool TableDecoder::PushEnum(const FieldInfo& field, int32_t number) {
  const EnumInfo* info = schema_.EnumOf(field);
  const std::string* name = (options_.enumAsName && info != nullptr) ? info->NameOf(number) : nullptr;
  if (name != nullptr) {
    lua_pushlstring(L_, name->data(), name->size());
  } else {
    lua_pushnumber(L_, number);
  }
  return hooksIdx_ == 0 || info == nullptr || ApplyHook(info->fullName);
}

// Keeps the stack height on success: the hook gets a copy of the value, a nil result leaves the
// original in place, and any other result takes its slot.
bool TableDecoder::ApplyHook(const std::string& typeName) {
  lua_pushlstring(L_, typeName.data(), typeName.size());
  lua_rawget(L_, hooksIdx_);
  if (!lua_isfunction(L_, -1)) {
    lua_pop(L_, 1);
    return true;
  }
  lua_pushvalue(L_, -2);
  if (lua_pcall(L_, 1, 1, 0) != 0) {
    // The raised value is moved as it is, so an error table survives; error_ gets only a text.
    // typeName belongs to the schema and is read after the hook ran, so the caller must have
    // called Enter first.
    lua_replace(L_, errorSlot_);
    hookFailed_ = true;
    Fail("decode hook of '%s' failed", typeName.c_str());
    return false;
  }
  if (lua_isnil(L_, -1)) {
    lua_pop(L_, 1);
  } else {
    lua_replace(L_, -2);
  }
  return true;
}

}  // namespace corvane::luapb
