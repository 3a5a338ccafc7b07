// Box overlap and box sweep throughput over 10,000 static boxes (a 100 x 100
// tile floor): the fast broadphase path, the engine's general Bullet path,
// and a raw Bullet loop of the same shape, all measured in the same run.
// Character controller moves over the same floor, against one raw capsule
// sweep.
#include <benchmark/benchmark.h>

#include "bench/common/RunRecorder.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <btBulletCollisionCommon.h>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Physics.h"

namespace {

using engine::Physics;
using engine::Quaternion;
using engine::Vector3;

constexpr int kSide = 100;
constexpr int kQueries = 1024;

// One iteration is one query, so the iteration count serves for both figures. kIsRate divides the
// count by the elapsed time, and PrintRatios looks the counter up under this exact name.
void Record(benchmark::State& state) {
  state.SetItemsProcessed(state.iterations());
  state.counters["queries/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// The library calls each benchmark function several times and several benchmarks share this floor,
// so the flag keeps a second set of tiles from being stacked on the first.
void EnsureEngineFloor() {
  static bool built = false;
  if (built) return;
  built = true;
  for (int x = 0; x < kSide; ++x) {
    for (int z = 0; z < kSide; ++z) {
      engine::GameObject* tile = engine::GameObject::Create("tile");
      tile->transform()->setPosition({static_cast<float>(x), 0.0f, static_cast<float>(z)});
      tile->AddComponent<engine::BoxCollider>();
    }
  }
  Physics::SyncTransforms();
}

// Query points spread over the floor, at the height the tile kit probes.
Vector3 QueryPoint(int i) {
  // 37 and 61 share no factor with 100, so any 100 consecutive indices below kQueries visit each
  // column and each row once. Index 3 gives x = 111 % 100 + 0.3 = 11.3 and z = 183 % 100 + 0.3 =
  // 83.3. With tiles one unit wide and centred on whole numbers, the 0.3 keeps a probe reaching
  // 0.125 to each side within a single tile, here from 11.175 to 11.425.
  return {static_cast<float>((i * 37) % kSide) + 0.3f, 0.6f, static_cast<float>((i * 61) % kSide) + 0.3f};
}

// Half extents, as btBoxShape takes them below: the raw probe is a cube with sides of 0.25.
const Vector3 kProbe{0.125f, 0.125f, 0.125f};

// The engine's own queries, with the fast box path on or off.
void OverlapBoxLoop(benchmark::State& state, bool fast) {
  EnsureEngineFloor();
  // The switch belongs to Physics as a whole, not to this run, so it is set back to true after the
  // loop for the benchmarks that follow.
  Physics::setFastBoxQueries(fast);
  engine::Collider* found[16];
  int i = 0;
  for (auto _ : state) {
    // The height drops from 0.6 to 0.1, which puts the probe inside the floor rather than above
    // it, so the query has something to find.
    const Vector3 p = QueryPoint(i++ % kQueries) - Vector3(0, 0.5f, 0);
    benchmark::DoNotOptimize(Physics::OverlapBoxNonAlloc(p, kProbe, found));
  }
  Physics::setFastBoxQueries(true);
  Record(state);
}

void BoxSweepLoop(benchmark::State& state, bool fast) {
  EnsureEngineFloor();
  Physics::setFastBoxQueries(fast);
  engine::RaycastHit hits[16];
  int i = 0;
  for (auto _ : state) {
    // The sweep starts at height 1.6 and runs 2.0 down, ending at -0.4. BM_BoxSweepRawBullet
    // covers the same path from the same points.
    benchmark::DoNotOptimize(
        Physics::BoxCastNonAlloc(QueryPoint(i++ % kQueries) + Vector3(0, 1.0f, 0), kProbe, Vector3::down(), hits,
                                 Quaternion::identity(), 2.0f));
  }
  Physics::setFastBoxQueries(true);
  Record(state);
}

void BM_OverlapBoxFast(benchmark::State& state) { OverlapBoxLoop(state, true); }
void BM_OverlapBoxGeneral(benchmark::State& state) { OverlapBoxLoop(state, false); }
void BM_BoxSweepFast(benchmark::State& state) { BoxSweepLoop(state, true); }
void BM_BoxSweepGeneral(benchmark::State& state) { BoxSweepLoop(state, false); }

// The same floor in a bare Bullet collision world, queried the plain way.
struct RawWorld {
  // Members are built in the order they are declared, and the dispatcher, broadphase and world
  // take the addresses of the ones above them, so this order must stay. The null pair cache stores
  // no overlapping pairs; the queries here look into the tree directly.
  btDefaultCollisionConfiguration configuration;
  btCollisionDispatcher dispatcher{&configuration};
  btNullPairCache pairs;
  btDbvtBroadphase broadphase{&pairs};
  btCollisionWorld world{&dispatcher, &broadphase, &configuration};
  btBoxShape tileShape{btVector3(0.5f, 0.5f, 0.5f)};
  std::vector<std::unique_ptr<btCollisionObject>> tiles;

  RawWorld() {
    tileShape.setMargin(0);
    for (int x = 0; x < kSide; ++x) {
      for (int z = 0; z < kSide; ++z) {
        auto tile = std::make_unique<btCollisionObject>();
        tile->setCollisionShape(&tileShape);
        tile->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(btScalar(x), 0, btScalar(z))));
        // The world keeps only a bare pointer, while the tiles vector owns the object. All tiles
        // share the one tileShape.
        world.addCollisionObject(tile.get());
        tiles.push_back(std::move(tile));
      }
    }
    broadphase.optimize();  // the same tree rebuild the engine does, so only the query paths differ
  }
  static RawWorld& Get() {
    // Built on first use and never deleted, so the order in which the world and its tiles would be
    // torn down never comes into play.
    static RawWorld* raw = new RawWorld();
    return *raw;
  }
};

// Counts contact points, not tiles: a single overlapping pair can report several.
struct CountContacts : btCollisionWorld::ContactResultCallback {
  int count = 0;
  btScalar addSingleResult(btManifoldPoint&, const btCollisionObjectWrapper*, int, int,
                           const btCollisionObjectWrapper*, int, int) override {
    ++count;
    return 0;
  }
};

struct CountSweeps : btCollisionWorld::ConvexResultCallback {
  int count = 0;
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult&, bool) override {
    ++count;
    // Handing back the unchanged fraction keeps the limit at its initial 1, so a near hit does not
    // cut off farther ones and every tile along the sweep is counted, not just the closest.
    return m_closestHitFraction;
  }
};

