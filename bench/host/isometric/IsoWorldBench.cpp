// The world kit on a 100 x 100 map (10,000 tiles, three face sprites each):
// building maps tile by tile, the full autotile pass, the sorting pass and
// frames where 1% of the tiles move, each against a loop of the same shape in
// the same run:
//  - building: 10,000 and 40,000 tiles made one by one (each tile searches
//    its neighbours as it arrives) plus the first frames, against a bare
//    Bullet world taking the same boxes one by one with eight sweeps each;
//    the 40,000 / 10,000 ratio shows how building scales;
//  - autotile: the kit's neighbour searches and tile-set application against
//    eight raw Bullet box sweeps per tile over the same 10,000 boxes, and
//    against the engine's own eight sweeps per tile (the physics share);
//  - sorting: the kit's pass against writing the formula's order straight
//    into the same 30,000 renderers;
//  - frames on the 100 x 100 map and on a 400 x 400 one (160,000 tiles):
//    nothing moved against an engine frame with no map at all, and 1% of the
//    tiles moved against the same frame with nothing moved.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <btBulletCollisionCommon.h>

#include "bench/common/RunRecorder.h"
#include "engine/core/Runtime.h"
#include "engine/physics/Physics.h"
#include "engine/render/SpriteRenderer.h"
#include "host/isometric/map/InGameDirectionToVector.h"
#include "host/isometric/sorting/IsometricSortingOrderUtility.h"
#include "host/isometric/tiles/SubTileSet.h"
#include "tests/host/isometric/MapBuilder.h"

namespace {

using namespace Velmora::Isometric;
using Velmora::Util::InGameDirection;
using engine::Vector3;

constexpr int kSide = 100;
constexpr int kTiles = kSide * kSide;
constexpr int kLargeSide = 400;
constexpr int kFacesPerTile = 3;
constexpr float kFrame = 1.0f / 60.0f;
const Vector3 kUp{0.0f, 1.0f, 0.0f};

// Grass everywhere with square ponds of water, so the pass meets plain
// tiles, edges and corners.
bool IsWater(int x, int z) { return x % 10 >= 3 && x % 10 <= 6 && z % 10 >= 3 && z % 10 <= 6; }

// Grass reacts to water with one piece per direction and a centre piece.
struct TileSets {
  engine::Ref<TileSetSprites> grass = engine::MakeRef<TileSetSprites>();
  engine::Ref<TileSetSprites> water = engine::MakeRef<TileSetSprites>();

  TileSets() {
    for (const std::string& problem : test::EnsureWorldTypesRegistered()) std::fprintf(stderr, "%s\n", problem.c_str());
    grass->baseSprite = test::MapBuilder::MakeSprite("grass");
    water->baseSprite = test::MapBuilder::MakeSprite("water");
    engine::Ref<SubTileSet> shore = engine::MakeRef<SubTileSet>();
    shore->tileSetType = SubTileSet::Type::Normal;
    shore->outField = water.get();
    shore->parent = grass.get();
    for (int slot = 0; slot < SubTileSet::iFieldCount; ++slot) {
      shore->DirectionalSprites[slot] = test::MapBuilder::MakeSprite("shore_" + std::to_string(slot));
    }
    grass->subTiles.push_back(shore);
  }

  static TileSets& Get() {
    static TileSets* sets = new TileSets();
    return *sets;
  }
};

// A side x side map built tile by tile, in grid order, as a loader would.
std::vector<IsoTile*> BuildMap(int side) {
  TileSets& sets = TileSets::Get();
  IsoTileBulk* bulk = test::MapBuilder::MakeBulk(test::MapBuilder::MakeMapRoot());
  test::TileRecipe recipe;
  recipe.faces = {Iso2DObject::Type::Side_Y, Iso2DObject::Type::Side_X, Iso2DObject::Type::Side_Z};
  std::vector<IsoTile*> tiles;
  tiles.reserve(std::size_t(side) * std::size_t(side));
  for (int x = 0; x < side; ++x) {
    for (int z = 0; z < side; ++z) {
      recipe.tileSet = IsWater(x, z) ? sets.water : sets.grass;
      tiles.push_back(test::MapBuilder::MakeTile(bulk, {float(x), 0.0f, float(z)}, recipe));
    }
  }
  return tiles;
}

// Start, then the deferred tile-set updates of the first frames.
void FirstFrames() {
  engine::Physics::SyncTransforms();
  for (int frame = 0; frame < 3; ++frame) engine::Runtime::Tick(kFrame);
}

// One map at a time lives in the scene: asking for another size tears the
// current one down first.
struct World {
  int side;
  std::vector<IsoTile*> tiles;
  std::vector<engine::SpriteRenderer*> renderers;

