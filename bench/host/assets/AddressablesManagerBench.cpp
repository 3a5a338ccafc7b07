// The asset manager's per-frame step with 1,000 loads in flight and 10,000
// cached addresses, nothing finishing, against a raw loop that only asks
// each of the same 1,000 loaders whether it is done. Target: the step under
// 0.5 ms and no allocation in a frame where nothing changes.
//
// The in-flight loaders hold no running handle (the content system is not
// stepped in a bench), so each one answers "not done" from its handle
// status the way a pending load does.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "bench/common/RunRecorder.h"
#include "engine/content/TextAsset.h"
#include "engine/core/Debug.h"
#include "engine/core/Runtime.h"
#include "host/assets/AddressablesManager.h"

namespace {

std::atomic<long> gAllocations{0};

}  // namespace

// Counts every allocation of the process; the pairing of this new with the
// deletes below is what the compiler cannot see.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

using VeViruzirudo::AddressablesAsyncLoader;
using VeViruzirudo::AddressablesManager;

constexpr int kInFlight = 1000;
constexpr int kCached = 10000;

AddressablesManager& Manager() {
  static AddressablesManager* manager = [] {
    engine::Debug::SetConsoleOutput(false);
    AddressablesManager* m = AddressablesManager::Instance();
    auto text = engine::MakeRef<engine::TextAsset>("t", std::vector<std::uint8_t>{1});
    for (int i = 0; i < kCached; ++i) {
      engine::Ref<AddressablesAsyncLoader> loader =
          m->LoadAssetAsync("cached/" + std::to_string(i), engine::kNoType, false);
      loader->SetAsset(text);
    }
    m->Update();  // caches them all
    for (int i = 0; i < kInFlight; ++i) {
      engine::Ref<AddressablesAsyncLoader> loader =
          m->LoadAssetAsync("pending/" + std::to_string(i), engine::kNoType, false);
      loader->SetOver(false);
    }
    engine::Debug::SetConsoleOutput(true);
    return m;
  }();
  return *manager;
}

void BM_ManagerFrameStep(benchmark::State& state) {
  AddressablesManager& manager = Manager();
  if (manager.CachedCount() != kCached || manager.InFlight().size() != kInFlight) {
    state.SkipWithError("setup did not reach 1,000 in flight and 10,000 cached");
    return;
  }
  manager.isWaitFrameRequestAtlas = 0;
  const long before = gAllocations.load();
  for (auto _ : state) manager.Update();
  state.counters["allocs_per_frame"] =
      static_cast<double>(gAllocations.load() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ManagerFrameStep)->Unit(benchmark::kMicrosecond);

// Raw baseline: the same loaders asked whether they are done, nothing else.
void BM_RawDoneLoop(benchmark::State& state) {
  const auto& loaders = Manager().InFlight();
  for (auto _ : state) {
    int pending = 0;
    for (const auto& loader : loaders) pending += loader->handle.IsDone() || loader->IsDone() ? 0 : 1;
    benchmark::DoNotOptimize(pending);
  }
}
BENCHMARK(BM_RawDoneLoop)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  bench::RunRecorder recorder;
  if (!recorder.RunAll(argc, argv)) return 1;
  const double step = recorder.Nanoseconds("BM_ManagerFrameStep");
  const double raw = recorder.Nanoseconds("BM_RawDoneLoop");
  if (step > 0 && raw > 0) {
    std::printf("\nframe step %.1f us (target < 500 us), %.2fx the raw done loop\n", step / 1000.0, step / raw);
  }
  engine::Runtime::Shutdown();
  return 0;
}
