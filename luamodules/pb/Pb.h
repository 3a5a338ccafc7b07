#pragma once

// The "pb" Lua module: protocol buffers over libprotobuf descriptors.
// luaopen_pb registers the global "pb", makes "pb.slice", "pb.buffer",
// "pb.conv" and "pb.io" available to require, and returns the module.

#include <lua.hpp>

extern "C" {
int luaopen_pb(lua_State* L);
int luaopen_pb_slice(lua_State* L);
int luaopen_pb_buffer(lua_State* L);
int luaopen_pb_conv(lua_State* L);
int luaopen_pb_io(lua_State* L);
}
