/*
 * Owns the scratch memory and liblz4 contexts that calls from one Lua state share.
 * PushLz4Workspace creates an empty userdata, the accessors fill in each part on first use and
 * hand out borrowed pointers, and CollectWorkspace frees everything. Callers must not free what
 * they get, and a buffer pointer holds only until the next reserve or trim.
 */
#include "luamodules/lz4/Lz4Workspace.h"

#include <lua.hpp>
#include <lz4.h>
#include <lz4hc.h>

#include <cstdlib>

namespace corvane::luamod {
namespace {

// Buffers above this size are released after the call that needed them.
constexpr size_t kKeptBufferSize = size_t{16} << 20;

int CollectWorkspace(lua_State* L) {
  auto* ws = static_cast<Lz4Workspace*>(lua_touserdata(L, 1));
  std::free(ws->buffer);
  if (ws->frameCompressor != nullptr) LZ4F_freeCompressionContext(ws->frameCompressor);
  if (ws->frameDecompressor != nullptr) LZ4F_freeDecompressionContext(ws->frameDecompressor);
  std::free(ws->blockState);
  std::free(ws->blockStateHc);
  *ws = Lz4Workspace{};
  return 0;
}

// liblz4 wants its external states aligned like a pointer-sized integer; malloc
// gives at least that.
void* AllocateState(int size) { return size > 0 ? std::calloc(1, static_cast<size_t>(size)) : nullptr; }

}  // namespace

Lz4Workspace* PushLz4Workspace(lua_State* L) {
  auto* ws = static_cast<Lz4Workspace*>(lua_newuserdata(L, sizeof(Lz4Workspace)));
  *ws = Lz4Workspace{};
  // The struct is already zeroed, so the finalizer can run at any later point, even if nothing was
  // ever allocated.
  lua_createtable(L, 0, 1);
  lua_pushcfunction(L, CollectWorkspace);
  lua_setfield(L, -2, "__gc");
  lua_setmetatable(L, -2);
  return ws;
}

char* ReserveLz4Buffer(Lz4Workspace* ws, size_t size, size_t keep) {
  if (size <= ws->capacity) return ws->buffer;
  // Doubles from at least 4096: a request for 5000 bytes on an empty workspace allocates 8192.
  // Near the top of size_t it takes `size` itself, as doubling would overflow.
  size_t grown = ws->capacity < 4096 ? 4096 : ws->capacity;
  while (grown < size) grown = grown > (SIZE_MAX / 2) ? size : grown * 2;
  char* fresh = nullptr;
  if (keep == 0) {
    // Nothing to keep: avoid realloc copying the old contents.
    std::free(ws->buffer);
    // Cleared before malloc so that a failure leaves an empty workspace and not a dangling
    // pointer.
    ws->buffer = nullptr;
    ws->capacity = 0;
    fresh = static_cast<char*>(std::malloc(grown));
  } else {
    fresh = static_cast<char*>(std::realloc(ws->buffer, grown));
  }
  if (fresh == nullptr) return nullptr;
  ws->buffer = fresh;
  ws->capacity = grown;
  return fresh;
}

void TrimLz4Buffer(Lz4Workspace* ws) {
  // A capacity of exactly 16 MiB is kept; a 17 MiB request grows to 32 MiB and is released here.
  if (ws->capacity <= kKeptBufferSize) return;
  std::free(ws->buffer);
  ws->buffer = nullptr;
  ws->capacity = 0;
}

LZ4F_cctx* Lz4FrameCompressor(Lz4Workspace* ws) {
  if (ws->frameCompressor == nullptr &&
      LZ4F_isError(LZ4F_createCompressionContext(&ws->frameCompressor, LZ4F_VERSION))) {
    // Back to null, so the caller sees the failure and the next call tries again.
    ws->frameCompressor = nullptr;
  }
  return ws->frameCompressor;
}

LZ4F_dctx* Lz4FrameDecompressor(Lz4Workspace* ws) {
  if (ws->frameDecompressor == nullptr &&
      LZ4F_isError(LZ4F_createDecompressionContext(&ws->frameDecompressor, LZ4F_VERSION))) {
    ws->frameDecompressor = nullptr;
  }
  return ws->frameDecompressor;
}

void* Lz4BlockState(Lz4Workspace* ws) {
  // A failed allocation leaves null, so a later call retries.
  if (ws->blockState == nullptr) ws->blockState = AllocateState(LZ4_sizeofState());
  return ws->blockState;
}

void* Lz4BlockStateHc(Lz4Workspace* ws) {
  if (ws->blockStateHc == nullptr) ws->blockStateHc = AllocateState(LZ4_sizeofStateHC());
  return ws->blockStateHc;
}

}  // namespace corvane::luamod
