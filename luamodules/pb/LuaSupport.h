#pragma once

// Lua-side plumbing shared by pb and its submodules: the current pb state,
// the pb.Buffer and pb.Slice userdata, byte arguments and ranges.

#include <lua.hpp>

#include <cstddef>
#include <cstdio>
#include <string_view>

#include "luamodules/pb/ByteBuffer.h"
#include "luamodules/pb/ByteSlice.h"
#include "luamodules/pb/SchemaState.h"

namespace corvane::luapb {

inline constexpr const char* kStateMeta = "pb.State";
inline constexpr const char* kBufferMeta = "pb.Buffer";
inline constexpr const char* kSliceMeta = "pb.Slice";

// Creates the metatables of the three userdata types (idempotent).
void RegisterMetatables(lua_State* L);
// Fill the metatable on top of the stack with methods (LuaBuffer.cpp, LuaSlice.cpp).
void SetupBufferMetatable(lua_State* L);
void SetupSliceMetatable(lua_State* L);
// Fills the metatable on top of the stack: `methods` as __index, `len` as
// __len, `tostring` as __tostring.
void FillMethodMetatable(lua_State* L, const luaL_Reg* methods, lua_CFunction len, lua_CFunction tostring);
// Pushes a submodule table holding `methods` and `new`, itself callable as `new`.
void PushConstructorModule(lua_State* L, const luaL_Reg* methods, lua_CFunction construct);

// The schema of the current state, creating a fresh state when there is none.
SchemaState& CurrentSchema(lua_State* L);
// Pushes the current state userdata (creating it when needed).
void PushCurrentState(lua_State* L);
// Replaces the current state with the value at idx (a pb.State or nil).
void SetCurrentState(lua_State* L, int idx);
SchemaState* TestState(lua_State* L, int idx);
// Pushes the per-state Lua table `which`: "defaults", "hooks" or "enchooks".
void PushStateTable(lua_State* L, const char* which);
// Empties the per-state Lua table `which`.
void ResetStateTable(lua_State* L, const char* which);

ByteBuffer* TestBuffer(lua_State* L, int idx);
ByteBuffer* CheckBuffer(lua_State* L, int idx);
ByteBuffer* PushNewBuffer(lua_State* L);
ByteSlice* TestSlice(lua_State* L, int idx);
ByteSlice* CheckSlice(lua_State* L, int idx);
ByteSlice* PushNewSlice(lua_State* L);

// Bytes of a string, a buffer or the current view of a slice; false for other values.
bool ToBytes(lua_State* L, int idx, const char** data, size_t* size);
const char* CheckBytes(lua_State* L, int idx, size_t* size);

// string.sub-style range from optional integer arguments at idx, idx+1.
void CheckRange(lua_State* L, int idx, size_t size, size_t* start, size_t* end);
// `data` cut to the range given by the arguments from index 2.
std::string_view CheckedRange(lua_State* L, const char* data, size_t size);

void PushHex(lua_State* L, const char* data, size_t size);
// tohex(data [, i, j]) and result(data [, i, j]) of any data argument: pb's,
// and the buffer and slice modules' (as functions and as methods).
int DataToHex(lua_State* L);
int DataResult(lua_State* L);
void PushFromHex(lua_State* L, const char* text, size_t size);

// The io-style failure: pushes nil, "name: reason" (just the reason when
// name is null) and errno; returns 3.
int PushIoFailure(lua_State* L, const char* name);
// Pushes the rest of `file` as a string; false when a read error cut it short.
bool PushFileContents(lua_State* L, FILE* file);

// The one place where pb raises Lua errors built from C++ code.
int RaiseError(lua_State* L, const char* message);

}  // namespace corvane::luapb
