#pragma once

// Buffers and liblz4 contexts reused by every call made from one Lua state.
// The workspace lives in a full userdata so the collector frees it; a call that
// raises an error therefore never leaks what it allocated here.

#include <cstddef>

#define LZ4F_STATIC_LINKING_ONLY
#include <lz4frame.h>

struct lua_State;

namespace corvane::luamod {

struct Lz4Workspace {
  char* buffer;
  size_t capacity;
  LZ4F_cctx* frameCompressor;
  LZ4F_dctx* frameDecompressor;
  void* blockState;
  void* blockStateHc;
};

// Pushes a new, empty workspace userdata (with its __gc) onto the stack.
Lz4Workspace* PushLz4Workspace(lua_State* L);

// Makes the buffer hold at least `size` bytes, keeping its first `keep` bytes.
// Returns nullptr when memory runs out (the old buffer stays valid).
char* ReserveLz4Buffer(Lz4Workspace* ws, size_t size, size_t keep);

// Gives back a buffer that grew past what steady use needs.
void TrimLz4Buffer(Lz4Workspace* ws);

// Lazily created contexts; nullptr when memory runs out.
LZ4F_cctx* Lz4FrameCompressor(Lz4Workspace* ws);
LZ4F_dctx* Lz4FrameDecompressor(Lz4Workspace* ws);
void* Lz4BlockState(Lz4Workspace* ws);
void* Lz4BlockStateHc(Lz4Workspace* ws);

}  // namespace corvane::luamod
