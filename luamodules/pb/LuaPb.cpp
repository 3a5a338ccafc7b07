// The pb module table: schema loading, encode/decode, introspection, options.

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "luamodules/pb/DefaultValues.h"
#include "luamodules/pb/FormatCodec.h"
#include "luamodules/pb/LuaSupport.h"
#include "luamodules/pb/Pb.h"
#include "luamodules/pb/TableDecoder.h"
#include "luamodules/pb/TableEncoder.h"

namespace corvane::luapb {

namespace gp = google::protobuf;

namespace {

// Does not return, since luaL_argerror raises; the int result only lets callers write it as a
// return statement.
int NoType(lua_State* L, int arg, const char* name) {
  return luaL_argerror(L, arg, lua_pushfstring(L, "type '%s' does not exists", name));
}

// Raises on an unknown name, so callers may dereference the result without a null check.
const MessageInfo* CheckMessage(lua_State* L, SchemaState& schema, int arg) {
  size_t length = 0;
  const char* name = luaL_checklstring(L, arg, &length);
  const MessageInfo* info = schema.FindMessage({name, length});
  if (info == nullptr) NoType(L, arg, name);
  return info;
}

// Returns true and a position on success, or false, the position and the error text on failure. A
// successful load also empties the "defaults" table, because tables built from the earlier schema
// may no longer match.
int PushLoadResult(lua_State* L, SchemaState& schema, SchemaState::LoadResult result) {
  lua_pushboolean(L, result.ok);
  lua_pushnumber(L, double(result.pos));
  if (result.ok) {
    ResetStateTable(L, "defaults");
    return 2;
  }
  lua_pushstring(L, schema.lastError().c_str());
  return 3;
}

int Load(lua_State* L) {
  size_t size = 0;
  const char* data = CheckBytes(L, 1, &size);
  SchemaState& schema = CurrentSchema(L);
  return PushLoadResult(L, schema, schema.Load(data, size));
}

int LoadFile(lua_State* L) {
  const char* name = luaL_checkstring(L, 1);
  FILE* file = std::fopen(name, "rb");
  if (file == nullptr) return PushIoFailure(L, name);
  PushFileContents(L, file);  // a read error loads what was read
  std::fclose(file);
  size_t size = 0;
  // The string stays on the stack, which keeps the bytes behind data alive while the schema reads
  // them.
  const char* data = lua_tolstring(L, -1, &size);
  SchemaState& schema = CurrentSchema(L);
  return PushLoadResult(L, schema, schema.Load(data, size));
}

// Encodes the table at tableArg into `out`; raises on failure.
void EncodeInto(lua_State* L, SchemaState& schema, const MessageInfo& info, int tableArg, ByteBuffer& out) {
  PushCurrentState(L);  // keeps the state alive even if a hook swaps it out
  // Reserves a fixed slot where the encoder can leave the error value of a failed hook; its index
  // is handed over below.
  lua_pushnil(L);
  const int errorSlot = lua_gettop(L);
  // Zero tells the encoder there is no hook table, which is the case while the option is off.
  int hooksIdx = 0;
  if (schema.options().encodeHooks) {
    PushStateTable(L, "enchooks");
    hooksIdx = lua_gettop(L);
  }
  TableEncoder encoder(L, schema, out, hooksIdx, errorSlot);
  schema.Enter();
  // The outcome is held in ok and raised only after Leave, so a failed encode still balances the
  // Enter above.
  const bool ok = encoder.Encode(info, tableArg);
  schema.Leave();
  if (!ok) {
    if (encoder.hookFailed()) {
      // The hook's own error value is raised again unchanged, so a table thrown by a hook reaches
      // the caller as a table, not as text.
      lua_pushvalue(L, errorSlot);
      lua_error(L);
    }
    RaiseError(L, encoder.error());
  }
  // Drops the state, the error slot and whatever lies above them. With three values on entry, the
  // state is at 4 and the slot at 5, so the top returns to 3. Encode and Pack rely on this
  // balance.
  lua_settop(L, errorSlot - 2);
}

int Encode(lua_State* L) {
  SchemaState& schema = CurrentSchema(L);
  const MessageInfo* info = CheckMessage(L, schema, 1);
  luaL_checktype(L, 2, LUA_TTABLE);
  if (ByteBuffer* target = TestBuffer(L, 3)) {
    // Makes the buffer the top value; EncodeInto restores that top, so the buffer itself is what
    // gets returned.
    lua_settop(L, 3);
    EncodeInto(L, schema, *info, 2, *target);
    return 1;
  }
  lua_settop(L, 2);
  // The scratch buffer lives on the Lua stack, so if encoding raises, the collector still owns it.
  ByteBuffer* scratch = PushNewBuffer(L);
  EncodeInto(L, schema, *info, 2, *scratch);
  // A buffer that never received a byte may have null data, so an empty literal stands in; a
  // message with no fields set then yields an empty string.
  lua_pushlstring(L, scratch->data == nullptr ? "" : scratch->data, scratch->size);
  scratch->Free();
  return 1;
}

// Decodes data at dataArg into a new table, or the table at tableArg (0: none).
int DecodeTo(lua_State* L, SchemaState& schema, const MessageInfo& info, int dataArg, int tableArg) {
  // Nil or missing data keeps this empty input and decodes as a message of zero bytes.
  const char* data = "";
  size_t size = 0;
  if (lua_type(L, dataArg) == LUA_TSTRING) {
    data = lua_tolstring(L, dataArg, &size);
  } else if (!lua_isnoneornil(L, dataArg)) {
    // Decode a private copy: hooks may change a buffer or slice meanwhile.
    const char* bytes = CheckBytes(L, dataArg, &size);
    lua_pushlstring(L, bytes, size);
    data = lua_tolstring(L, -1, &size);
  }
  PushCurrentState(L);
  lua_pushnil(L);
  const int errorSlot = lua_gettop(L);
  int hooksIdx = 0;
  if (schema.options().hooks) {
    PushStateTable(L, "hooks");
    hooksIdx = lua_gettop(L);
  }
  // A value at tableArg that is not a table is ignored and a new table is used. Either way the
  // target ends up on top of the stack, where the decoder works on it, since Decode takes no
  // index.
  const bool fresh = tableArg == 0 || !lua_istable(L, tableArg);
  if (fresh) {
    lua_newtable(L);
  } else {
    lua_pushvalue(L, tableArg);
  }
  TableDecoder decoder(L, schema, data, size, hooksIdx, errorSlot);
  schema.Enter();
  const bool ok = decoder.Decode(info, fresh);
  schema.Leave();
  if (!ok) {
    if (decoder.hookFailed()) {
      lua_pushvalue(L, errorSlot);
      return lua_error(L);
    }
    return RaiseError(L, decoder.error());
  }
  return 1;
}

int Decode(lua_State* L) {
  SchemaState& schema = CurrentSchema(L);
  const MessageInfo* info = CheckMessage(L, schema, 1);
  // Pads missing arguments with nil. Without this, index 3 could name a value that DecodeTo pushes
  // itself, and it would be tested as the target table.
  lua_settop(L, 3);
  return DecodeTo(L, schema, *info, 2, 3);
}

// Removes key `name` from the per-state table `which`.
void DropStateEntry(lua_State* L, const char* which, const char* name) {
  PushStateTable(L, which);
  lua_pushstring(L, name);
  // Assigning nil removes the key, and a key that is not there is no error. The stack is left as
  // it was found, which Defaults depends on.
  lua_pushnil(L);
  lua_rawset(L, -3);
  lua_pop(L, 1);
}

int Clear(lua_State* L) {
  SchemaState& schema = CurrentSchema(L);
  // Without a name everything goes: all types, cached defaults and both kinds of hooks. With a
  // name only that type is cleared, and with a second argument only one of its fields.
  if (lua_isnoneornil(L, 1)) {
    schema.ClearAll();
    ResetStateTable(L, "defaults");
    ResetStateTable(L, "hooks");
    ResetStateTable(L, "enchooks");
    return 0;
  }
  size_t length = 0;
  const char* name = luaL_checklstring(L, 1, &length);
  char key[512];
  // The state tables are keyed by full name with a leading dot, so "foo.Bar" becomes ".foo.Bar"
  // and a name that already has the dot is kept.
  std::snprintf(key, sizeof key, "%s%s", name[0] == '.' ? "" : ".", name);
  if (lua_isnoneornil(L, 2)) {
    schema.ClearType({name, length});
    DropStateEntry(L, "hooks", key);
    DropStateEntry(L, "enchooks", key);
  } else {
    const MessageInfo* info = schema.FindMessage({name, length});
    const FieldInfo* field = nullptr;
    if (info != nullptr) {
      // A number selects the field by its field number and anything else by name. An unknown type
      // or field is passed over without an error.
      field = lua_type(L, 2) == LUA_TNUMBER ? info->FindByNumber(uint32_t(lua_tonumber(L, 2)))
                                            : info->FindByName(luaL_checkstring(L, 2));
    }
    if (field != nullptr) schema.ClearField({name, length}, field->name);
  }
  // Needed for a single field too, because the cached defaults table of the type may still hold
  // that field.
  DropStateEntry(L, "defaults", key);
  return 0;
}

// Skips the package part of a full name by offset. For package "foo" and ".foo.Bar" it skips 3 + 2
// characters, the name and two dots, and leaves "Bar"; without a package it skips just the leading
// dot. A nested type keeps its outer name, as in "A.B".
const char* BaseName(const MessageInfo& info) {
  const std::string& package = info.descriptor->file()->package();
  return info.fullName.c_str() + (package.empty() ? 1 : package.size() + 2);
}

// Messages are tried before enums, and an unknown name returns no values instead of raising.
int Type(lua_State* L) {
  size_t length = 0;
  const char* name = luaL_checklstring(L, 1, &length);
  SchemaState& schema = CurrentSchema(L);
  if (const MessageInfo* info = schema.FindMessage({name, length})) {
    lua_pushstring(L, info->fullName.c_str());
    lua_pushstring(L, BaseName(*info));
    lua_pushstring(L, info->isMapEntry ? "map" : "message");
    return 3;
  }
  if (const EnumInfo* info = schema.FindEnum({name, length})) {
    const std::string& package = info->descriptor->file()->package();
    lua_pushstring(L, info->fullName.c_str());
    lua_pushstring(L, info->fullName.c_str() + (package.empty() ? 1 : package.size() + 2));
    lua_pushliteral(L, "enum");
    return 3;
  }
  return 0;
}

// One step of the pb.types() iterator. The closure's upvalue holds the zero-based index of the
// next entry, and the list is fetched again on each call, so the bound check applies to the types
// loaded at that moment. Returning no values ends a generic for loop.
int TypesStep(lua_State* L) {
  const size_t index = size_t(lua_tonumber(L, lua_upvalueindex(1)));
  const std::vector<SchemaState::TypeEntry>& types = CurrentSchema(L).Types();
  if (index >= types.size()) return 0;
  const SchemaState::TypeEntry& entry = types[index];
  lua_pushnumber(L, double(index + 1));
  lua_replace(L, lua_upvalueindex(1));
  lua_pushstring(L, entry.name.c_str());
  lua_pushstring(L, entry.name.c_str() + entry.baseOffset);
  lua_pushstring(L, entry.kind);
  return 3;
}

int Types(lua_State* L) {
  lua_pushnumber(L, 0);
  // The position lives in the closure, so separate loops advance independently, and the arguments
  // a for loop passes to the step are ignored.
  lua_pushcclosure(L, TypesStep, 1);
  return 1;
}

// Pushes the textual schema default of a field, or nil.
void PushDefaultText(lua_State* L, const FieldInfo& field) {
  const gp::FieldDescriptor* f = field.descriptor;
  // A default in the descriptor wins; looseDefault is consulted only when there is none.
  if (!f->has_default_value()) {
    if (field.looseDefault != nullptr) {
      lua_pushlstring(L, field.looseDefault->data(), field.looseDefault->size());
    } else {
      lua_pushnil(L);
    }
    return;
  }
  char text[64];
  switch (f->cpp_type()) {
    case gp::FieldDescriptor::CPPTYPE_INT32:
      std::snprintf(text, sizeof text, "%" PRId32, f->default_value_int32());
      break;
    case gp::FieldDescriptor::CPPTYPE_UINT32:
      std::snprintf(text, sizeof text, "%" PRIu32, f->default_value_uint32());
      break;
    case gp::FieldDescriptor::CPPTYPE_INT64:
      std::snprintf(text, sizeof text, "%" PRId64, f->default_value_int64());
      break;
    case gp::FieldDescriptor::CPPTYPE_UINT64:
      std::snprintf(text, sizeof text, "%" PRIu64, f->default_value_uint64());
      break;
    case gp::FieldDescriptor::CPPTYPE_DOUBLE:
    case gp::FieldDescriptor::CPPTYPE_FLOAT: {
      const double d = f->cpp_type() == gp::FieldDescriptor::CPPTYPE_DOUBLE ? f->default_value_double()
                                                                             : double(f->default_value_float());
      // NaN and infinity are spelled out because printf output for them differs between C
      // libraries, for instance in the sign of NaN.
      if (std::isnan(d)) {
        std::snprintf(text, sizeof text, "nan");
      } else if (std::isinf(d)) {
        std::snprintf(text, sizeof text, d > 0 ? "inf" : "-inf");
      } else {
        // Fifteen digits give the short form and are kept if they parse back to the same double,
        // so 0.1 stays "0.1". A float default of 0.1 widens to a slightly different double, fails
        // that test and is written with 17 digits as 0.10000000149011612.
        std::snprintf(text, sizeof text, "%.15g", d);
        if (std::strtod(text, nullptr) != d) std::snprintf(text, sizeof text, "%.17g", d);
      }
      break;
    }
    case gp::FieldDescriptor::CPPTYPE_BOOL:
      std::snprintf(text, sizeof text, "%s", f->default_value_bool() ? "true" : "false");
      break;
    case gp::FieldDescriptor::CPPTYPE_ENUM: {
      const EnumInfo* info = CurrentSchema(L).EnumOf(field);
      const gp::EnumValueDescriptor* value = f->default_value_enum();
      // The name is looked up by the value's position in the declaration, not by its number; the
      // descriptor's own name is used if the schema has no entry for the enum.
      lua_pushstring(L, info != nullptr ? info->NameAt(value->index()).c_str() : value->name().c_str());
      return;
    }
    case gp::FieldDescriptor::CPPTYPE_STRING: {
      const std::string& s = f->default_value_string();
      // The length is passed along so that zero bytes in a string or bytes default survive.
      lua_pushlstring(L, s.data(), s.size());
      return;
    }
    default:
      lua_pushnil(L);
      return;
  }
  lua_pushstring(L, text);
}

// Pushes name, number, type, default and label, plus the oneof name and index for a oneof member,
// and returns 5 or 7 to match. Field and FieldsStep hand that count straight back to Lua.
int PushFieldTuple(lua_State* L, const FieldInfo& field) {
  const gp::FieldDescriptor* f = field.descriptor;
  lua_pushlstring(L, field.name.data(), field.name.size());
  lua_pushnumber(L, field.number);
  // Message and enum fields report the dotted full name of their type, such as ".foo.Bar"; scalars
  // report the keyword, such as "int32".
  if (f->message_type() != nullptr) {
    lua_pushfstring(L, ".%s", f->message_type()->full_name().c_str());
  } else if (f->enum_type() != nullptr) {
    lua_pushfstring(L, ".%s", f->enum_type()->full_name().c_str());
  } else {
    lua_pushstring(L, f->type_name());
  }
  PushDefaultText(L, field);
  // Packed is tested first because a packed field is repeated as well. A field that is neither is
  // reported as "optional", even if it was declared required.
  lua_pushstring(L, field.packed ? "packed" : field.repeated ? "repeated" : "optional");
  if (const gp::OneofDescriptor* oneof = f->containing_oneof()) {
    lua_pushstring(L, oneof->name().c_str());
    lua_pushnumber(L, oneof->index());
    return 7;
  }
  return 5;
}

int Field(lua_State* L) {
  size_t length = 0;
  const char* name = luaL_checklstring(L, 1, &length);
  const MessageInfo* info = CurrentSchema(L).FindMessage({name, length});
  // An unknown type or field gives no values, so scripts can probe for one without pcall.
  if (info == nullptr) return 0;
  const FieldInfo* field = nullptr;
  if (lua_type(L, 2) == LUA_TNUMBER) {
    field = info->FindByNumber(uint32_t(lua_tonumber(L, 2)));
  } else {
    size_t fieldLength = 0;
    const char* fieldName = luaL_checklstring(L, 2, &fieldLength);
    field = info->FindByName({fieldName, fieldLength});
  }
  return field == nullptr ? 0 : PushFieldTuple(L, *field);
}

// Enum values are steps as well: name and number in declaration order.
int FieldsStep(lua_State* L) {
  size_t length = 0;
  // The closure keeps the type's name, not a pointer, and looks it up on every step. If the type
  // is cleared in the middle of a loop, the iteration ends instead of using a stale entry.
  const char* name = lua_tolstring(L, lua_upvalueindex(1), &length);
  const size_t index = size_t(lua_tonumber(L, lua_upvalueindex(2)));
  SchemaState& schema = CurrentSchema(L);
  if (const MessageInfo* info = schema.FindMessage({name, length})) {
    if (index >= info->fields.size()) return 0;
    lua_pushnumber(L, double(index + 1));
    lua_replace(L, lua_upvalueindex(2));
    return PushFieldTuple(L, info->fields[index]);
  }
  const EnumInfo* info = schema.FindEnum({name, length});
  if (info == nullptr || index >= size_t(info->valueCount())) return 0;
  lua_pushnumber(L, double(index + 1));
  lua_replace(L, lua_upvalueindex(2));
  const std::string& valueName = info->NameAt(int(index));
  lua_pushlstring(L, valueName.data(), valueName.size());
  lua_pushnumber(L, info->descriptor->value(int(index))->number());
  return 2;
}

int Fields(lua_State* L) {
  // Also turns a number argument into a string in place, so the first upvalue is a string. The
  // name is not looked up here; an unknown one makes a loop that runs zero times.
  luaL_checkstring(L, 1);
  lua_pushvalue(L, 1);
  lua_pushnumber(L, 0);
  lua_pushcclosure(L, FieldsStep, 2);
  return 1;
}

int Enum(lua_State* L) {
  size_t length = 0;
  const char* name = luaL_checklstring(L, 1, &length);
  const EnumInfo* info = CurrentSchema(L).FindEnum({name, length});
  if (info == nullptr) return 0;
  // The actual type decides, so the number 1 is looked up as an enum value while the string "1" is
  // looked up as a name.
  if (lua_type(L, 2) == LUA_TNUMBER) {
    const std::string* value = info->NameOf(int32_t(lua_tonumber(L, 2)));
    if (value == nullptr) return 0;
    lua_pushlstring(L, value->data(), value->size());
    return 1;
  }
  size_t valueLength = 0;
  const char* value = luaL_checklstring(L, 2, &valueLength);
  auto it = info->byName.find({value, valueLength});
  if (it == info->byName.end()) return 0;
  lua_pushnumber(L, it->second);
  return 1;
}

int Defaults(lua_State* L) {
  size_t length = 0;
  const char* name = luaL_checklstring(L, 1, &length);
  SchemaState& schema = CurrentSchema(L);
  const MessageInfo* info = schema.FindMessage({name, length});
  if (info == nullptr) return luaL_argerror(L, 1, "type not found");
  PushDefaultsTable(L, schema, *info);
  // With a true second argument the cached entry is dropped after the table was pushed. The caller
  // still gets that table, and it is no longer the one held in the state.
  if (lua_toboolean(L, 2)) DropStateEntry(L, "defaults", info->fullName.c_str());
  return 1;
}

// pb.hook / pb.encode_hook: get (one argument) or set (two) and return the previous hook.
int HookAccess(lua_State* L, const char* which) {
  size_t length = 0;
  const char* name = luaL_checklstring(L, 1, &length);
  SchemaState& schema = CurrentSchema(L);
  const char* fullName = nullptr;
  if (const MessageInfo* info = schema.FindMessage({name, length})) {
    // Hooks are stored under the type's full name, not the spelling the caller used.
    fullName = info->fullName.c_str();
  } else if (const EnumInfo* e = schema.FindEnum({name, length})) {
    fullName = e->fullName.c_str();
  } else {
    return NoType(L, 1, name);
  }
  // The argument count separates hook(name), which only reads, from hook(name, nil), which removes
  // the hook.
  const bool set = lua_gettop(L) >= 2;
  if (set && !lua_isnil(L, 2)) luaL_checktype(L, 2, LUA_TFUNCTION);
  // Fixes the layout for the relative indices below: the state table is at 3, the previous hook at
  // 4 and the copy of the new one at 5, so -3 is the table. The previous hook is left on top as
  // the result.
  lua_settop(L, 2);
  PushStateTable(L, which);
  lua_getfield(L, -1, fullName);
  if (set) {
    lua_pushvalue(L, 2);
    lua_setfield(L, -3, fullName);
  }
  return 1;
}

int Hook(lua_State* L) { return HookAccess(L, "hooks"); }
int EncodeHook(lua_State* L) { return HookAccess(L, "enchooks"); }

int Option(lua_State* L) {
  const char* name = luaL_checkstring(L, 1);
  if (!CurrentSchema(L).options().Set(name)) return luaL_error(L, "invalid option '%s'", name);
  return 0;
}

int FromHex(lua_State* L) {
  size_t size = 0;
  const char* text = luaL_checklstring(L, 1, &size);
  // The range is cut from the hex text, so positions count characters and not decoded bytes.
  const std::string_view range = CheckedRange(L, text, size);
  PushFromHex(L, range.data(), range.size());
  return 1;
}

// Ties a protobuf type name to its format letter; typeId follows the type numbering of protobuf's
// descriptor.proto.
struct ScalarFormat {
  const char* name;
  char letter;
  int typeId;
};

const ScalarFormat kScalarFormats[] = {
    {"double", 'F', 1},   {"float", 'f', 2},   {"int64", 'I', 3},   {"uint64", 'U', 4},   {"int32", 'i', 5},
    {"fixed64", 'X', 6},  {"fixed32", 'x', 7}, {"bool", 'b', 8},    {"string", 't', 9},   {"group", 'g', 10},
    {"message", 'S', 11}, {"bytes", 's', 12},  {"uint32", 'u', 13}, {"enum", 'e', 14},    {"sfixed32", 'y', 15},
    {"sfixed64", 'Y', 16}, {"sint32", 'j', 17}, {"sint64", 'J', 18},
};

// Raw format letters have no type of their own; each answers with the type
// it reads and writes like.
const ScalarFormat kRawFormats[] = {
    {"int64", 'v', 3}, {"fixed32", 'd', 7}, {"sfixed64", 'q', 16}, {"bytes", 'c', 12},
};

int PushFormat(lua_State* L, const char* fmt, int typeId) {
  lua_pushstring(L, fmt);
  lua_pushnumber(L, typeId);
  return 2;
}

int PushLetter(lua_State* L, const ScalarFormat& f) {
  const char letter[2] = {f.letter, '\0'};
  return PushFormat(L, letter, f.typeId);
}

// Translates in both directions: "int32" and 5 each give "i", 5, while "i" gives "int32", 5.
// Built-in names and letters are tested before the schema, so they hide a loaded type with the
// same name. What matches nothing gives "!" and -1.
int TypeFmt(lua_State* L) {
  if (lua_type(L, 1) == LUA_TNUMBER) {
    const lua_Number id = lua_tonumber(L, 1);
    for (const ScalarFormat& f : kScalarFormats) {
      if (id == f.typeId) return PushLetter(L, f);
    }
    return PushFormat(L, "!", -1);
  }
  size_t length = 0;
  const char* name = luaL_checklstring(L, 1, &length);
  for (const ScalarFormat& f : kScalarFormats) {
    if (length == 1 && name[0] == f.letter) return PushFormat(L, f.name, f.typeId);
    if (std::strcmp(name, f.name) == 0) return PushLetter(L, f);
  }
  for (const ScalarFormat& f : kRawFormats) {
    if (length == 1 && name[0] == f.letter) return PushFormat(L, f.name, f.typeId);
  }
  SchemaState& schema = CurrentSchema(L);
  if (schema.FindMessage({name, length}) != nullptr) return PushFormat(L, "message", 11);
  if (schema.FindEnum({name, length}) != nullptr) return PushFormat(L, "enum", 14);
  return PushFormat(L, "!", -1);
}

int State(lua_State* L) {
  if (lua_gettop(L) == 0) {
    PushCurrentState(L);
    return 1;
  }
  // Nil is let through as a valid argument for SetCurrentState; any other value must be a state.
  if (!lua_isnil(L, 1) && TestState(L, 1) == nullptr) luaL_typerror(L, 1, kStateMeta);
  // Pushed before the switch, so the caller receives the previous state and can restore it later.
  PushCurrentState(L);
  SetCurrentState(L, 1);
  return 1;
}

// pb.pack(type, [buffer,] v1, ...) writes field values positionally in
// field-number order; pb.pack(fmt, ...) packs format letters into a string.
int Pack(lua_State* L) {
  size_t length = 0;
  const char* name = luaL_checklstring(L, 1, &length);
  SchemaState& schema = CurrentSchema(L);
  // The schema is asked first, so a format text that equals the name of a loaded type is taken as
  // the type.
  const MessageInfo* info = schema.FindMessage({name, length});
  if (info == nullptr) {
    ByteBuffer* scratch = PushNewBuffer(L);
    // Shifts the format to index 2 and the values to 3 onwards. The string behind name is still on
    // the stack, so the pointer stays valid.
    lua_insert(L, 1);
    FormatError error{};
    if (!PackFormat(L, *scratch, name, 3, error)) return RaiseError(L, error.text);
    lua_pushlstring(L, scratch->data == nullptr ? "" : scratch->data, scratch->size);
    scratch->Free();
    return 1;
  }
  ByteBuffer* target = TestBuffer(L, 2);
  const int first = target != nullptr ? 3 : 2;
  // Taken before the table is pushed, so the table does not count as a value.
  const int top = lua_gettop(L);
  lua_newtable(L);
  const int table = lua_gettop(L);
  const std::vector<const FieldInfo*>& order = info->byNumberOrder();
  // Pairs values with fields until either runs out. With no buffer and top at 3, the values at 2
  // and 3 go to the two lowest field numbers; later fields stay unset and surplus values are
  // ignored. A nil value leaves its field out.
  for (size_t i = 0; i < order.size() && first + int(i) <= top; ++i) {
    lua_pushlstring(L, order[i]->name.data(), order[i]->name.size());
    lua_pushvalue(L, first + int(i));
    lua_rawset(L, table);
  }
  if (target != nullptr) {
    EncodeInto(L, schema, *info, table, *target);
    // EncodeInto has restored the stack, so index 2 is still the caller's buffer, and it is
    // returned.
    lua_pushvalue(L, 2);
    return 1;
  }
  ByteBuffer* scratch = PushNewBuffer(L);
  EncodeInto(L, schema, *info, table, *scratch);
  lua_pushlstring(L, scratch->data == nullptr ? "" : scratch->data, scratch->size);
  scratch->Free();
  return 1;
}

// pb.unpack(type, data) returns the field values in field-number order;
// pb.unpack(data, fmt, ...) reads format letters like slice.unpack.
int Unpack(lua_State* L) {
  SchemaState& schema = CurrentSchema(L);
  const MessageInfo* info = nullptr;
  // Only a real string can name a type; a buffer or slice goes straight to the format branch, as
  // does a string that matches no message.
  if (lua_type(L, 1) == LUA_TSTRING) {
    size_t length = 0;
    const char* name = lua_tolstring(L, 1, &length);
    info = schema.FindMessage({name, length});
  }
  if (info == nullptr) {
    size_t size = 0;
    const char* data = CheckBytes(L, 1, &size);
    const char* format = luaL_checkstring(L, 2);
    ByteSlice view;
    view.Init();
    view.data = const_cast<char*>(data);  // read only; never freed
    view.size = size;
    // A single view spans the whole input, so reading starts at the first byte and is bounded by
    // size.
    view.views[0] = ByteSlice::View{0, 0, size};
    FormatError error{};
    const int pushed = UnpackFormat(L, view, format, 3, schema.options().int64, error);
    return pushed < 0 ? RaiseError(L, error.text) : pushed;
  }
  lua_settop(L, 2);
  // A tableArg of 0 asks for a new table, which is left on top; its returned count is not needed
  // here.
  DecodeTo(L, schema, *info, 2, 0);
  const int table = lua_gettop(L);
  const std::vector<const FieldInfo*>& order = info->byNumberOrder();
  // Lua promises a C function only a small number of free stack slots, and a message with many
  // fields would exceed it.
  luaL_checkstack(L, int(order.size()) + 2, "too many fields");
  for (const FieldInfo* field : order) {
    lua_pushlstring(L, field->name.data(), field->name.size());
    // Replaces the key with its value, so each field adds one stack slot. A field the table does
    // not hold yields nil, which keeps later results in position, and the raw access bypasses any
    // metatable.
    lua_rawget(L, table);
  }
  return int(order.size());
}

const luaL_Reg kFunctions[] = {
    {"load", Load},       {"loadfile", LoadFile},     {"encode", Encode},     {"decode", Decode},
    {"clear", Clear},     {"types", Types},           {"type", Type},         {"fields", Fields},
    {"field", Field},     {"enum", Enum},             {"defaults", Defaults}, {"hook", Hook},
    {"encode_hook", EncodeHook}, {"option", Option},  {"tohex", DataToHex},       {"fromhex", FromHex},
    {"result", DataResult},   {"typefmt", TypeFmt},       {"state", State},       {"pack", Pack},
    {"unpack", Unpack},   {nullptr, nullptr},
};

// Puts the opener in package.preload, so require finds the submodule without searching for a file
// and runs it only on first use. A Lua state without the package library is left as it is.
void Preload(lua_State* L, const char* name, lua_CFunction open) {
  lua_getglobal(L, "package");
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    return;
  }
  lua_getfield(L, -1, "preload");
  if (lua_istable(L, -1)) {
    lua_pushcfunction(L, open);
    lua_setfield(L, -2, name);
  }
  // Removes package and the preload value, whether or not the latter was a table.
  lua_pop(L, 2);
}

}  // namespace

}  // namespace corvane::luapb

extern "C" int luaopen_pb(lua_State* L) {
  using namespace corvane::luapb;
  RegisterMetatables(L);
  Preload(L, "pb.slice", luaopen_pb_slice);
  Preload(L, "pb.buffer", luaopen_pb_buffer);
  Preload(L, "pb.conv", luaopen_pb_conv);
  Preload(L, "pb.io", luaopen_pb_io);
  lua_newtable(L);
  luaL_register(L, nullptr, kFunctions);
  // lua_setglobal pops its value, so a copy is used and the module table stays on the stack as the
  // return value.
  lua_pushvalue(L, -1);
  lua_setglobal(L, "pb");
  lua_getglobal(L, "package");
  if (lua_istable(L, -1)) {
    lua_getfield(L, -1, "loaded");
    if (lua_istable(L, -1)) {
      // The stack holds module, package and loaded, so -3 is the module. Storing it makes require
      // "pb" return this same table even when the host called the opener directly.
      lua_pushvalue(L, -3);
      lua_setfield(L, -2, "pb");
    }
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
  return 1;
}
