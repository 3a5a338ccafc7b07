#pragma once

// Default values in decoded tables: the scalar defaults of a type, the
// cached pb.defaults table, and pre-filling per the default-values option.

#include <lua.hpp>

#include "luamodules/pb/MessageInfo.h"
#include "luamodules/pb/Options.h"
#include "luamodules/pb/SchemaState.h"

namespace corvane::luapb {

// Pushes the zero value of a scalar or enum field (0, "", false, first enum value).
void PushZeroValue(lua_State* L, SchemaState& schema, const FieldInfo& field, const Options& options);

// Pushes the schema default of a singular scalar field and returns true, or
// pushes nothing and returns false when it has none (proto2 without
// [default=...], oneof members, repeated and message fields).
bool PushScalarDefault(lua_State* L, SchemaState& schema, const FieldInfo& field, const Options& options);

// Pushes pb.defaults(type): the cached table of scalar defaults whose
// __index refers to itself, so it serves as a metatable.
void PushDefaultsTable(lua_State* L, SchemaState& schema, const MessageInfo& message);

// Pre-fills the table at idx (absolute) as the options say for a freshly
// decoded message. With onlyMissing, keys already set are kept.
void FillDefaults(lua_State* L, SchemaState& schema, const MessageInfo& message, int idx, const Options& options,
                  bool onlyMissing, int depth);

}  // namespace corvane::luapb
