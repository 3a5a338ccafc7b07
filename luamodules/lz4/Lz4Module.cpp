// Frame and block functions of the "lz4" module and its opening function.
// Every call works in the per-state Lz4Workspace; errors are raised only after
// the work is done, with nothing but plain data alive.

#include "luamodules/lz4/Lz4.h"

#include <lz4.h>
#include <lz4hc.h>

#include <algorithm>
#include <cstring>

#include "luamodules/lz4/Lz4Streams.h"
#include "luamodules/lz4/Lz4Workspace.h"

namespace corvane::luamod {
namespace {

constexpr const char* kBlockCorrupt = "corrupt input or need more output space";
constexpr const char* kBlockWrongLength = "corrupt input or incorrect output length";
constexpr const char* kTruncatedFrame = "truncated frame";
// Serves both as the smallest first guess for frames without a recorded size and as the free room
// below which DecodeFrames grows its buffer.
constexpr size_t kMinFrameOutput = 64 * 1024;
constexpr int kSmallestBlockId = LZ4F_max64KB;
constexpr int kLargestBlockId = LZ4F_max4MB;

Lz4Workspace* Workspace(lua_State* L) {
  // Upvalue 1 is set by luaopen_lz4, so these functions work only as closures made there.
  return static_cast<Lz4Workspace*>(lua_touserdata(L, lua_upvalueindex(1)));
}

int RaiseOutOfMemory(lua_State* L) { return luaL_error(L, "not enough memory"); }

// Largest output an LZ4 block of `inputSize` bytes can decode to (255 output
// bytes per input byte at most). Keeps capacities asked for by scripts, or
// promised by untrusted headers, from turning into huge allocations.
size_t MaxDecodedSize(size_t inputSize) { return inputSize * 255 + 64; }

// ---- frame options ----

bool ReadBooleanOption(lua_State* L, int options, const char* key, bool fallback) {
  lua_getfield(L, options, key);
  bool value = fallback;
  if (!lua_isnil(L, -1)) {
    // Strict on purpose of type: 0 or \"true\" raises an error instead of counting as true. Only a
    // missing field takes the fallback.
    if (!lua_isboolean(L, -1)) luaL_error(L, "field '%s' must be a boolean", key);
    value = lua_toboolean(L, -1) != 0;
  }
  lua_pop(L, 1);
  return value;
}

lua_Number ReadNumberOption(lua_State* L, int options, const char* key, lua_Number fallback) {
  lua_getfield(L, options, key);
  lua_Number value = fallback;
  if (!lua_isnil(L, -1)) {
    // lua_isnumber also accepts numeric strings, so \"9\" works like 9.
    if (!lua_isnumber(L, -1)) luaL_error(L, "field '%s' must be a number", key);
    value = lua_tonumber(L, -1);
  }
  lua_pop(L, 1);
  return value;
}

// Anything but a table means library defaults; unknown keys are ignored.
LZ4F_preferences_t ReadFrameOptions(lua_State* L, int options) {
  LZ4F_preferences_t prefs;
  std::memset(&prefs, 0, sizeof(prefs));
  if (!lua_istable(L, options)) return prefs;
  const lua_Number level = ReadNumberOption(L, options, "compression_level", 0);
  // Clamped while still a lua_Number, so a level such as 1e12 becomes LZ4HC_CLEVEL_MAX before the
  // cast to int, which could not hold it.
  prefs.compressionLevel = static_cast<int>(std::clamp<lua_Number>(level, -65537, LZ4HC_CLEVEL_MAX));
  prefs.autoFlush = ReadBooleanOption(L, options, "auto_flush", false) ? 1 : 0;
  const lua_Number blockSize = ReadNumberOption(L, options, "block_size", 0);
  // 0 leaves the choice to liblz4. The negated range test also refuses NaN, for which every
  // ordered comparison is false; a fraction such as 4.5 passes and is cut to 4.
  if (blockSize != 0 && !(blockSize >= kSmallestBlockId && blockSize <= kLargestBlockId)) {
    luaL_error(L, "compression failed: ERROR_maxBlockSize_invalid");
  }
  prefs.frameInfo.blockSizeID = static_cast<LZ4F_blockSizeID_t>(static_cast<int>(blockSize));
  prefs.frameInfo.blockMode =
      ReadBooleanOption(L, options, "block_independent", false) ? LZ4F_blockIndependent : LZ4F_blockLinked;
  prefs.frameInfo.contentChecksumFlag =
      ReadBooleanOption(L, options, "content_checksum", false) ? LZ4F_contentChecksumEnabled
                                                                : LZ4F_noContentChecksum;
  prefs.frameInfo.blockChecksumFlag =
      ReadBooleanOption(L, options, "block_checksum", false) ? LZ4F_blockChecksumEnabled : LZ4F_noBlockChecksum;
  // Any non-zero value asks liblz4 to record the real input size.
  prefs.frameInfo.contentSize = ReadBooleanOption(L, options, "content_size", false) ? 1 : 0;
  return prefs;
}

// ---- frames ----

int Compress(lua_State* L) {
  size_t length = 0;
  const char* input = luaL_checklstring(L, 1, &length);
  const LZ4F_preferences_t prefs = ReadFrameOptions(L, 2);
  Lz4Workspace* ws = Workspace(L);
  // The bound depends on the options as well as the length, so the same prefs must go to this call
  // and to the compression itself.
  const size_t bound = LZ4F_compressFrameBound(length, &prefs);
  char* out = ReserveLz4Buffer(ws, bound, 0);
  LZ4F_cctx* cctx = Lz4FrameCompressor(ws);
  if (out == nullptr || cctx == nullptr) return RaiseOutOfMemory(L);
  // The null dictionary makes this an ordinary frame; this entry point is used because it takes an
  // existing context, which the workspace provides.
  const size_t written = LZ4F_compressFrame_usingCDict(cctx, out, bound, input, length, nullptr, &prefs);
  if (LZ4F_isError(written)) return luaL_error(L, "compression failed: %s", LZ4F_getErrorName(written));
  // lua_pushlstring copies the result, so it must run before TrimLz4Buffer is given the workspace
  // that holds it.
  lua_pushlstring(L, out, written);
  TrimLz4Buffer(ws);
  return 1;
}

// A first output size: the content size when the first frame records it,
// else a few times the input.
size_t InitialFrameOutput(const unsigned char* in, size_t length) {
  size_t guess = std::max(length * 4, kMinFrameOutput);
  // Checks the magic number, then the content-size bit of the flag byte. Fourteen bytes cover the
  // magic, two descriptor bytes and the 8-byte size that starts at offset 6.
  const bool hasContentSize = length >= 14 && in[0] == 0x04 && in[1] == 0x22 && in[2] == 0x4D &&
                              in[3] == 0x18 && (in[4] & 0x08) != 0;
  if (hasContentSize) {
    unsigned long long size = 0;
    for (int i = 7; i >= 0; --i) size = (size << 8) | in[6 + i];
    // The recorded size is only a claim, so it is capped by what the input could decode to: a
    // 14-byte input gets at most 14 * 255 + 64 + 1 = 3635 bytes. The added 1 keeps the guess above
    // zero, from which doubling could never grow.
    guess = static_cast<size_t>(std::min<unsigned long long>(size, MaxDecodedSize(length))) + 1;
  }
  return guess;
}

// Decodes every frame in `in` into ws->buffer. Returns nullptr and the output
// size, or an error text (a liblz4 error name or kTruncatedFrame).
const char* DecodeFrames(Lz4Workspace* ws, const char* in, size_t length, size_t* outSize) {
  LZ4F_dctx* dctx = Lz4FrameDecompressor(ws);
  if (dctx == nullptr || ReserveLz4Buffer(ws, InitialFrameOutput(reinterpret_cast<const unsigned char*>(in), length), 0) == nullptr) {
    return "not enough memory";
  }
  // The context is shared between calls, and an earlier one may have stopped in the middle of a
  // frame; without the reset its leftover state would affect this input.
  LZ4F_resetDecompressionContext(dctx);
  size_t used = 0;
  size_t consumed = 0;
  size_t expecting = 1;  // liblz4's hint; 0 once a frame ended exactly
  while (consumed < length) {
    // Makes room before each step and passes `used`, the count of bytes already decoded. The
    // buffer may move when it grows, so the code below reads ws->buffer afresh each time.
    if (ws->capacity - used < kMinFrameOutput && ReserveLz4Buffer(ws, ws->capacity * 2, used) == nullptr) {
      return "not enough memory";
    }
    // Both sizes go in as the room and input available and come back as the bytes written and
    // read. liblz4 may take only part of the input, hence the loop.
    size_t produced = ws->capacity - used;
    size_t taken = length - consumed;
    expecting = LZ4F_decompress(dctx, ws->buffer + used, &produced, in + consumed, &taken, nullptr);
    if (LZ4F_isError(expecting)) return LZ4F_getErrorName(expecting);
    // Without this check, a step that neither reads nor writes would repeat forever.
    if (taken == 0 && produced == 0) return "decoder made no progress";
    consumed += taken;
    used += produced;
  }
  // liblz4 keeps partial frames buffered; without the end mark it is an error.
  if (length == 0 || expecting != 0) return kTruncatedFrame;
  *outSize = used;
  return nullptr;
}

int Decompress(lua_State* L) {
  size_t length = 0;
  const char* input = luaL_checklstring(L, 1, &length);
  Lz4Workspace* ws = Workspace(L);
  size_t produced = 0;
  const char* error = DecodeFrames(ws, input, length, &produced);
  // DecodeFrames returns its error text instead of raising it, so the Lua error starts here with
  // only plain values on the C++ stack.
  if (error != nullptr) return luaL_error(L, "decompression failed: %s", error);
  lua_pushlstring(L, ws->buffer, produced);
  TrimLz4Buffer(ws);
  return 1;
}

// ---- blocks ----

const char* CheckBlockInput(lua_State* L, size_t* length) {
  const char* input = luaL_checklstring(L, 1, length);
  // liblz4's block functions take int sizes; this limit lets callers cast the length without loss.
  if (*length > LZ4_MAX_INPUT_SIZE) luaL_error(L, "input longer than %d", LZ4_MAX_INPUT_SIZE);
  return input;
}

int CheckLength(lua_State* L, int index) {
  const lua_Number length = luaL_checknumber(L, index);
  // Tested before the cast, since converting an out-of-range number to int is undefined. The
  // negated form refuses NaN too, and a fraction is cut: 10.7 becomes 10.
  if (!(length >= 0 && length <= LZ4_MAX_INPUT_SIZE)) luaL_argerror(L, index, "length out of range");
  return static_cast<int>(length);
}

int PushBlock(lua_State* L, Lz4Workspace* ws, const char* out, int written) {
  // The compressors return 0 on failure. Empty input does not look like one, because its block
  // still holds a token byte.
  if (written <= 0) return luaL_error(L, "compression failed");
  lua_pushlstring(L, out, static_cast<size_t>(written));
  TrimLz4Buffer(ws);
  return 1;
}

int BlockCompress(lua_State* L) {
  size_t length = 0;
  const char* input = CheckBlockInput(L, &length);
  // The default 0 makes liblz4 use its own default acceleration; larger values trade compression
  // for speed.
  const int acceleration = static_cast<int>(luaL_optinteger(L, 2, 0));
  Lz4Workspace* ws = Workspace(L);
  // Covers the worst case, in which incompressible input grows slightly, so the compressor does
  // not run out of room.
  const int bound = LZ4_compressBound(static_cast<int>(length));
  char* out = ReserveLz4Buffer(ws, static_cast<size_t>(bound), 0);
  void* state = Lz4BlockState(ws);
  if (out == nullptr || state == nullptr) return RaiseOutOfMemory(L);
  return PushBlock(L, ws, out,
                   LZ4_compress_fast_extState(state, input, out, static_cast<int>(length), bound, acceleration));
}

int BlockCompressHc(lua_State* L) {
  size_t length = 0;
  const char* input = CheckBlockInput(L, &length);
  // The default 0 selects liblz4's default HC level. Here a higher number means stronger, slower
  // compression, the reverse of the acceleration in block_compress.
  const int level = static_cast<int>(luaL_optinteger(L, 2, 0));
  Lz4Workspace* ws = Workspace(L);
  const int bound = LZ4_compressBound(static_cast<int>(length));
  char* out = ReserveLz4Buffer(ws, static_cast<size_t>(bound), 0);
  void* state = Lz4BlockStateHc(ws);
  if (out == nullptr || state == nullptr) return RaiseOutOfMemory(L);
  return PushBlock(L, ws, out,
                   LZ4_compress_HC_extStateHC(state, input, out, static_cast<int>(length), bound, level));
}

enum class BlockDecode { kWhole, kExact, kPartial };

// Shared by the three block decoders. kWhole decodes the whole block into at
// most `capacity` bytes; kExact also demands exactly `capacity` bytes;
// kPartial stops after `target` bytes.
int DecodeBlock(lua_State* L, BlockDecode mode, int target, int capacity) {
  size_t length = 0;
  const char* input = luaL_checklstring(L, 1, &length);
  const char* failure = mode == BlockDecode::kExact ? kBlockWrongLength : kBlockCorrupt;
  if (length > LZ4_MAX_INPUT_SIZE) return luaL_error(L, failure);
  const size_t bound = MaxDecodedSize(length);
  // A block that cannot expand to the demanded length is refused before any allocation: 10 input
  // bytes decode to at most 10 * 255 + 64 = 2614.
  if (mode == BlockDecode::kExact && static_cast<size_t>(capacity) > bound) return luaL_error(L, failure);
  // For the other modes a generous capacity is merely lowered to the bound. The result fits an
  // int, because it never exceeds the capacity that came in as one.
  capacity = static_cast<int>(std::min(static_cast<size_t>(capacity), bound));
  target = std::min(target, capacity);
  Lz4Workspace* ws = Workspace(L);
  // The extra byte keeps the request above zero when the capacity is 0.
  char* out = ReserveLz4Buffer(ws, static_cast<size_t>(capacity) + 1, 0);
  if (out == nullptr) return RaiseOutOfMemory(L);
  const int size = static_cast<int>(length);
  const int produced = mode == BlockDecode::kPartial
                           ? LZ4_decompress_safe_partial(input, out, size, target, capacity)
                           : LZ4_decompress_safe(input, out, size, capacity);
  // A negative result means a malformed block or one that does not fit the capacity. In kExact
  // mode a block that ends early fails as well.
  if (produced < 0 || (mode == BlockDecode::kExact && produced != capacity)) return luaL_error(L, failure);
  lua_pushlstring(L, out, static_cast<size_t>(produced));
  TrimLz4Buffer(ws);
  return 1;
}

int BlockDecompressSafe(lua_State* L) {
  const int capacity = CheckLength(L, 2);
  return DecodeBlock(L, BlockDecode::kWhole, capacity, capacity);
}

// Decodes safely too: never reads past the block, whatever it contains.
int BlockDecompressFast(lua_State* L) {
  const int exact = CheckLength(L, 2);
  return DecodeBlock(L, BlockDecode::kExact, exact, exact);
}

// Takes the wanted length second and the buffer capacity third. A target above the capacity is
// lowered to it in DecodeBlock, so 100 and 50 yield at most 50 bytes.
int BlockDecompressSafePartial(lua_State* L) {
  const int target = CheckLength(L, 2);
  const int capacity = CheckLength(L, 3);
  return DecodeBlock(L, BlockDecode::kPartial, target, capacity);
}

// Expects the table on top of the stack; after the push it sits at -2.
void SetInteger(lua_State* L, const char* name, lua_Integer value) {
  lua_pushinteger(L, value);
  lua_setfield(L, -2, name);
}

}  // namespace
}  // namespace corvane::luamod