void BM_OverlapBoxRawBullet(benchmark::State& state) {
  RawWorld& raw = RawWorld::Get();
  btBoxShape probe(btVector3(kProbe.x, kProbe.y, kProbe.z));
  probe.setMargin(0);
  // The query object is never added to the world; contactTest takes it from outside. Only its
  // transform changes from one iteration to the next.
  btCollisionObject query;
  query.setCollisionShape(&probe);
  int i = 0;
  for (auto _ : state) {
    const Vector3 p = QueryPoint(i++ % kQueries) - Vector3(0, 0.5f, 0);
    query.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z)));
    CountContacts contacts;
    raw.world.contactTest(&query, contacts);
    benchmark::DoNotOptimize(contacts.count);
  }
  Record(state);
}

void BM_BoxSweepRawBullet(benchmark::State& state) {
  RawWorld& raw = RawWorld::Get();
  btBoxShape probe(btVector3(kProbe.x, kProbe.y, kProbe.z));
  probe.setMargin(0);
  int i = 0;
  for (auto _ : state) {
    const Vector3 p = QueryPoint(i++ % kQueries) + Vector3(0, 1.0f, 0);
    const btTransform from(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z));
    const btTransform to(btQuaternion::getIdentity(), btVector3(p.x, p.y - 2.0f, p.z));
    CountSweeps sweeps;
    raw.world.convexSweepTest(&probe, from, to, sweeps, 0);
    benchmark::DoNotOptimize(sweeps.count);
  }
  Record(state);
}

