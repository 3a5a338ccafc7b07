/*
 * Gives Lua streams of dependent LZ4 blocks, where each block may refer back to data from earlier
 * ones. Registration builds one metatable per stream type and puts the constructors into the
 * module table; the methods then find their state in argument 1. A compression stream copies
 * chunks into its ring so that liblz4 can still match against them on the next call, while a
 * decompression stream keeps decoded history directly in front of its output area. Compressed
 * bytes pass through the shared workspace buffer, which the methods reach as closure upvalue 1.
 * Both ends must start from the same dictionary, or matches resolve to different bytes.
 */
#include "luamodules/lz4/Lz4Streams.h"

#include <lua.hpp>
#include <lz4.h>
#include <lz4hc.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "luamodules/lz4/Lz4Workspace.h"

namespace corvane::luamod {
namespace {

constexpr const char* kCompressionStream = "lz4.compression_stream";
constexpr const char* kCompressionStreamHc = "lz4.compression_stream_hc";
constexpr const char* kDecompressionStream = "lz4.decompression_stream";
constexpr const char* kCorrupt = "corrupt input or need more output space";

constexpr int kWindow = 64 * 1024;  // the farthest an LZ4 match can reach back
constexpr int kDefaultRing = 65536;
constexpr int kMinRing = 1024;
constexpr lua_Number kMaxRing = 1 << 30;

struct CompressionStream {
  // A finished stream has exactly one of `fast` and `hc` set; CompressContinue and SaveDictionary
  // choose the liblz4 call by testing `hc`.
  LZ4_stream_t* fast;      // set for "lz4.compression_stream"
  LZ4_streamHC_t* hc;      // set for "lz4.compression_stream_hc"
  char* ring;
  int ringSize;
  int position;            // where the next chunk goes in the ring
  int tuning;              // acceleration (fast) or compression level (hc)
};

// buffer = [kWindow bytes of history, right-aligned][output of the current call]
struct DecompressionStream {
  char* buffer;
  size_t capacity;
  int historySize;
  // Limits only how much of a dictionary reset keeps; the size of `buffer` does not depend on it.
  int ringSize;
};

Lz4Workspace* Workspace(lua_State* L) {
  return static_cast<Lz4Workspace*>(lua_touserdata(L, lua_upvalueindex(1)));
}

int CheckRingSize(lua_State* L, int index) {
  const lua_Number size = luaL_optnumber(L, index, kDefaultRing);
  // The negated test also rejects NaN, which fails every ordered comparison. Small and negative
  // sizes are raised instead of refused: 100 becomes 1024.
  if (!(size <= kMaxRing)) luaL_argerror(L, index, "ring buffer size out of range");
  return size < kMinRing ? kMinRing : static_cast<int>(size);
}

// Largest output an LZ4 block of `inputSize` bytes can decode to: each input
// byte yields at most 255 output bytes. Bounds allocations for untrusted input.
size_t MaxDecodedSize(size_t inputSize) { return inputSize * 255 + 64; }

int CheckLength(lua_State* L, int index) {
  const lua_Number length = luaL_checknumber(L, index);
  // Negated so that NaN is refused too. The cast then drops any fraction, so 10.9 becomes 10.
  if (!(length >= 0 && length <= LZ4_MAX_INPUT_SIZE)) luaL_argerror(L, index, "length out of range");
  return static_cast<int>(length);
}

// ---- compression streams ----

CompressionStream* CheckCompressionStream(lua_State* L, bool* isHc) {
  void* p = lua_touserdata(L, 1);
  if (p != nullptr && lua_getmetatable(L, 1)) {
    // luaL_checkudata accepts a single type name, but these methods serve two types. After both
    // pushes the object's own metatable is at -3, the fast one at -2 and the HC one at -1.
    luaL_getmetatable(L, kCompressionStream);
    luaL_getmetatable(L, kCompressionStreamHc);
    const bool fast = lua_rawequal(L, -3, -2) != 0;
    const bool hc = lua_rawequal(L, -3, -1) != 0;
    lua_pop(L, 3);
    if (fast || hc) {
      auto* cs = static_cast<CompressionStream*>(p);
      if (cs->ring == nullptr) luaL_error(L, "stream is closed");
      *isHc = hc;
      return cs;
    }
  }
  // Raises a Lua error and does not come back, so the return after it is never reached.
  luaL_typerror(L, 1, kCompressionStream);
  return nullptr;
}

int NewCompressionStream(lua_State* L, bool hc) {
  const int ringSize = CheckRingSize(L, 1);
  // liblz4 replaces an HC level below 1 with its default level; for the fast stream, 1 is the
  // ordinary acceleration.
  const int tuning = static_cast<int>(luaL_optinteger(L, 2, hc ? 0 : 1));
  auto* cs = static_cast<CompressionStream*>(lua_newuserdata(L, sizeof(CompressionStream)));
  *cs = CompressionStream{};
  // The struct has to be zeroed before the metatable is attached: from then on an error leaves the
  // userdata to __gc, which frees whatever pointers it finds.
  luaL_getmetatable(L, hc ? kCompressionStreamHc : kCompressionStream);
  lua_setmetatable(L, -2);
  cs->ring = static_cast<char*>(std::malloc(static_cast<size_t>(ringSize)));
  if (hc) {
    cs->hc = LZ4_createStreamHC();
    if (cs->hc != nullptr) LZ4_resetStreamHC_fast(cs->hc, tuning);
  } else {
    cs->fast = LZ4_createStream();
  }
  if (cs->ring == nullptr || (cs->fast == nullptr && cs->hc == nullptr)) {
    return luaL_error(L, "not enough memory");  // __gc frees what was allocated
  }
  cs->ringSize = ringSize;
  cs->tuning = tuning;
  return 1;
}

int NewFastCompressionStream(lua_State* L) { return NewCompressionStream(L, false); }
int NewHcCompressionStream(lua_State* L) { return NewCompressionStream(L, true); }

int CompressContinue(CompressionStream* cs, const char* src, char* dst, int size, int capacity) {
  if (cs->hc != nullptr) return LZ4_compress_HC_continue(cs->hc, src, dst, size, capacity);
  return LZ4_compress_fast_continue(cs->fast, src, dst, size, capacity, cs->tuning);
}

int SaveDictionary(CompressionStream* cs, int maxSize) {
  if (cs->hc != nullptr) return LZ4_saveDictHC(cs->hc, cs->ring, maxSize);
  return LZ4_saveDict(cs->fast, cs->ring, maxSize);
}

int StreamCompress(lua_State* L) {
  bool hc = false;
  CompressionStream* cs = CheckCompressionStream(L, &hc);
  size_t length = 0;
  const char* input = luaL_checklstring(L, 2, &length);
  if (length > LZ4_MAX_INPUT_SIZE) return luaL_error(L, "input longer than %d", LZ4_MAX_INPUT_SIZE);
  const int size = static_cast<int>(length);
  // The worst-case output size, so compression cannot run out of room even when the data does not
  // shrink.
  const int bound = LZ4_compressBound(size);
  char* dst = ReserveLz4Buffer(Workspace(L), static_cast<size_t>(bound), 0);
  if (dst == nullptr) return luaL_error(L, "not enough memory");
  // The dictionary is the ring up to `position`. A chunk that fits after it
  // goes there; one that wraps may overwrite the dictionary's head (liblz4
  // drops that part), but one that would cover all of it, or does not fit the
  // ring at all, is compressed from the argument and its tail saved instead.
  const bool wraps = cs->position > cs->ringSize - size;
  int written = 0;
  // With a 65536-byte ring and `position` 60000, a 10000-byte chunk wraps (60000 > 55536) and is
  // shorter than 60000, so it is stored at offset 0 and `position` ends at 10000. A 60000-byte
  // chunk would overwrite the whole dictionary and takes the other branch.
  if (size <= cs->ringSize && (!wraps || size < cs->position)) {
    if (wraps) cs->position = 0;
    char* slot = cs->ring + cs->position;
    std::memcpy(slot, input, length);
    written = CompressContinue(cs, slot, dst, size, bound);
    cs->position += size;
  } else {
    written = CompressContinue(cs, input, dst, size, bound);
    // liblz4 still refers to the Lua string here, which may be collected once the call returns, so
    // the tail has to be copied now. With a 1024-byte ring, a 5000-byte chunk leaves its last 1024
    // bytes in the ring and `position` at 1024.
    cs->position = SaveDictionary(cs, std::min(cs->ringSize, kWindow));
  }
  if (written <= 0) return luaL_error(L, "compression failed");
  // Lua makes its own copy, so the trim must come after this push: it may free `dst`.
  lua_pushlstring(L, dst, static_cast<size_t>(written));
  TrimLz4Buffer(Workspace(L));
  return 1;
}

// Begins a new sequence while keeping the allocations and the tuning. The result is the number of
// dictionary bytes liblz4 reports as loaded, 0 when no dictionary is given.
int StreamCompressReset(lua_State* L) {
  bool hc = false;
  CompressionStream* cs = CheckCompressionStream(L, &hc);
  size_t length = 0;
  const char* dict = luaL_optlstring(L, 2, nullptr, &length);
  int inUse = 0;
  if (dict == nullptr) {
    if (hc) {
      LZ4_resetStreamHC_fast(cs->hc, cs->tuning);
    } else {
      LZ4_resetStream_fast(cs->fast);
    }
    cs->position = 0;
  } else {
    // The end of the dictionary is kept because it lies closest to the coming data: with a
    // 1024-byte ring, 3000 bytes are copied from offset 1976 on. The copy must live in the ring
    // since liblz4 keeps a pointer to the dictionary.
    const size_t keep = std::min(length, static_cast<size_t>(std::min(cs->ringSize, kWindow)));
    std::memcpy(cs->ring, dict + (length - keep), keep);
    const int size = static_cast<int>(keep);
    if (hc) {
      LZ4_resetStreamHC_fast(cs->hc, cs->tuning);
      inUse = LZ4_loadDictHC(cs->hc, cs->ring, size);
    } else {
      inUse = LZ4_loadDict(cs->fast, cs->ring, size);
    }
    cs->position = size;
  }
  lua_pushinteger(L, inUse);
  return 1;
}

// Clearing the struct at the end leaves `ring` null, which CheckCompressionStream reports as a
// closed stream, and makes a second run free nothing.
int CollectCompressionStream(lua_State* L) {
  auto* cs = static_cast<CompressionStream*>(lua_touserdata(L, 1));
  if (cs->fast != nullptr) LZ4_freeStream(cs->fast);
  if (cs->hc != nullptr) LZ4_freeStreamHC(cs->hc);
  std::free(cs->ring);
  *cs = CompressionStream{};
  return 0;
}

// ---- decompression streams ----

DecompressionStream* CheckDecompressionStream(lua_State* L) {
  auto* ds = static_cast<DecompressionStream*>(luaL_checkudata(L, 1, kDecompressionStream));
  if (ds->buffer == nullptr) luaL_error(L, "stream is closed");
  return ds;
}

int NewDecompressionStream(lua_State* L) {
  const int ringSize = CheckRingSize(L, 1);
  auto* ds = static_cast<DecompressionStream*>(lua_newuserdata(L, sizeof(DecompressionStream)));
  *ds = DecompressionStream{};
  luaL_getmetatable(L, kDecompressionStream);
  lua_setmetatable(L, -2);
  // One window of history plus 64 KB for output, so a call that reserves at most 65536 output
  // bytes needs no reallocation.
  const size_t capacity = size_t{2} * kWindow;
  ds->buffer = static_cast<char*>(std::malloc(capacity));
  if (ds->buffer == nullptr) return luaL_error(L, "not enough memory");
  ds->capacity = capacity;
  ds->ringSize = ringSize;
  return 1;
}

// Returns the spot right after the history. Growing may move the buffer, so pointers into it must
// be taken after this call; realloc carries the history along, and on failure the old buffer and
// its history remain.
char* ReserveOutput(DecompressionStream* ds, size_t outputSize) {
  const size_t needed = kWindow + outputSize;
  if (needed > ds->capacity) {
    // For 200000 output bytes `needed` is 265536, so 131072 doubles to 262144 and then to 524288.
    size_t grown = ds->capacity * 2;
    while (grown < needed) grown *= 2;
    char* fresh = static_cast<char*>(std::realloc(ds->buffer, grown));
    if (fresh == nullptr) return nullptr;
    ds->buffer = fresh;
    ds->capacity = grown;
  }
  return ds->buffer + kWindow;
}

// Slides the window so it ends with the `produced` bytes just decoded.
void KeepHistory(DecompressionStream* ds, int produced) {
  // With 50000 bytes of history and 30000 produced, `keep` is 65536 and the bytes from buffer +
  // 30000 move to the start of the buffer. Source and target overlap there, which is why memmove
  // is used. The sum fits an int because CheckLength caps the output length.
  const int keep = std::min(kWindow, ds->historySize + produced);
  char* end = ds->buffer + kWindow + produced;
  std::memmove(ds->buffer + kWindow - keep, end - keep, static_cast<size_t>(keep));
  ds->historySize = keep;
}

// Decodes one block after the history; exactLength < 0 means "up to capacity".
int StreamDecode(lua_State* L, int capacity, int exactLength) {
  DecompressionStream* ds = CheckDecompressionStream(L);
  size_t length = 0;
  const char* input = luaL_checklstring(L, 2, &length);
  if (length > LZ4_MAX_INPUT_SIZE) return luaL_error(L, kCorrupt);
  // Memory follows the input size rather than the caller's number: a 10-byte block reserves at
  // most 2614 bytes, whatever capacity was asked for.
  capacity = static_cast<int>(std::min(static_cast<size_t>(capacity), MaxDecodedSize(length)));
  // After the clipping above, an exact length beyond `capacity` is one this block could not reach.
  if (exactLength > capacity) return luaL_error(L, kCorrupt);
  char* out = ReserveOutput(ds, static_cast<size_t>(capacity));
  if (out == nullptr) return luaL_error(L, "not enough memory");
  // The history ends exactly where the output starts, so matches can run from one into the other.
  const char* history = out - ds->historySize;
  const int size = static_cast<int>(length);
  const int produced =
      exactLength < 0
          ? LZ4_decompress_safe_usingDict(input, out, size, capacity, history, ds->historySize)
          : LZ4_decompress_safe_partial_usingDict(input, out, size, exactLength, exactLength, history,
                                                  ds->historySize);
  // Raising before KeepHistory means a rejected block leaves the history as it was. In exact mode
  // a block that ends early is an error too.
  if (produced < 0 || (exactLength >= 0 && produced != exactLength)) return luaL_error(L, kCorrupt);
  lua_pushlstring(L, out, static_cast<size_t>(produced));
  KeepHistory(ds, produced);
  return 1;
}

int StreamDecompressSafe(lua_State* L) { return StreamDecode(L, CheckLength(L, 3), -1); }

int StreamDecompressFast(lua_State* L) {
  const int exact = CheckLength(L, 3);
  return StreamDecode(L, exact, exact);
}

int StreamDecompressReset(lua_State* L) {
  DecompressionStream* ds = CheckDecompressionStream(L);
  size_t length = 0;
  const char* dict = luaL_optlstring(L, 2, nullptr, &length);
  ds->historySize = 0;
  if (dict != nullptr) {
    const size_t keep = std::min(length, static_cast<size_t>(std::min(ds->ringSize, kWindow)));
    // Right-aligned so that it ends where the next output begins, as StreamDecode expects.
    std::memcpy(ds->buffer + kWindow - keep, dict + (length - keep), keep);
    ds->historySize = static_cast<int>(keep);
  }
  lua_pushinteger(L, ds->historySize);
  return 1;
}

// A null `buffer` afterwards marks the stream as closed for CheckDecompressionStream.
int CollectDecompressionStream(lua_State* L) {
  auto* ds = static_cast<DecompressionStream*>(lua_touserdata(L, 1));
  std::free(ds->buffer);
  *ds = DecompressionStream{};
  return 0;
}

// ---- registration ----

int StreamToString(lua_State* L) {
  lua_getmetatable(L, 1);
  lua_getfield(L, -1, "__name");
  lua_pushfstring(L, "%s (%p)", lua_tostring(L, -1), lua_touserdata(L, 1));
  return 1;
}

// `workspaceIndex` must be an absolute stack index, because the metatable and the method table are
// pushed before it is used.
void NewStreamType(lua_State* L, const char* name, const luaL_Reg* methods, lua_CFunction collect,
                   int workspaceIndex) {
  luaL_newmetatable(L, name);
  lua_pushstring(L, name);
  lua_setfield(L, -2, "__name");
  lua_pushcfunction(L, collect);
  lua_setfield(L, -2, "__gc");
  lua_pushcfunction(L, StreamToString);
  lua_setfield(L, -2, "__tostring");
  lua_newtable(L);
  for (const luaL_Reg* m = methods; m->name != nullptr; ++m) {
    // Becomes upvalue 1, where Workspace looks it up; the reference also keeps the workspace alive
    // as long as the method exists.
    lua_pushvalue(L, workspaceIndex);
    lua_pushcclosure(L, m->func, 1);
    lua_setfield(L, -2, m->name);
  }
  // Methods sit in a table of their own, so indexing a stream does not expose metatable entries
  // such as __gc.
  lua_setfield(L, -2, "__index");
  lua_pop(L, 1);
}

}  // namespace

void RegisterLz4Streams(lua_State* L, int moduleIndex, int workspaceIndex) {
  static const luaL_Reg kCompressionMethods[] = {
      {"compress", StreamCompress}, {"reset", StreamCompressReset}, {nullptr, nullptr}};
  static const luaL_Reg kDecompressionMethods[] = {{"decompress_safe", StreamDecompressSafe},
                                                   {"decompress_fast", StreamDecompressFast},
                                                   {"reset", StreamDecompressReset},
                                                   {nullptr, nullptr}};
  // Both compression types share the same methods; CheckCompressionStream tells them apart by
  // metatable.
  NewStreamType(L, kCompressionStream, kCompressionMethods, CollectCompressionStream, workspaceIndex);
  NewStreamType(L, kCompressionStreamHc, kCompressionMethods, CollectCompressionStream, workspaceIndex);
  NewStreamType(L, kDecompressionStream, kDecompressionMethods, CollectDecompressionStream,
                workspaceIndex);
  const luaL_Reg constructors[] = {{"new_compression_stream", NewFastCompressionStream},
                                   {"new_compression_stream_hc", NewHcCompressionStream},
                                   {"new_decompression_stream", NewDecompressionStream}};
  for (const luaL_Reg& c : constructors) {
    // No upvalue is needed here, since the constructors do not use the workspace.
    lua_pushcfunction(L, c.func);
    lua_setfield(L, moduleIndex, c.name);
  }
}

}  // namespace corvane::luamod