extern "C" int luaopen_lz4(lua_State* L) {
  using namespace corvane::luamod;
  static const luaL_Reg kFunctions[] = {
      {"compress", Compress},
      {"decompress", Decompress},
      {"block_compress", BlockCompress},
      {"block_compress_hc", BlockCompressHc},
      {"block_decompress_safe", BlockDecompressSafe},
      {"block_decompress_fast", BlockDecompressFast},
      {"block_decompress_safe_partial", BlockDecompressSafePartial},
      {nullptr, nullptr},
  };
  lua_newtable(L);
  // Absolute indexes stay right while closures are pushed and popped above them.
  const int module = lua_gettop(L);
  PushLz4Workspace(L);
  const int workspace = lua_gettop(L);
  for (const luaL_Reg* f = kFunctions; f->name != nullptr; ++f) {
    // Each closure gets its own reference to the one workspace, so the functions share its buffer
    // and contexts and keep it alive for as long as they exist.
    lua_pushvalue(L, workspace);
    lua_pushcclosure(L, f->func, 1);
    lua_setfield(L, module, f->name);
  }
  // Must run before the pop, while the workspace is still at its index. Afterwards the module
  // table is on top again, as the -2 indexes below require.
  RegisterLz4Streams(L, module, workspace);
  lua_pop(L, 1);
  lua_pushstring(L, LZ4_versionString());
  lua_setfield(L, -2, "version");
  // These constants are the block ids 4 to 7 that the block_size option accepts, not sizes in
  // bytes.
  SetInteger(L, "block_64KB", LZ4F_max64KB);
  SetInteger(L, "block_256KB", LZ4F_max256KB);
  SetInteger(L, "block_1MB", LZ4F_max1MB);
  SetInteger(L, "block_4MB", LZ4F_max4MB);
  return 1;
}
