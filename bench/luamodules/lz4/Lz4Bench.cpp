// Frame compression and decompression through the lz4 module (LuaJIT) against
// liblz4 called directly on the same data, in the same run. The final table
// gives module throughput as a fraction of the raw library's.

#include <benchmark/benchmark.h>

#include "bench/common/RunRecorder.h"
#include <lz4frame.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "luamodules/lz4/Lz4.h"

namespace {

// Game-like data: repeated words and records with some noise.
std::string SampleData(size_t size) {
  static const char* const kWords[] = {"tile", "crate", "isometric", "coin ", "\x01\x02", "player_", "zz"};
  std::string out;
  uint32_t x = 7;
  while (out.size() < size) {
    x = x * 1103515245u + 12345u;
    if (x % 5 == 0) {
      out.push_back(static_cast<char>(x >> 16));
    } else {
      // The modulus must equal the number of entries in kWords. From the seed 7, the first x is
      // 3429651764; it is not divisible by 5, and (x >> 8) % 7 is 1, so the data starts with
      // "crate".
      out += kWords[(x >> 8) % 7];
    }
  }
  // The last word may overshoot by up to 8 bytes, when "isometric" is added one byte short of the
  // target, so the end is cut to the exact size.
  out.resize(size);
  return out;
}

// Builds the data once per non-zero size. Map entries do not move when others are added, so the
// returned references stay valid as further sizes are requested.
const std::string& Data(size_t size) {
  static std::map<size_t, std::string> cache;
  auto& data = cache[size];
  if (data.empty()) data = SampleData(size);
  return data;
}

std::string RawCompress(const std::string& data) {
  // The bound is the worst case for one whole frame with default preferences. The string is then
  // shrunk to the length really written.
  std::string out(LZ4F_compressFrameBound(data.size(), nullptr), '\0');
  out.resize(LZ4F_compressFrame(out.data(), out.size(), data.data(), data.size(), nullptr));
  return out;
}

void RawFrameCompress(benchmark::State& state) {
  const std::string& data = Data(static_cast<size_t>(state.range(0)));
  // Allocated once at the worst-case size, so the loop does not pay for an output buffer.
  std::vector<char> out(LZ4F_compressFrameBound(data.size(), nullptr));
  for (auto _ : state) {
    const size_t n = LZ4F_compressFrame(out.data(), out.size(), data.data(), data.size(), nullptr);
    benchmark::DoNotOptimize(n);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}

void RawFrameDecompress(benchmark::State& state) {
  const std::string& data = Data(static_cast<size_t>(state.range(0)));
  const std::string frame = RawCompress(data);
  std::vector<char> out(data.size());
  LZ4F_dctx* dctx = nullptr;
  LZ4F_createDecompressionContext(&dctx, LZ4F_VERSION);
  for (auto _ : state) {
    // Both sizes are in-out: capacity and available input go in, bytes written and bytes consumed
    // come out. They must be set again before every call.
    size_t outSize = out.size();
    size_t inSize = frame.size();
    LZ4F_resetDecompressionContext(dctx);
    const size_t hint = LZ4F_decompress(dctx, out.data(), &outSize, frame.data(), &inSize, nullptr);
    // A zero hint means the frame is completely decoded. Error codes and requests for more input
    // are both non-zero, so one test catches either.
    if (hint != 0 || outSize != data.size()) state.SkipWithError("raw decode failed");
    benchmark::DoNotOptimize(out.data());
  }
  LZ4F_freeDecompressionContext(dctx);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}

// Calls lz4.<function>(input) from C, as a script's call would.
void ModuleCall(benchmark::State& state, const char* function, bool compressFirst) {
  const std::string& data = Data(static_cast<size_t>(state.range(0)));
  // For decompression the frame comes from liblz4 itself, so the module and the raw benchmark
  // decode identical input. It is made before the timing starts.
  const std::string input = compressFirst ? RawCompress(data) : data;
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  lua_pushcfunction(L, luaopen_lz4);
  lua_call(L, 0, 1);
  lua_getfield(L, -1, function);
  lua_pushlstring(L, input.data(), input.size());
  // The module table is at 1, the function at 2 and the input at 3, so fn is 2 and arg is 3. Both
  // stay there while the loop calls copies of them.
  const int fn = lua_gettop(L) - 1;
  const int arg = lua_gettop(L);
  for (auto _ : state) {
    lua_pushvalue(L, fn);
    lua_pushvalue(L, arg);
    if (lua_pcall(L, 1, 1, 0) != 0) {
      state.SkipWithError(lua_tostring(L, -1));
      break;
    }
    lua_pop(L, 1);
  }
  lua_close(L);
  // Counts the uncompressed size even when the input is a smaller frame, so the rate compares
  // directly with the raw benchmarks.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}

// The floor under any binding: turning `size` bytes into a new Lua string.
void LuaStringCreation(benchmark::State& state) {
  const std::string& data = Data(static_cast<size_t>(state.range(0)));
  lua_State* L = luaL_newstate();
  for (auto _ : state) {
    lua_pushlstring(L, data.data(), data.size());
    lua_pop(L, 1);
  }
  lua_close(L);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}

void ModuleFrameCompress(benchmark::State& state) { ModuleCall(state, "compress", false); }
void ModuleFrameDecompress(benchmark::State& state) { ModuleCall(state, "decompress", true); }

// PrintRatios finds the runs by these sizes written out in bytes (65536, 1048576, 8388608), so
// change both places together.
BENCHMARK(RawFrameCompress)->Arg(64 << 10)->Arg(1 << 20)->Arg(8 << 20);
BENCHMARK(ModuleFrameCompress)->Arg(64 << 10)->Arg(1 << 20)->Arg(8 << 20);
BENCHMARK(RawFrameDecompress)->Arg(64 << 10)->Arg(1 << 20)->Arg(8 << 20);
BENCHMARK(ModuleFrameDecompress)->Arg(64 << 10)->Arg(1 << 20)->Arg(8 << 20);
BENCHMARK(LuaStringCreation)->Arg(64 << 10)->Arg(1 << 20)->Arg(8 << 20);

void PrintRatios(const bench::RunRecorder& recorder) {
  // Column 1: module against liblz4 writing into a reused buffer.
  // Column 2: the same, with the raw side also paying for the new Lua
  // string of the decoded size that any binding must return.
  std::printf("\nmodule throughput as a fraction of raw liblz4 (target >= 0.95)\n");
  std::printf("  %-10s %8s   vs raw   vs raw + result string\n", "frame", "bytes");
  for (const char* op : {"Compress", "Decompress"}) {
    for (const char* size : {"65536", "1048576", "8388608"}) {
      const double raw = recorder.Nanoseconds(std::string("RawFrame") + op + "/" + size);
      const double lua = recorder.Nanoseconds(std::string("ModuleFrame") + op + "/" + size);
      const double string = recorder.Nanoseconds(std::string("LuaStringCreation/") + size);
      // Drops the row unless all three times are positive, which also rules out a division by
      // zero.
      if (raw <= 0 || lua <= 0 || string <= 0) continue;
      // Only a decompressed result has the size that LuaStringCreation measured, so for Compress
      // the two columns are equal.
      const double withString = raw + (std::string(op) == "Decompress" ? string : 0.0);
      // Both sides handle the same bytes, so raw time over module time is the throughput fraction.
      // With raw 900 ns, string 50 ns and module 1000 ns, a Decompress row shows 0.900 and 0.950.
      std::printf("  %-10s %8s   %6.3f   %6.3f\n", op, size, raw / lua, withString / lua);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  bench::RunRecorder recorder;
  // The recorder acts as the reporter and collects the times, so the table can be printed only
  // after this returns.
  benchmark::RunSpecifiedBenchmarks(&recorder);
  PrintRatios(recorder);
  benchmark::Shutdown();
  return 0;
}
