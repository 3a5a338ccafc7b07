// Frame-loop costs against plain-C++ baselines measured in the same run:
//  - Update dispatch over 10,000 behaviours vs. virtual calls over 10,000 heap objects;
//  - world-position refresh of a 10,001-node hierarchy after its root moved vs. a flat
//    array of parent-child matrix products;
//  - bytes taken by an empty GameObject with its Transform.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/ObjectPool.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "tests/engine/core/AllocationCounter.h"

namespace {

using namespace engine;

constexpr int kBehaviours = 10000;
constexpr int kChains = 100;
constexpr int kChainLength = 100;

// Nanoseconds per iteration by benchmark name, for the ratio table.
std::map<std::string, double>& Results() {
  static std::map<std::string, double> results;
  return results;
}

template <class Body>
void Timed(benchmark::State& state, const char* name, Body body) {
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) body();
  const std::chrono::duration<double, std::nano> elapsed = std::chrono::steady_clock::now() - start;
  Results()[name] = elapsed.count() / static_cast<double>(state.iterations());
}

inline float Step(float value) { return value * 0.999f + 0.5f; }

class Ticker : public Behaviour {
  ENGINE_OBJECT(Ticker, Behaviour)

 public:
  std::uint32_t UsedHooks() const override { return DetectFrameHooks<Ticker>(); }
  void Update() override { value = Step(value); }
  float value = 1.0f;
};

struct PlainBase {
  virtual ~PlainBase() = default;
  virtual void Update() = 0;
};
struct PlainTicker : PlainBase {
  void Update() override { value = Step(value); }
  float value = 1.0f;
};

void BM_UpdateDispatch(benchmark::State& state) {
  Runtime::Shutdown();
  Time::setFixedDeltaTime(1000.0f);  // no fixed steps: the frame is Update dispatch
  std::vector<Ticker*> tickers;
  for (int i = 0; i < kBehaviours; ++i) tickers.push_back(GameObject::Create("t")->AddComponent<Ticker>());
  Runtime::Tick(0.016f);  // Start
  Timed(state, "update_engine", [] { Runtime::Tick(0.016f); });
  benchmark::DoNotOptimize(tickers.front()->value);
  Runtime::Shutdown();
}

// Where the engine's time goes: a frame with no behaviours, and plain virtual
// calls over the engine's own behaviour objects (same memory, no frame loop).
void BM_EmptyFrame(benchmark::State& state) {
  Runtime::Shutdown();
  Time::setFixedDeltaTime(1000.0f);
  Runtime::Tick(0.016f);
  Timed(state, "empty_frame", [] { Runtime::Tick(0.016f); });
  Runtime::Shutdown();
}

void BM_UpdateSameObjects(benchmark::State& state) {
  Runtime::Shutdown();
  std::vector<Behaviour*> tickers;
  for (int i = 0; i < kBehaviours; ++i) tickers.push_back(GameObject::Create("t")->AddComponent<Ticker>());
  Timed(state, "update_same_objects", [&tickers] {
    for (Behaviour* b : tickers) b->Update();
    benchmark::ClobberMemory();
  });
  Runtime::Shutdown();
}

void BM_UpdateDispatchBaseline(benchmark::State& state) {
  std::vector<std::unique_ptr<PlainBase>> objects;
  for (int i = 0; i < kBehaviours; ++i) objects.push_back(std::make_unique<PlainTicker>());
  Timed(state, "update_baseline", [&objects] {
    for (auto& object : objects) object->Update();
    benchmark::ClobberMemory();
  });
}

struct Hierarchy {
  Transform* root = nullptr;
  std::vector<Transform*> nodes;  // parents before children
};

Hierarchy BuildHierarchy() {
  Hierarchy h;
  h.root = GameObject::Create("root")->transform();
  h.nodes.push_back(h.root);
  for (int c = 0; c < kChains; ++c) {
    Transform* parent = h.root;
    for (int i = 0; i < kChainLength; ++i) {
      Ref<GameObject> node = GameObject::CreateDetached("n");
      node->transform()->SetParent(parent, false);
      node->transform()->SetLocalPositionAndRotation(Vector3(0.1f, 0.2f, 0.3f), Quaternion::Euler(0, 3, 1));
      parent = node->transform();
      h.nodes.push_back(parent);
    }
  }
  return h;
}

