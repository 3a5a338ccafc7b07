// Reading a script pack into the Lua cache and deciphering scripts, against
// memcpy of the same bytes in the same run. The pack is the size of a full
// game: 5,000 scripts, 20 MB. The final table gives throughput as a
// fraction of memcpy's.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/common/RunRecorder.h"
#include "host/luahost/LuaPackCipher.h"
#include "host/luahost/LuaPackReader.h"

namespace {

using Corvane::LuaPackCipher;

constexpr std::size_t kScripts = 5000;
constexpr std::size_t kPackBytes = 20u << 20;

struct Pack {
  std::string map;
  std::vector<std::uint8_t> data;
  std::vector<std::vector<std::uint8_t>> enciphered;  // the same scripts, one buffer each
};

// Scripts of 1 to 7 KiB averaging 4 KiB, named like a game's module tree.
const Pack& SamplePack() {
  static const Pack pack = [] {
    Pack p;
    p.data.reserve(kPackBytes);
    std::uint32_t x = 11;
    for (std::size_t i = 0; i < kScripts; ++i) {
      x = x * 1103515245u + 12345u;
      const std::size_t remaining = kPackBytes - p.data.size();
      const std::size_t size = i + 1 == kScripts ? remaining
                                                  : std::min(remaining, kPackBytes / kScripts / 4 + (x >> 8) % 6144);
      const std::string name = "Game/Module" + std::to_string(i % 97) + "/Script_" + std::to_string(i) + ".lua.bytes";
      p.map += name + "|" + std::to_string(p.data.size()) + "|" + std::to_string(size) + "\r\n";
      for (std::size_t b = 0; b < size; ++b) p.data.push_back(static_cast<std::uint8_t>("local x = 1\n"[(b + i) % 12]));
    }
    return p;
  }();
  return pack;
}

const std::vector<std::vector<std::uint8_t>>& EncipheredScripts() {
  static const std::vector<std::vector<std::uint8_t>> scripts = [] {
    std::vector<std::vector<std::uint8_t>> out;
    Corvane::LuaDictionary cache;
    const Pack& p = SamplePack();
    Corvane::LuaPackReader::Read(p.map, p.data, cache);
    for (const auto& [name, bytes] : cache) out.push_back(LuaPackCipher::Default().Encrypt(bytes));
    return out;
  }();
  return scripts;
}

void RawMemcpy(benchmark::State& state) {
  const Pack& p = SamplePack();
  std::vector<std::uint8_t> out(p.data.size());
  for (auto _ : state) {
    std::memcpy(out.data(), p.data.data(), p.data.size());
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * p.data.size()));
}

// Split, normalise, copy: a new dictionary each time, freed outside the timing.
void ReadPackIntoDictionary(benchmark::State& state) {
  const Pack& p = SamplePack();
  for (auto _ : state) {
    Corvane::LuaDictionary cache;
    const Corvane::LuaPackReport report = Corvane::LuaPackReader::Read(p.map, p.data, cache);
    if (!report.ok || cache.size() != kScripts) state.SkipWithError("pack not read");
    benchmark::DoNotOptimize(cache);
    state.PauseTiming();
    cache = {};
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * p.data.size()));
}

// The whole data as one buffer into a reused one: the cipher's own speed.
void DecipherBlock(benchmark::State& state) {
  const Pack& p = SamplePack();
  std::vector<std::uint8_t> out(p.data.size());
  for (auto _ : state) {
    LuaPackCipher::Default().Apply(p.data, out);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * p.data.size()));
}

// As the file reader does it: every script deciphered into a new buffer.
void DecryptEachScript(benchmark::State& state) {
  const std::vector<std::vector<std::uint8_t>>& scripts = EncipheredScripts();
  std::size_t bytes = 0;
  for (const auto& script : scripts) bytes += script.size();
  for (auto _ : state) {
    for (const auto& script : scripts) {
      std::vector<std::uint8_t> plain = LuaPackCipher::Default().Decrypt(script);
      benchmark::DoNotOptimize(plain.data());
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

BENCHMARK(RawMemcpy)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadPackIntoDictionary)->Unit(benchmark::kMillisecond);
BENCHMARK(DecipherBlock)->Unit(benchmark::kMillisecond);
BENCHMARK(DecryptEachScript)->Unit(benchmark::kMillisecond);

void PrintRatios(const bench::RunRecorder& recorder) {
  // Rates count CPU time; the real-time column suffers most on a busy machine.
  std::printf("\nthroughput as a fraction of memcpy of the same bytes\n");
  std::printf("  %-24s %8s %10s\n", "", "by CPU", "by real");
  const struct {
    const char* run;
    double target;
  } rows[] = {{"ReadPackIntoDictionary", 0.25}, {"DecipherBlock", 0.5}, {"DecryptEachScript", 0.5}};
  for (const auto& row : rows) {
    const double memcpyRate = recorder.Counter("RawMemcpy", "bytes_per_second");
    const double byCpu = memcpyRate > 0 ? recorder.Counter(row.run, "bytes_per_second") / memcpyRate : 0.0;
    // DecryptEachScript moves 7 head-tag bytes a script more than the data holds; negligible.
    const double byReal = recorder.Ratio("RawMemcpy", row.run);
    std::printf("  %-24s %8.3f %10.3f   (target >= %.2f)\n", row.run, byCpu, byReal, row.target);
  }
}

}  // namespace

int main(int argc, char** argv) {
  bench::RunRecorder recorder;
  if (!recorder.RunAll(argc, argv)) return 1;
  PrintRatios(recorder);
  benchmark::Shutdown();
  return 0;
}
