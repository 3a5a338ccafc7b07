#include "luamodules/pb/DefaultValues.h"

#include "luamodules/pb/Integer64.h"
#include "luamodules/pb/LuaSupport.h"

namespace corvane::luapb {

namespace gp = google::protobuf;

namespace {

void PushName(lua_State* L, const FieldInfo& field) { lua_pushlstring(L, field.name.data(), field.name.size()); }

void PushEnumNumber(lua_State* L, SchemaState& schema, const FieldInfo& field, int32_t number, const Options& options) {
  const EnumInfo* info = schema.EnumOf(field);
  // A number without a name in the enum, or an enum the schema cannot find, is pushed as a number
  // even when names are asked for.
  const std::string* name = (options.enumAsName && info != nullptr) ? info->NameOf(number) : nullptr;
  if (name != nullptr) {
    lua_pushlstring(L, name->data(), name->size());
  } else {
    lua_pushnumber(L, number);
  }
}

bool IsScalar(const FieldInfo& field) { return !field.isMessage(); }

// idx must be absolute, because the name is pushed before the lookup. The raw read matters: a
// metatable with an __index would otherwise make an absent key look set.
bool NeedsSet(lua_State* L, int idx, const FieldInfo& field, bool onlyMissing) {
  if (!onlyMissing) return true;
  PushName(L, field);
  lua_rawget(L, idx);
  const bool missing = lua_isnil(L, -1);
  lua_pop(L, 1);
  return missing;
}

}  // namespace

void PushZeroValue(lua_State* L, SchemaState& schema, const FieldInfo& field, const Options& options) {
  switch (field.descriptor->cpp_type()) {
    case gp::FieldDescriptor::CPPTYPE_BOOL:
      lua_pushboolean(L, 0);
      break;
    case gp::FieldDescriptor::CPPTYPE_STRING:
      lua_pushliteral(L, "");
      break;
    case gp::FieldDescriptor::CPPTYPE_ENUM: {
      const gp::EnumDescriptor* e = field.descriptor->enum_type();
      // The first declared value need not be numbered 0 in proto2, which is why PushScalarDefault
      // handles implicit proto3 enums itself instead of calling this function.
      const int32_t first = (e != nullptr && e->value_count() > 0) ? e->value(0)->number() : 0;
      PushEnumNumber(L, schema, field, first, options);
      break;
    }
    case gp::FieldDescriptor::CPPTYPE_MESSAGE:
      lua_newtable(L);
      break;
    default:
      lua_pushnumber(L, 0);
      break;
  }
}

bool PushScalarDefault(lua_State* L, SchemaState& schema, const FieldInfo& field, const Options& options) {
  if (field.repeated || !field.oneofName.empty() || !IsScalar(field)) return false;
  const gp::FieldDescriptor* f = field.descriptor;
  if (!f->has_default_value()) {
    if (!field.proto3) return false;
    // proto3 zero values; the enum default is the value numbered 0.
    if (f->cpp_type() == gp::FieldDescriptor::CPPTYPE_ENUM) {
      PushEnumNumber(L, schema, field, 0, options);
    } else {
      PushZeroValue(L, schema, field, options);
    }
    return true;
  }
  switch (f->cpp_type()) {
    case gp::FieldDescriptor::CPPTYPE_INT32:
      lua_pushnumber(L, f->default_value_int32());
      break;
    case gp::FieldDescriptor::CPPTYPE_UINT32:
      lua_pushnumber(L, f->default_value_uint32());
      break;
    case gp::FieldDescriptor::CPPTYPE_INT64:
      PushInteger64(L, uint64_t(f->default_value_int64()), false, options.int64);
      break;
    case gp::FieldDescriptor::CPPTYPE_UINT64:
      PushInteger64(L, f->default_value_uint64(), true, options.int64);
      break;
    case gp::FieldDescriptor::CPPTYPE_DOUBLE:
      lua_pushnumber(L, f->default_value_double());
      break;
    case gp::FieldDescriptor::CPPTYPE_FLOAT:
      lua_pushnumber(L, f->default_value_float());
      break;
    case gp::FieldDescriptor::CPPTYPE_BOOL:
      lua_pushboolean(L, f->default_value_bool());
      break;
    case gp::FieldDescriptor::CPPTYPE_ENUM:
      PushEnumNumber(L, schema, field, f->default_value_enum()->number(), options);
      break;
    case gp::FieldDescriptor::CPPTYPE_STRING: {
      const std::string& s = f->default_value_string();
      lua_pushlstring(L, s.data(), s.size());
      break;
    }
    default:
      return false;
  }
  return true;
}

// The cache is keyed by full name alone and shared between calls, so the values follow the
// schema's options, not those handed to FillDefaults. Exactly one value, the defaults table, is
// left on the stack on both paths.
void PushDefaultsTable(lua_State* L, SchemaState& schema, const MessageInfo& message) {
  PushStateTable(L, "defaults");
  lua_pushlstring(L, message.fullName.data(), message.fullName.size());
  lua_rawget(L, -2);
  if (lua_istable(L, -1)) {
    lua_remove(L, -2);
    return;
  }
  lua_pop(L, 1);
  const Options& options = schema.options();
  lua_newtable(L);
  for (const FieldInfo& field : message.fields) {
    if (!PushScalarDefault(L, schema, field, options)) continue;
    PushName(L, field);
    // The value is pushed first because a field may have none; the insert then moves the name
    // below it, the key-value order rawset needs.
    lua_insert(L, -2);
    lua_rawset(L, -3);
  }
  lua_pushvalue(L, -1);
  lua_setfield(L, -2, "__index");
  lua_pushlstring(L, message.fullName.data(), message.fullName.size());
  lua_pushvalue(L, -2);
  // The stack holds cache, table, name, table here, so -4 is the cache. Removing -2 afterwards
  // drops the cache and leaves the table on top.
  lua_rawset(L, -4);
  lua_remove(L, -2);
}

void FillDefaults(lua_State* L, SchemaState& schema, const MessageInfo& message, int idx, const Options& options,
                  bool onlyMissing, int depth) {
  DefaultMode mode = options.defaults;
  // Under kAuto a proto3 message gets kUse, and with it empty tables for its repeated fields. A
  // proto2 message gets kNone and receives such tables only through decodeDefaultArray.
  if (mode == DefaultMode::kAuto) mode = message.proto3 ? DefaultMode::kUse : DefaultMode::kNone;
  const bool arrays = options.decodeDefaultArray || (mode != DefaultMode::kNone && message.proto3);
  const bool messages = options.decodeDefaultMessage && depth < 32;
  if (mode == DefaultMode::kNone && !arrays && !messages) return;
  lua_checkstack(L, 8);
  for (const FieldInfo& field : message.fields) {
    if (field.repeated) {
      if (!arrays || !NeedsSet(L, idx, field, onlyMissing)) continue;
      PushName(L, field);
      lua_newtable(L);
      lua_rawset(L, idx);
    } else if (!IsScalar(field)) {
      if (!messages || !field.oneofName.empty() || !NeedsSet(L, idx, field, onlyMissing)) continue;
      const MessageInfo* sub = schema.MessageOf(field);
      // This stops only a type that directly contains itself. A cycle through two types, A to B to
      // A, ends at the depth limit of 32 instead.
      if (sub == nullptr || sub == &message) continue;  // no endless chains of defaults
      PushName(L, field);
      lua_newtable(L);
      // The nested table is new and empty, so onlyMissing is false and the lookups are skipped.
      // Its index is taken with lua_gettop because the callee needs an absolute one.
      FillDefaults(L, schema, *sub, lua_gettop(L), options, false, depth + 1);
      lua_rawset(L, idx);
    } else if (mode == DefaultMode::kUse) {
      if (!NeedsSet(L, idx, field, onlyMissing)) continue;
      PushName(L, field);
      // The name is already on the stack, so a field without a default has to pop it again to keep
      // the stack level for the next field.
      if (PushScalarDefault(L, schema, field, options)) {
        lua_rawset(L, idx);
      } else {
        lua_pop(L, 1);
      }
    }
  }
  // In this mode scalars are not stored in the table: reading an absent one goes through __index
  // to the shared defaults, while a raw read still gives nil.
  if (mode == DefaultMode::kMetatable) {
    PushDefaultsTable(L, schema, message);
    lua_setmetatable(L, idx);
  }
}

}  // namespace corvane::luapb