  explicit World(int mapSide) : side(mapSide), tiles(BuildMap(mapSide)) {
    for (IsoTile* tile : tiles) tile->gameObject()->GetComponentsInChildren(renderers);
    FirstFrames();
  }

  static World& Get(int side = kSide) {
    static std::unique_ptr<World> current;
    if (current == nullptr || current->side != side) {
      current.reset();
      engine::Runtime::Shutdown();
      current = std::make_unique<World>(side);
    }
    return *current;
  }
};

void PerTile(benchmark::State& state, int itemsPerIteration) {
  state.SetItemsProcessed(state.iterations() * itemsPerIteration);
  state.counters["items/s"] =
      benchmark::Counter(double(state.iterations()) * itemsPerIteration, benchmark::Counter::kIsRate);
}

// The neighbour probe of one direction: a quarter-tile box a tile above the
// neighbour cell, swept down one tile height.
struct Probe {
  Vector3 center;
  Vector3 halfExtents{0.25f, 0.25f, 0.25f};
  float distance = 1.0f;
};

Probe ProbeOf(int tile, int direction) {
  const Vector3 position(float(tile / kSide), 0.0f, float(tile % kSide));
  const Vector3 step = InGameDirectionToVector::ToVector3(static_cast<InGameDirection>(direction));
  return {position + kUp + step};
}

struct CountSweeps : btCollisionWorld::ConvexResultCallback {
  int count = 0;
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult&, bool) override {
    ++count;
    return m_closestHitFraction;
  }
};

void BM_BuildMap(benchmark::State& state) {
  const int side = int(state.range(0));
  TileSets::Get();
  engine::Runtime::Shutdown();
  double loopSeconds = 0.0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(BuildMap(side).size());
    loopSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    FirstFrames();
    state.PauseTiming();
    engine::Runtime::Shutdown();
    state.ResumeTiming();
  }
  state.counters["tile loop ms"] = 1e3 * loopSeconds / double(state.iterations());
  PerTile(state, side * side);
}

// What building needs of the physics at the least: the same boxes added one
// by one to a bare Bullet world, each followed by its eight neighbour sweeps.
void BM_BuildRawBullet(benchmark::State& state) {
  const int side = int(state.range(0));
  btBoxShape tileShape(btVector3(0.5f, 0.5f, 0.5f));
  tileShape.setMargin(0);
  btBoxShape probeShape(btVector3(0.25f, 0.25f, 0.25f));
  probeShape.setMargin(0);
  for (auto _ : state) {
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher(&configuration);
    btDbvtBroadphase broadphase;
    btCollisionWorld world(&dispatcher, &broadphase, &configuration);
    std::vector<std::unique_ptr<btCollisionObject>> boxes;
    for (int x = 0; x < side; ++x) {
      for (int z = 0; z < side; ++z) {
        auto box = std::make_unique<btCollisionObject>();
        box->setCollisionShape(&tileShape);
        box->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(btScalar(x), 0, btScalar(z))));
        world.addCollisionObject(box.get());
        boxes.push_back(std::move(box));
        for (int direction = 1; direction <= 8; ++direction) {
          const Vector3 step = InGameDirectionToVector::ToVector3(static_cast<InGameDirection>(direction));
          const btVector3 from(float(x) + step.x, 1.0f + step.y, float(z) + step.z);
          CountSweeps sweeps;
          world.convexSweepTest(&probeShape, btTransform(btQuaternion::getIdentity(), from),
                                btTransform(btQuaternion::getIdentity(), from - btVector3(0, 1, 0)), sweeps, 0);
          benchmark::DoNotOptimize(sweeps.count);
        }
      }
    }
    state.PauseTiming();
    for (auto& box : boxes) world.removeCollisionObject(box.get());
    boxes.clear();
    state.ResumeTiming();
  }
  PerTile(state, side * side);
}

void BM_AutotilePass(benchmark::State& state) {
  World& world = World::Get();
  for (auto _ : state) {
    for (IsoTile* tile : world.tiles) IsoTile::UpdateTileSet(tile, true);
  }
  PerTile(state, kTiles);
}