void BM_WorldRefresh(benchmark::State& state) {
  Runtime::Shutdown();
  Hierarchy h = BuildHierarchy();
  float x = 0;
  Timed(state, "world_engine", [&] {
    x += 0.001f;
    h.root->setLocalPosition(Vector3(x, 0, 0));
    float sum = 0;
    for (Transform* t : h.nodes) sum += t->position().x;
    benchmark::DoNotOptimize(sum);
  });
  Runtime::Shutdown();
}

void BM_WorldRefreshBaseline(benchmark::State& state) {
  const int count = 1 + kChains * kChainLength;
  std::vector<Matrix4x4> local(count), world(count);
  std::vector<int> parent(count, -1);
  for (int c = 0; c < kChains; ++c) {
    for (int i = 0; i < kChainLength; ++i) {
      const int index = 1 + c * kChainLength + i;
      parent[index] = i == 0 ? 0 : index - 1;
      local[index] = Matrix4x4::TRS(Vector3(0.1f, 0.2f, 0.3f), Quaternion::Euler(0, 3, 1), Vector3(1, 1, 1));
    }
  }
  float x = 0;
  Timed(state, "world_baseline", [&] {
    x += 0.001f;
    local[0] = Matrix4x4::TRS(Vector3(x, 0, 0), Quaternion::identity(), Vector3(1, 1, 1));
    world[0] = local[0];
    float sum = world[0].GetPosition().x;
    for (int i = 1; i < count; ++i) {
      world[i] = world[parent[i]] * local[i];
      sum += world[i].GetPosition().x;
    }
    benchmark::DoNotOptimize(sum);
  });
}

// Pool bytes (objects, rounded to their size class) plus what the objects
// allocate from the heap themselves. A first object warms the pool so no new
// chunk is counted.
long EmptyObjectBytes() {
  Ref<GameObject> warm = GameObject::CreateDetached();
  const std::size_t poolBefore = ObjectPool::bytesInUse();
  long bytes = 0;
  Ref<GameObject> object;
  {
    test::AllocationCounter count;
    object = GameObject::CreateDetached();
    bytes = count.bytes();
  }
  return bytes + static_cast<long>(ObjectPool::bytesInUse() - poolBefore);
}

BENCHMARK(BM_UpdateDispatch)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UpdateDispatchBaseline)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UpdateSameObjects)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WorldRefresh)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WorldRefreshBaseline)->Unit(benchmark::kMicrosecond);

// target <= 0 prints no target (an informative row).
void PrintRatio(const char* label, const char* engine, const char* baseline, double target) {
  auto& r = Results();
  if (r.count(engine) == 0 || r.count(baseline) == 0) return;
  const double ratio = r[engine] / r[baseline];
  std::printf("%-46s %10.1f us %10.1f us %7.2fx", label, r[engine] / 1000.0, r[baseline] / 1000.0, ratio);
  if (target > 0) std::printf(" (target <= %.1fx)", target);
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::printf("\n%-46s %13s %13s %8s\n", "case", "engine", "baseline", "ratio");
  // The dispatch target compares the frame with a plain loop of virtual
  // Update calls over the same 10,000 behaviours; the second row shows what
  // the engine's object header costs against minimal 16-byte objects.
  PrintRatio("Update dispatch vs virtual calls, same objects", "update_engine", "update_same_objects", 1.5);
  PrintRatio("Update dispatch vs virtual calls, 16-byte objects", "update_engine", "update_baseline", 0);
  PrintRatio("  a frame with no behaviours", "empty_frame", "update_baseline", 0);
  PrintRatio("World refresh, 10,001 transforms", "world_engine", "world_baseline", 2.0);
  const long bytes = EmptyObjectBytes();
  std::printf("Empty GameObject + Transform: %ld bytes allocated (sizeof %zu + %zu; target <= 512)\n", bytes,
              sizeof(GameObject), sizeof(Transform));
  return 0;
}
