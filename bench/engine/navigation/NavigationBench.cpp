// Navigation costs against raw Recast/Detour in the same run: a 10 x 10 x 10
// box at voxel size 0.1 and a 100 x 100 tile map at 0.25 built tiled over the
// cores against one single-mesh Recast build each; rebuilding after one tile
// changed; a path query against the same Detour calls made directly; 100
// agents walking on the map, one frame per iteration.
#include <benchmark/benchmark.h>

#include "bench/common/RunRecorder.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include "bench/engine/navigation/RawRecast.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/navigation/NavMeshBuilder.h"
#include "engine/navigation/NavMeshWorld.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"

namespace {

using namespace engine;

// Builds box-collider scenes in the engine world and measures navigation on them, from mesh
// building to path queries and walking agents. A scene's colliders are collected into build
// sources, which are also turned into triangles so that the raw Recast build gets the same
// geometry. Scenes and the map's navigation data are built on first use and shared, so later
// benchmarks see what earlier ones left. The path and agent benchmarks first make the map the only
// data in the navigation world. The closing table is put together from recorded times by benchmark
// name.
constexpr int kMapSide = 100;

BoxCollider* AddBox(const Vector3& center, const Vector3& size) {
  GameObject* object = GameObject::Create("box");
  object->transform()->setPosition(center);
  BoxCollider* box = object->AddComponent<BoxCollider>();
  box->setSize(size);
  return box;
}

// Deterministic scatter so every run builds the same scene.
unsigned Next(unsigned& seed) { return seed = seed * 1664525u + 1013904223u; }

struct Scene {
  Bounds box;
  NavMeshBuildSettings settings;
  std::vector<NavMeshBuildSource> sources;
  std::vector<NavMeshInputMesh> meshes;  // the same sources as triangles, for the baseline
  // Kept apart from Collect because the rebuild benchmark times it. It leaves the triangle meshes
  // as they were, so after a crate has moved only the sources follow it.
  void CollectSources() {
    sources.clear();
    NavMeshBuilder::CollectSources(box, -1, 0, {}, sources);
  }
  void Collect() {
    CollectSources();
    meshes.clear();
    // The identity matrix leaves the triangles in world space, matching the engine builds, which
    // pass a zero position and identity rotation.
    for (const NavMeshBuildSource& s : sources) meshes.push_back(NavMeshInputMesh::FromSource(s, Matrix4x4::identity()));
  }
};

// 10 x 10 floor with a dozen crates, well away from the map.
Scene& Box10() {
  static Scene scene = [] {
    Scene s;
    // The floor spans x from -205 to -195 while the map begins at -0.5, so neither scene's bounds
    // reach the other's boxes.
    const Vector3 origin{-200, 0, 0};
    AddBox(origin + Vector3{0, -0.5f, 0}, {10, 1, 10});
    unsigned seed = 7;
    // Next(seed) % 80 gives 0 to 79, so offsets run from -4 to 3.9; with a half width of 0.4 every
    // crate stays on the floor, which reaches 5 each way. Braced initialisers evaluate left to
    // right, so x is drawn before z and the layout is repeatable.
    for (int i = 0; i < 12; ++i)
      AddBox(origin + Vector3{static_cast<float>(Next(seed) % 80) / 10 - 4, 0.5f,
                              static_cast<float>(Next(seed) % 80) / 10 - 4},
             {0.8f, 1, 0.8f});
    s.box = Bounds(origin + Vector3{0, 4.5f, 0}, {10, 10, 10});
    s.settings.voxelSize = 0.1f;
    s.settings.tileSize = 32;
    s.Collect();
    return s;
  }();
  return scene;
}

// One 1 x 1 floor tile per cell, as the isometric world builds it, and 300 obstacles.
BoxCollider* gMovingCrate = nullptr;
// The first call also sets gMovingCrate, so code that moves the crate has to call this first.
Scene& Map100() {
  static Scene scene = [] {
    Scene s;
    for (int x = 0; x < kMapSide; ++x)
      for (int z = 0; z < kMapSide; ++z) AddBox({static_cast<float>(x), -0.5f, static_cast<float>(z)}, {1, 1, 1});
    unsigned seed = 11;
    for (int i = 0; i < 300; ++i)
      AddBox({static_cast<float>(Next(seed) % kMapSide), 1, static_cast<float>(Next(seed) % kMapSide)}, {1, 2, 1});
    gMovingCrate = AddBox({50.3f, 0.5f, 50.3f}, {1, 1, 1});
    // Covers -0.5 to 99.5 in x and z, exactly the floor of unit tiles centred on 0 to 99, and -1
    // to 5 in height, which holds the floor and the obstacles standing 2 high.
    s.box = Bounds({49.5f, 2, 49.5f}, {100, 6, 100});
    s.settings.voxelSize = 0.25f;
    s.settings.tileSize = 64;
    s.Collect();
    return s;
  }();
  return scene;
}

// One shared object that the rebuild benchmark updates in place. The path benchmarks are
// registered after it, so both query the mesh its last iteration left.
Ref<NavMeshData>& MapData() {
  static Ref<NavMeshData> data = NavMeshBuilder::BuildNavMeshData(Map100().settings, Map100().sources, Map100().box,
                                                                  {}, Quaternion::identity());
  return data;
}

// The sources were collected when the scene was made, so collection is not in this time; releasing
// the finished data is.
void BuildEngine(benchmark::State& state, Scene& scene) {
  for (auto _ : state) {
    Ref<NavMeshData> data =
        NavMeshBuilder::BuildNavMeshData(scene.settings, scene.sources, scene.box, {}, Quaternion::identity());
    benchmark::DoNotOptimize(data.get());
  }
}
void BuildRaw(benchmark::State& state, Scene& scene) {
  for (auto _ : state) benchmark::DoNotOptimize(bench::BuildSingleMesh(scene.meshes, scene.box, scene.settings));
}

void BM_Box10_RawSingleMesh(benchmark::State& state) { BuildRaw(state, Box10()); }
void BM_Box10_Engine(benchmark::State& state) { BuildEngine(state, Box10()); }
void BM_Map100_RawSingleMesh(benchmark::State& state) { BuildRaw(state, Map100()); }
void BM_Map100_Engine(benchmark::State& state) { BuildEngine(state, Map100()); }

// A crate moves inside one tile and back; collection and the update are timed.
void BM_Map100_RebuildOneTile(benchmark::State& state) {
  Scene& map = Map100();
  Ref<NavMeshData> data = MapData();
  int built = 0;
  bool flip = false;
  for (auto _ : state) {
    // Alternating between 50.3 and 51.3 makes consecutive iterations differ, so the update has a
    // changed box to deal with.
    flip = !flip;
    gMovingCrate->transform()->setPosition({flip ? 51.3f : 50.3f, 0.5f, 50.3f});
    map.CollectSources();
    NavMeshBuilder::UpdateNavMeshData(data.get(), map.settings, map.sources, map.box);
    // Overwritten each time, so the counter reports the tiles built by the last update, not a sum.
    built = data->lastBuild().tilesBuilt;
  }
  state.counters["tiles"] = built;
}

// The collection part of the rebuild alone.
void BM_Map100_CollectSources(benchmark::State& state) {
  Scene& map = Map100();
  for (auto _ : state) map.CollectSources();
}

struct PathPair {
  Vector3 from, to;
};
// Draws 64 pairs from a fixed seed, so both path benchmarks get the same queries on the same mesh.
// The map must already be in the navigation world: the loop ends only when enough points are
// accepted, and without a mesh none would be.
std::vector<PathPair> Pairs() {
  std::vector<PathPair> pairs;
  unsigned seed = 5;
  while (pairs.size() < 64) {
    const Vector3 a{static_cast<float>(Next(seed) % 96) + 2.3f, 0, static_cast<float>(Next(seed) % 96) + 2.3f};
    const Vector3 b{static_cast<float>(Next(seed) % 96) + 2.3f, 0, static_cast<float>(Next(seed) % 96) + 2.3f};
    NavMeshHit ha, hb;
    // The 0.3 radius rejects points that fall well inside obstacles. The pair keeps the drawn
    // points rather than the sampled hits, so each query still has to find its nearest polygons.
    if (NavMesh::SamplePosition(a, ha, 0.3f, NavMesh::AllAreas) && NavMesh::SamplePosition(b, hb, 0.3f, NavMesh::AllAreas))
      pairs.push_back({a, b});
  }
  return pairs;
}

void EnsureOnlyMapInWorld() {
  static bool done = false;
  if (done) return;
  done = true;
  NavMesh::RemoveAllNavMeshData();
  NavMesh::AddNavMeshData(MapData().get());
}

// Loads the tiles the engine built into a separate Detour mesh, so both path benchmarks search the
// same polygons.
void BM_Path_RawDetour(benchmark::State& state) {
  EnsureOnlyMapInWorld();
  const std::vector<PathPair> pairs = Pairs();
  const NavMeshData& data = *MapData();
  dtNavMesh* mesh = dtAllocNavMesh();
  dtNavMeshParams params;
  std::memset(&params, 0, sizeof params);
  const Vector3 min = data.sourceBounds().min();
  params.orig[0] = min.x, params.orig[1] = min.y, params.orig[2] = min.z;
  // Detour finds the tile for a position from this origin and tile size, so both have to match the
  // values the tiles were built with.
  params.tileWidth = params.tileHeight = data.buildSettings().tileWorldSize();
  params.maxTiles = 64;
  // With 32-bit references, 64 tiles take 6 bits and 65,536 polygons take 16, leaving the 10 salt
  // bits that init requires. Raising either limit to the next power of two would make init fail.
  params.maxPolys = 1 << 16;
  mesh->init(&params);
  for (const NavMeshTile& tile : data.tiles()) {
    if (!tile.bytes || tile.bytes->empty()) continue;
    // DT_TILE_FREE_DATA hands the buffer to the mesh, which releases it with Detour's allocator,
    // so it must come from dtAlloc. Adding a tile also writes links into its data, and the copy
    // keeps the engine's bytes unchanged.
    auto* copy = static_cast<unsigned char*>(dtAlloc(static_cast<int>(tile.bytes->size()), DT_ALLOC_PERM));
    std::memcpy(copy, tile.bytes->data(), tile.bytes->size());
    mesh->addTile(copy, static_cast<int>(tile.bytes->size()), DT_TILE_FREE_DATA, 0, nullptr);
  }
  dtNavMeshQuery* query = dtAllocNavMeshQuery();
  query->init(mesh, 4096);
  dtQueryFilter filter;
  // Half extents: the nearest polygon is sought in a box of 2 x 4 x 2 around the point.
  const float extents[3] = {1, 2, 1};
  dtPolyRef polys[512];
  float corners[256 * 3];
  std::size_t i = 0;
  for (auto _ : state) {
    const PathPair& p = pairs[i++ % pairs.size()];
    const float a[3] = {p.from.x, p.from.y, p.from.z}, b[3] = {p.to.x, p.to.y, p.to.z};
    dtPolyRef ra = 0, rb = 0;
    float na[3], nb[3];
    query->findNearestPoly(a, extents, &filter, &ra, na);
    query->findNearestPoly(b, extents, &filter, &rb, nb);
    int n = 0, c = 0;
    query->findPath(ra, rb, na, nb, &filter, polys, &n, 512);
    query->findStraightPath(na, nb, polys, n, corners, nullptr, nullptr, &c, 256);
    benchmark::DoNotOptimize(c);
  }
  dtFreeNavMeshQuery(query);
  dtFreeNavMesh(mesh);
}

void BM_Path_Engine(benchmark::State& state) {
  EnsureOnlyMapInWorld();
  const std::vector<PathPair> pairs = Pairs();
  // One path object serves every query, as the raw benchmark reuses its buffers.
  Ref<NavMeshPath> path(new NavMeshPath());
  std::size_t i = 0;
  for (auto _ : state) {
    const PathPair& p = pairs[i++ % pairs.size()];
    benchmark::DoNotOptimize(NavMesh::CalculatePath(p.from, p.to, NavMesh::AllAreas, *path));
  }
}

void BM_Agents100_Frame(benchmark::State& state) {
  EnsureOnlyMapInWorld();
  std::vector<NavMeshAgent*> agents;
  unsigned seed = 3;
  // Draws until a point lies on the mesh, so it also relies on the map having been added.
  auto freeCell = [&] {
    for (;;) {
      const Vector3 p{static_cast<float>(Next(seed) % 96) + 2.3f, 0, static_cast<float>(Next(seed) % 96) + 2.3f};
      NavMeshHit hit;
      if (NavMesh::SamplePosition(p, hit, 0.3f, NavMesh::AllAreas)) return p;
    }
  };
  for (int k = 0; k < 100; ++k) {
    GameObject* object = GameObject::Create("agent");
    object->transform()->setPosition(freeCell());
    NavMeshAgent* agent = object->AddComponent<NavMeshAgent>();
    agent->SetDestination(freeCell());
    agents.push_back(agent);
  }
  for (auto _ : state) {
    NavMeshWorld::Instance().StepAgents(1.0f / 30);
    // Choosing new destinations keeps the agents walking but is not part of a frame, so the clock
    // is stopped for it.
    state.PauseTiming();
    for (NavMeshAgent* agent : agents)
      if (!agent->hasPath()) agent->SetDestination(freeCell());
    state.ResumeTiming();
  }
  // The library may call this function several times to settle the iteration count; agents left
  // behind would add to the next call's crowd.
  for (NavMeshAgent* agent : agents) Object::DestroyImmediate(agent->gameObject());
}

// Benchmarks run in this order, so the full map builds are measured before the rebuild moves the
// crate.
BENCHMARK(BM_Box10_RawSingleMesh)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Box10_Engine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Map100_RawSingleMesh)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Map100_Engine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Map100_CollectSources)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Map100_RebuildOneTile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Path_RawDetour)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Path_Engine)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Agents100_Frame)->Unit(benchmark::kMicrosecond);