void BM_AutotileEngineQueries(benchmark::State& state) {
  World::Get();
  engine::RaycastHit hits[16];
  for (auto _ : state) {
    for (int tile = 0; tile < kTiles; ++tile) {
      for (int direction = 1; direction <= 8; ++direction) {
        const Probe probe = ProbeOf(tile, direction);
        benchmark::DoNotOptimize(engine::Physics::BoxCastNonAlloc(probe.center, probe.halfExtents, -kUp, hits,
                                                                  engine::Quaternion::identity(), probe.distance));
      }
    }
  }
  PerTile(state, kTiles);
}

// The same 10,000 boxes in a bare Bullet collision world.
struct RawWorld {
  btDefaultCollisionConfiguration configuration;
  btCollisionDispatcher dispatcher{&configuration};
  btDbvtBroadphase broadphase;
  btCollisionWorld world{&dispatcher, &broadphase, &configuration};
  btBoxShape tileShape{btVector3(0.5f, 0.5f, 0.5f)};
  std::vector<std::unique_ptr<btCollisionObject>> boxes;

  RawWorld() {
    tileShape.setMargin(0);
    for (int tile = 0; tile < kTiles; ++tile) {
      auto box = std::make_unique<btCollisionObject>();
      box->setCollisionShape(&tileShape);
      box->setWorldTransform(
          btTransform(btQuaternion::getIdentity(), btVector3(btScalar(tile / kSide), 0, btScalar(tile % kSide))));
      world.addCollisionObject(box.get());
      boxes.push_back(std::move(box));
    }
    broadphase.optimize();
  }
};

void BM_AutotileRawBulletQueries(benchmark::State& state) {
  static RawWorld* raw = new RawWorld();
  btBoxShape probeShape(btVector3(0.25f, 0.25f, 0.25f));
  probeShape.setMargin(0);
  for (auto _ : state) {
    for (int tile = 0; tile < kTiles; ++tile) {
      for (int direction = 1; direction <= 8; ++direction) {
        const Probe probe = ProbeOf(tile, direction);
        const btVector3 from(probe.center.x, probe.center.y, probe.center.z);
        CountSweeps sweeps;
        raw->world.convexSweepTest(&probeShape, btTransform(btQuaternion::getIdentity(), from),
                                   btTransform(btQuaternion::getIdentity(), from - btVector3(0, probe.distance, 0)),
                                   sweeps, 0);
        benchmark::DoNotOptimize(sweeps.count);
      }
    }
  }
  PerTile(state, kTiles);
}

void BM_SortingPass(benchmark::State& state) {
  World& world = World::Get();
  for (auto _ : state) {
    for (IsoTile* tile : world.tiles) tile->Update_SortingOrder();
  }
  PerTile(state, int(world.renderers.size()));
}

void BM_SortingDirect(benchmark::State& state) {
  World& world = World::Get();
  for (auto _ : state) {
    for (engine::SpriteRenderer* renderer : world.renderers) {
      renderer->setSortingOrder(IsometricSortingOrderUtility::IsometricSortingOrder(renderer->transform()));
    }
  }
  PerTile(state, int(world.renderers.size()));
}

// An engine frame before any map exists: what a frame costs without the kit.
void BM_FrameWithoutMap(benchmark::State& state) {
  engine::Runtime::Shutdown();
  for (auto _ : state) engine::Runtime::Tick(kFrame);
}

// Moved tiles bob by a fraction of a cell, up on one visit and back down on
// the next (a tile comes round every 100 frames): their transforms, boxes and
// orders change, their grid cells do not (a cell change re-tiles, which the
// autotile rows measure).
void MovingFrames(benchmark::State& state, bool move) {
  World& world = World::Get(int(state.range(0)));
  const int count = int(world.tiles.size());
  const int movedPerFrame = count / 100;
  int frame = 0;
  for (auto _ : state) {
    if (move) {
      const float lift = (frame / 100) % 2 == 0 ? 0.05f : -0.05f;
      for (int i = 0; i < movedPerFrame; ++i) {
        IsoTile* tile = world.tiles[(frame * movedPerFrame + i * 97) % count];
        tile->transform()->Translate(Vector3(0.0f, lift, 0.0f));
      }
    }
    engine::Runtime::Tick(kFrame);
    ++frame;
  }
}

void BM_FrameWithOnePercentMoving(benchmark::State& state) { MovingFrames(state, true); }
void BM_FrameWithNothingMoving(benchmark::State& state) { MovingFrames(state, false); }

