#pragma once

// The format letters shared by buffer:pack and slice:unpack (see pb.md).
// Both collect errors into a caller-provided text and never raise.

#include <lua.hpp>

#include <cstddef>

#include "luamodules/pb/ByteBuffer.h"
#include "luamodules/pb/ByteSlice.h"
#include "luamodules/pb/Options.h"

namespace corvane::luapb {

struct FormatError {
  char text[128];
};

// Packs the values from stack index `arg` on as `format` says; false with
// `error` set on failure.
bool PackFormat(lua_State* L, ByteBuffer& out, const char* format, int arg, FormatError& error);

// Reads values from the slice's current view and pushes them; returns the
// count pushed, or -1 with `error` set. A read past the view pushes nil and stops.
int UnpackFormat(lua_State* L, ByteSlice& slice, const char* format, int arg, Int64Mode mode, FormatError& error);

}  // namespace corvane::luapb