void PrintRatios(const bench::RunRecorder& r) {
  const double ms = 1e6;
  std::printf("\n%-34s %12s %12s %9s %10s\n", "case", "engine", "baseline", "ratio", "target");
  // Scale is the number of nanoseconds in the printed unit. A run that was filtered out counts as
  // 0, and a missing or null baseline gives a ratio of 0.00x instead of a division by zero.
  const auto row = [&](const char* label, const char* engineRun, const char* rawRun, double scale, const char* unit,
                       const char* target) {
    const double e = r.Nanoseconds(engineRun) / scale;
    const double b = rawRun != nullptr ? r.Nanoseconds(rawRun) / scale : 0.0;
    std::printf("%-34s %10.3f%s %10.3f%s %8.2fx %10s\n", label, e, unit, b, unit, b > 0 ? e / b : 0.0, target);
  };
  row("box 10x10x10, cell 0.1", "BM_Box10_Engine", "BM_Box10_RawSingleMesh", ms, "ms", "< 10 ms");
  row("map 100x100, cell 0.25", "BM_Map100_Engine", "BM_Map100_RawSingleMesh", ms, "ms", "< 300 ms");
  // The baseline here is the engine's own full build, and in the next row the rebuild itself, so
  // these ratios are shares: 0.25x would mean a quarter of the time.
  row("map rebuild after one tile changed", "BM_Map100_RebuildOneTile", "BM_Map100_Engine", ms, "ms", "< 20 ms");
  row("  of which collecting sources", "BM_Map100_CollectSources", "BM_Map100_RebuildOneTile", ms, "ms", "");
  row("path query", "BM_Path_Engine", "BM_Path_RawDetour", 1e3, "us", "<= 1.1x");
  row("100 agents, one frame", "BM_Agents100_Frame", nullptr, ms, "ms", "< 1 ms");
  std::printf("build threads: %d\n", NavMeshBuilder::buildThreads());
}

}  // namespace

int main(int argc, char** argv) {
  Debug::SetConsoleOutput(false);
  bench::RunRecorder reporter;
  if (!reporter.RunAll(argc, argv)) return 1;
  PrintRatios(reporter);
  benchmark::Shutdown();
  Runtime::Shutdown();
  return 0;
}