// Registered in this order on purpose: the frame without a map runs before
// any map exists, the builds tear their maps down, and the 400 x 400 map is
// built only after every 100 x 100 row.
BENCHMARK(BM_FrameWithoutMap)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BuildRawBullet)->Arg(100)->Arg(200)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildMap)->Arg(100)->Arg(200)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AutotileRawBulletQueries)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AutotileEngineQueries)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AutotilePass)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortingDirect)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortingPass)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameWithNothingMoving)->Arg(kSide)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameWithOnePercentMoving)->Arg(kSide)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameWithNothingMoving)->Arg(kLargeSide)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameWithOnePercentMoving)->Arg(kLargeSide)->Unit(benchmark::kMicrosecond);

void PrintSummary(const bench::RunRecorder& r) {
  const double pass = r.Nanoseconds("BM_AutotilePass");
  const double queries = r.Nanoseconds("BM_AutotileEngineQueries");
  const double raw = r.Nanoseconds("BM_AutotileRawBulletQueries");
  std::printf("\n%-44s %14s %10s %10s\n", "case", "per second", "ratio", "target");
  if (pass > 0) {
    std::printf("%-44s %14.0f %10s %10s\n", "autotile pass, tiles", kTiles / (pass * 1e-9), "", ">= 150000");
    std::printf("%-44s %14.0f %9.2fx %10s\n", "  raw Bullet sweeps alone, tiles (pass speed-up)", kTiles / (raw * 1e-9),
                raw / pass, "");
    std::printf("%-44s %14s %9.0f%% %10s\n", "  share in the engine's physics queries", "", 100.0 * queries / pass, "");
  }
  const double sorting = r.Nanoseconds("BM_SortingPass");
  const double direct = r.Nanoseconds("BM_SortingDirect");
  const double sprites = double(kTiles) * kFacesPerTile;
  if (sorting > 0) {
    std::printf("%-44s %14.0f %9.2fx %10s\n", "sorting pass, sprites (cost vs direct)", sprites / (sorting * 1e-9),
                direct > 0 ? sorting / direct : 0.0, ">= 1000000");
  }
  // Rows run once carry the iteration count in their names.
  const double small = r.Nanoseconds("BM_BuildMap/100/iterations:1");
  const double large = r.Nanoseconds("BM_BuildMap/200/iterations:1");
  if (small > 0 && large > 0) {
    std::printf("%-44s %11.0f ms %9.2fx %10s\n", "build 10,000 tiles (vs raw Bullet)", small * 1e-6,
                r.Ratio("BM_BuildMap/100/iterations:1", "BM_BuildRawBullet/100/iterations:1"), "");
    std::printf("%-44s %11.0f ms %9.2fx %10s\n", "build 40,000 tiles (vs raw Bullet)", large * 1e-6,
                r.Ratio("BM_BuildMap/200/iterations:1", "BM_BuildRawBullet/200/iterations:1"), "< 1000 ms");
    std::printf("%-44s %14s %9.2fx %10s\n", "  40,000 / 10,000 tiles", "", large / small, "<= 5x");
  }
  const double empty = r.Nanoseconds("BM_FrameWithoutMap");
  for (const int side : {kSide, kLargeSide}) {
    const std::string size = "/" + std::to_string(side);
    const double idle = r.Nanoseconds("BM_FrameWithNothingMoving" + size);
    const double moving = r.Nanoseconds("BM_FrameWithOnePercentMoving" + size);
    const std::string map = std::to_string(side) + " x " + std::to_string(side);
    if (idle > 0) {
      std::printf("%-44s %11.4f ms %9.2fx %10s\n", (map + " idle frame (vs no map)").c_str(), idle * 1e-6,
                  empty > 0 ? idle / empty : 0.0, side == kSide ? "< 0.05 ms" : "");
    }
    if (moving > 0) {
      std::printf("%-44s %11.3f ms %9.2fx %10s\n", (map + " frame, 1% moving (vs idle)").c_str(), moving * 1e-6,
                  idle > 0 ? moving / idle : 0.0, side == kSide ? "< 0.3 ms" : "< 4 ms");
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  bench::RunRecorder recorder;
  if (!recorder.RunAll(argc, argv)) return 1;
  PrintSummary(recorder);
  benchmark::Shutdown();
  engine::Runtime::Shutdown();
  return 0;
}