// A walk along the floor: one Move per frame's step, wrapped round before the edge.
void BM_ControllerMove(benchmark::State& state) {
  EnsureEngineFloor();
  engine::GameObject* hero = engine::GameObject::Create("hero");
  hero->transform()->setPosition({10, 0.58f, 50.3f});
  auto* controller = hero->AddComponent<engine::CharacterController>();
  controller->setCenter({0, 1, 0});
  // A first move outside the timing brings the hero down towards the tiles, so the timed moves
  // start near the floor.
  controller->Move({0, -0.1f, 0});
  for (auto _ : state) {
    benchmark::DoNotOptimize(controller->Move({0.05f, -0.01f, 0.01f}));
    // At 0.05 a step, unhindered, going from x = 10 to 90 takes about 1600 moves, in which z
    // drifts by 16 from 50.3 to 66.3, still well over the floor. The reset takes z back as well,
    // so the drift does not add up over laps.
    if (hero->transform()->position().x > 90) hero->transform()->setPosition({10, 0.58f, 50.3f});
  }
  // Removes the hero at once, so that a repeated call of this function does not meet the previous
  // one on its path.
  engine::Object::DestroyImmediate(hero);
  Record(state);
}

void BM_CapsuleSweepRawBullet(benchmark::State& state) {
  RawWorld& raw = RawWorld::Get();
  // Bullet's capsule height is the distance between the centres of its two end spheres, so this
  // one is 2.0 tall in total. Centred at 1.6, its bottom is at 0.6, just 0.1 above the tile tops
  // at 0.5, and the drop of 0.4 is sure to reach them.
  btCapsuleShape capsule(0.5f, 1.0f);
  int i = 0;
  for (auto _ : state) {
    // Set down onto the tiles' tops from just above them, as a move's last pass is.
    const Vector3 p = QueryPoint(i++ % kQueries) + Vector3(0, 1.0f, 0);
    const btTransform from(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z));
    const btTransform to(btQuaternion::getIdentity(), btVector3(p.x + 0.05f, p.y - 0.4f, p.z));
    CountSweeps sweeps;
    raw.world.convexSweepTest(&capsule, from, to, sweeps, 0);
    benchmark::DoNotOptimize(sweeps.count);
  }
  Record(state);
}

BENCHMARK(BM_OverlapBoxRawBullet);
BENCHMARK(BM_OverlapBoxGeneral);
BENCHMARK(BM_OverlapBoxFast);
BENCHMARK(BM_BoxSweepRawBullet);
BENCHMARK(BM_BoxSweepGeneral);
BENCHMARK(BM_BoxSweepFast);
BENCHMARK(BM_CapsuleSweepRawBullet);
BENCHMARK(BM_ControllerMove);

// The strings must match the names registered above, since results are looked up by name. Ratios
// divide rates, so above 1 means faster than raw Bullet; a raw rate of zero prints 0.00x instead
// of dividing by it.
void PrintRatios(const bench::RunRecorder& reporter) {
  const struct {
    const char* label;
    const char* raw;
    const char* general;
    const char* fast;
  } rows[] = {
      {"overlap box", "BM_OverlapBoxRawBullet", "BM_OverlapBoxGeneral", "BM_OverlapBoxFast"},
      {"box sweep", "BM_BoxSweepRawBullet", "BM_BoxSweepGeneral", "BM_BoxSweepFast"},
  };
  std::printf("\n%-12s %14s %14s %14s %12s %12s\n", "query", "raw Bullet/s", "general/s", "fast/s", "fast/raw",
              "general/raw");
  for (const auto& row : rows) {
    const double raw = reporter.Counter(row.raw, "queries/s");
    const double general = reporter.Counter(row.general, "queries/s");
    const double fast = reporter.Counter(row.fast, "queries/s");
    std::printf("%-12s %14.0f %14.0f %14.0f %11.2fx %11.2fx\n", row.label, raw, general, fast,
                raw > 0 ? fast / raw : 0.0, raw > 0 ? general / raw : 0.0);
  }
  const double sweep = reporter.Counter("BM_CapsuleSweepRawBullet", "queries/s");
  const double move = reporter.Counter("BM_ControllerMove", "queries/s");
  // Rates are inverse costs, hence sweeps over moves: 1,000,000 sweeps/s against 250,000 moves/s
  // makes a move cost 4.0 sweeps.
  std::printf("\ncontroller move %.0f/s, raw capsule sweep %.0f/s: a move costs %.1f raw sweeps\n", move, sweep,
              move > 0 ? sweep / move : 0.0);
}

}  // namespace

int main(int argc, char** argv) {
  bench::RunRecorder reporter;
  if (!reporter.RunAll(argc, argv)) return 1;
  PrintRatios(reporter);
  benchmark::Shutdown();
  engine::Runtime::Shutdown();
  return 0;
}
