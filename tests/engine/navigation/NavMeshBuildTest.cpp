/*
 * Checks the way from colliders to baked navmesh data: which colliders become build sources and in
 * what shape, what the builder makes of them, and which input it refuses. Tests collect sources
 * from the scene or write them by hand, build data from them, and then inspect that data or add it
 * to the world and probe it with position samples. The last tests compare tiles byte by byte
 * between thread counts and count the tiles an update rebuilds. Thread count and voxel budget are
 * set on the builder itself, not passed to each build.
 */
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "engine/navigation/NavMeshAreas.h"
#include "engine/navigation/NavMeshSourceCollector.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/SphereCollider.h"
#include "tests/engine/navigation/NavigationTest.h"

namespace engine::test {
namespace {

class NavMeshBuildTest : public NavigationTest {};

TEST_F(NavMeshBuildTest, CollectsSolidActiveCollidersOfMaskedLayersInsideTheBox) {
  Box("box", {0, 0, 0}, {1, 1, 1})->transform();
  GameObject::Create("sphere")->AddComponent<SphereCollider>()->setRadius(0.5f);
  GameObject::Create("capsule")->AddComponent<CapsuleCollider>();
  Box("trigger", {1, 0, 0}, {1, 1, 1})->setIsTrigger(true);
  Box("inactive", {2, 0, 0}, {1, 1, 1})->gameObject()->SetActive(false);
  // The last argument puts this box on layer 4, the one layer that the mask ~(1 << 4) leaves out
  // below.
  Box("water", {3, 0, 0}, {1, 1, 1}, 4);
  Box("far", {40, 0, 0}, {1, 1, 1});
  BoxCollider* marked = Box("marked", {-2, 0, 0}, {1, 1, 1});
  BoxCollider* ignored = Box("ignored", {-3, 0, 0}, {1, 1, 1});

  // The first flag drops a collider from the result, the second replaces its area with the number
  // that follows. So \"marked\" comes out with area 5 and \"ignored\" does not come out at all.
  const std::vector<NavMeshBuildMarkup> markups = {
      {Ref<Transform>(marked->transform()), false, true, 5},
      {Ref<Transform>(ignored->transform()), true, false, 0},
  };
  std::vector<NavMeshBuildSource> sources;
  NavMeshBuilder::CollectSources(BoxAround({0, 0, 0}, {10, 10, 10}), ~(1 << 4), 0, markups, sources);

  std::vector<std::string> names;
  for (const NavMeshBuildSource& s : sources) {
    names.push_back(s.component->gameObject()->name());
    const std::string& name = names.back();
    SCOPED_TRACE(name);
    EXPECT_EQ(s.area, name == "marked" ? 5 : 0);
    const auto expected = name == "sphere"    ? NavMeshBuildSourceShape::Sphere
                          : name == "capsule" ? NavMeshBuildSourceShape::Capsule
                                              : NavMeshBuildSourceShape::Box;
    EXPECT_EQ(s.shape, expected);
  }
  // Sorted so that the check does not depend on the order in which colliders are collected.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"box", "capsule", "marked", "sphere"}));
}

TEST_F(NavMeshBuildTest, ScaledAndTurnedCollidersKeepTheirWorldSize) {
  BoxCollider* box = Box("box", {0, 0, 0}, {1, 2, 3});
  box->transform()->setLocalScale({2, 1, 1});
  CapsuleCollider* capsule = GameObject::Create("capsule")->AddComponent<CapsuleCollider>();
  capsule->setDirection(0);
  capsule->setRadius(0.25f);
  capsule->setHeight(3.0f);

  const NavMeshBuildSource b = NavMeshSourceCollector::FromCollider(*box, 0);
  // Local x = 0.5 is the box's side face; the scale of 2 takes it to world x = 1.
  EXPECT_NEAR(b.transform.MultiplyPoint3x4({0.5f, 0, 0}).x, 1.0f, 1e-5f);  // scale lives in the matrix
  // The size stays unscaled. If it carried the scale as well, the box would come out 4 wide
  // instead of 2.
  EXPECT_EQ(b.size, (Vector3{1, 2, 3}));
  // The capsule lies along x while its source runs along local y, so the matrix has to hold a
  // turn. Either direction will do, as a capsule is the same from both ends, hence the absolute
  // value below.
  const NavMeshBuildSource c = NavMeshSourceCollector::FromCollider(*capsule, 0);
  // The source size holds the full width, 2 * 0.25 = 0.5, and in y the full height of 3.
  EXPECT_NEAR(c.size.x, 0.5f, 1e-5f);
  EXPECT_NEAR(c.size.y, 3.0f, 1e-5f);
  // Local y of the source runs along the capsule's x axis.
  EXPECT_NEAR(std::fabs(c.transform.MultiplyVector({0, 1, 0}).x), 1.0f, 1e-5f);
}

TEST_F(NavMeshBuildTest, SphereAndCapsuleBlockTheFloorLikeTheirColliders) {
  Floor({0, 0, 0}, 12, 12);
  SphereCollider* sphere = GameObject::Create("sphere")->AddComponent<SphereCollider>();
  // With its centre 0.5 above the floor, the sphere cuts floor level in a circle of radius sqrt(1
  // - 0.25), about 0.87. The agent radius of 0.4 brings that to about 1.27, just over the limit of
  // 1.2 checked below.
  sphere->transform()->setPosition({-3, 0.5f, 0});
  sphere->setRadius(1.0f);
  CapsuleCollider* capsule = GameObject::Create("capsule")->AddComponent<CapsuleCollider>();
  capsule->transform()->setPosition({3, 1, 0});
  capsule->setRadius(1.0f);
  BuildAndAdd(BoxAround({0, 1, 0}, {12, 4, 12}));

  NavMeshHit hit;
  for (const Vector3& inside : {Vector3{-3, 0, 0}, Vector3{3, 0, 0}}) {
    SCOPED_TRACE(inside.x);
    // The nearest floor point is outside the shape plus the agent radius.
    ASSERT_TRUE(NavMesh::SamplePosition(inside, hit, 3.0f, NavMesh::AllAreas));
    EXPECT_GT(hit.distance, 1.2f);
  }
  // Open floor away from both shapes must still be there, so the shapes did not simply wipe out
  // the mesh.
  ASSERT_TRUE(NavMesh::SamplePosition({0, 0, 4}, hit, 0.3f, NavMesh::AllAreas));
}

TEST_F(NavMeshBuildTest, HandMadeMeshSourcesAreWalkable) {
  auto geometry = std::make_shared<NavMeshGeometry>();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Vertices 0 to 3 are an 8 by 8 square. The first two index triples, 0 2 1 and 0 3 2, cover it
  // with their normals pointing up; the other four triples each contain one bad corner: 99, the
  // NaN vertex 4, -1 and the far vertex 5.
  geometry->vertices = {{-4, 0, -4}, {4, 0, -4}, {4, 0, 4}, {-4, 0, 4}, {nan, 0, 0}, {1e30f, 0, 0}};
  // Past the vertices, before them, through a NaN or a point too far to voxelise: all skipped.
  geometry->indices = {0, 2, 1, 0, 3, 2, 0, 1, 99, 0, 4, 1, -1, 0, 1, 5, 0, 1};
  NavMeshBuildSource source;
  source.shape = NavMeshBuildSourceShape::Mesh;
  source.sourceObject = geometry;
  source.transform = Matrix4x4::Translate({0, 1, 0});
  const Bounds box = BoxAround({0, 1, 0}, {10, 4, 10});
  Ref<NavMeshData> data =
      NavMeshBuilder::BuildNavMeshData(Settings(), {source}, box, Vector3::zero(), Quaternion::identity());
  ASSERT_TRUE(data);
  ASSERT_FALSE(data->empty());
  NavMesh::AddNavMeshData(data.get());
  NavMeshHit hit;
  ASSERT_TRUE(NavMesh::SamplePosition({1, 1.5f, 1}, hit, 1.0f, NavMesh::AllAreas));
  // The source's matrix raises the square by 1, so the floor is found at y = 1 and not at the
  // height of the vertices.
  EXPECT_NEAR(hit.position.y, 1.0f, 0.2f);
}

TEST_F(NavMeshBuildTest, NotWalkableSourcesCutHolesInTheFloor) {
  Floor({0, 0, 0}, 12, 12);
  const Bounds box = BoxAround({0, 1, 0}, {12, 4, 12});
  std::vector<NavMeshBuildSource> sources = SourcesIn(box);
  NavMeshBuildSource hole;
  hole.transform = Matrix4x4::Translate({0, 0, 0});
  // Covers x and z from -2 to 2 and reaches 0.1 above and below y = 0, so the floor's surface lies
  // within it.
  hole.size = {4, 0.2f, 4};
  hole.area = NavMeshAreas::kNotWalkable;
  sources.push_back(hole);
  Ref<NavMeshData> data =
      NavMeshBuilder::BuildNavMeshData(Settings(), sources, box, Vector3::zero(), Quaternion::identity());
  NavMesh::AddNavMeshData(data.get());
  NavMeshHit hit;
  ASSERT_TRUE(NavMesh::SamplePosition({0, 0.1f, 0}, hit, 4.0f, NavMesh::AllAreas));
  // The hole's edge is 2 from its centre at the nearest, so no floor may be found closer than
  // that.
  EXPECT_GT(hit.distance, 2.0f);
}

TEST_F(NavMeshBuildTest, EmptyBoxOrNoSourcesGiveAnEmptyMeshAndSayWhy) {
  Floor({0, 0, 0}, 4, 4);
  const struct {
    const char* label;
    Bounds box;
    const char* line;
  } cases[] = {
      {"flat box", BoxAround({0, 0, 0}, {0, 4, 4}), "the build box is empty"},
      {"nothing inside", BoxAround({50, 0, 50}, {4, 4, 4}), "no sources inside the build box"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Debug::Capture log;
    Ref<NavMeshData> data = BuildAndAdd(c.box);
    // An empty build still returns a data object and logs a warning, whereas refused settings or
    // an exceeded budget return null and log an error.
    ASSERT_TRUE(data);
    EXPECT_TRUE(data->empty());
    EXPECT_TRUE(log.Contains(c.line, LogType::Warning));
    NavMeshPath path;
    EXPECT_FALSE(NavMesh::CalculatePath({50, 0, 50}, {51, 0, 51}, NavMesh::AllAreas, path));
  }
}

TEST_F(NavMeshBuildTest, BuildsBeyondTheVoxelBudgetAreRefusedBeforeAllocating) {
  Floor({0, 0, 0}, 4, 4);
  NavMeshBuildSettings fine = Settings();
  fine.voxelSize = 0.05f;
  Debug::Capture log;
  // 10 km at 5 cm: 4 * 10^10 columns.
  EXPECT_FALSE(NavMeshBuilder::BuildNavMeshData(fine, SourcesIn(BoxAround({0, 0, 0}, {10, 10, 10})),
                                                BoxAround({0, 0, 0}, {10000, 10, 10000}), Vector3::zero(),
                                                Quaternion::identity()));
  EXPECT_TRUE(log.Contains("exceed the budget", LogType::Error));

  // The budget is a setting: the same small box passes or fails by it.
  const Bounds small = BoxAround({0, 1, 0}, {4, 4, 4});
  // Columns along x times columns along z times height steps, where a height step is half the
  // voxel size: 80 * 80 * 160 = 1,024,000.
  const double voxels = (4 / 0.05) * (4 / 0.05) * (4 / 0.025);
  // One voxel short is refused, and the exact number below passes, so the limit itself is still
  // allowed.
  NavMeshBuilder::setVoxelBudget(static_cast<std::uint64_t>(voxels) - 1);
  EXPECT_FALSE(NavMeshBuilder::BuildNavMeshData(fine, SourcesIn(small), small, Vector3::zero(), Quaternion::identity()));
  NavMeshBuilder::setVoxelBudget(static_cast<std::uint64_t>(voxels));
  EXPECT_TRUE(NavMeshBuilder::BuildNavMeshData(fine, SourcesIn(small), small, Vector3::zero(), Quaternion::identity()));
}

TEST_F(NavMeshBuildTest, BadSettingsAreRefusedWithTheReason) {
  const struct {
    // Each case spoils a single field of otherwise good settings, so the logged reason can be tied
    // to that field. Lambdas without captures convert to this plain function pointer.
    void (*spoil)(NavMeshBuildSettings&);
    const char* reason;
  } cases[] = {
      {[](NavMeshBuildSettings& s) { s.agentRadius = 0; }, "agent radius"},
      {[](NavMeshBuildSettings& s) { s.agentSlope = 90; }, "agent slope"},
      {[](NavMeshBuildSettings& s) { s.voxelSize = 0.001f; }, "voxel size"},
      {[](NavMeshBuildSettings& s) { s.tileSize = 8; }, "tile size"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    NavMeshBuildSettings s = Settings();
    c.spoil(s);
    Debug::Capture log;
    // The empty source list is not what fails here: with good settings it would give an empty mesh
    // and a warning, not null and an error.
    EXPECT_FALSE(NavMeshBuilder::BuildNavMeshData(s, {}, BoxAround({0, 0, 0}, {4, 4, 4}), Vector3::zero(),
                                                  Quaternion::identity()));
    EXPECT_TRUE(log.Contains(c.reason, LogType::Error));
  }
}

TEST_F(NavMeshBuildTest, TiledBuildOverManyThreadsEqualsTheSingleThreadedBuild) {
  const Bounds box = WallScene();
  // Places posts at x = -7, -4.5 and so on up to 5.5, which puts obstacles in several tiles.
  for (int i = 0; i < 6; ++i) Box("post", {-7.0f + 2.5f * i, 0.5f, 5}, {0.6f, 1, 0.6f});
  const std::vector<NavMeshBuildSource> sources = SourcesIn(box);

  NavMeshBuilder::setBuildThreads(1);
  Ref<NavMeshData> single =
      NavMeshBuilder::BuildNavMeshData(Settings(), sources, box, Vector3::zero(), Quaternion::identity());
  NavMeshBuilder::setBuildThreads(6);
  Ref<NavMeshData> parallel =
      NavMeshBuilder::BuildNavMeshData(Settings(), sources, box, Vector3::zero(), Quaternion::identity());

  ASSERT_TRUE(single && parallel);
  // The box is 20 wide and a tile 6.4, so 20 / 6.4 = 3.125 is rounded up to 4 tiles on each axis.
  EXPECT_EQ(single->tilesX(), 4);
  EXPECT_EQ(single->tilesZ(), 4);
  EXPECT_FALSE(single->empty());
  ASSERT_EQ(single->tiles().size(), parallel->tiles().size());
  for (std::size_t i = 0; i < single->tiles().size(); ++i) {
    SCOPED_TRACE(i);
    // Both pointers are checked before the next line dereferences them to compare the contents
    // rather than the addresses.
    ASSERT_TRUE(single->tiles()[i].bytes && parallel->tiles()[i].bytes);
    EXPECT_EQ(*single->tiles()[i].bytes, *parallel->tiles()[i].bytes);
  }
}

TEST_F(NavMeshBuildTest, UpdateRebuildsOnlyTheTilesAChangedColliderTouches) {
  const Bounds box = WallScene();
  BoxCollider* crate = Box("crate", {-7, 0.5f, -7}, {1, 1, 1});
  Ref<NavMeshData> data = BuildAndAdd(box);
  ASSERT_TRUE(data);
  EXPECT_EQ(data->lastBuild().tilesBuilt, 16);

  // Unchanged inputs: nothing is rebuilt.
  ASSERT_TRUE(NavMeshBuilder::UpdateNavMeshData(data.get(), Settings(), SourcesIn(box), box));
  EXPECT_EQ(data->lastBuild().tilesBuilt, 0);
  EXPECT_EQ(data->lastBuild().tilesReused, 16);

  // The crate moves within the corner tile (x, z in -10..-3.6, away from its borders).
  NavMeshHit hit;
  // Shows that the new place is free beforehand: the crate ends at -6.5 and the radius adds 0.4,
  // so the floor is open from -6.1 on.
  ASSERT_TRUE(NavMesh::SamplePosition({-6, 0, -6}, hit, 0.2f, NavMesh::AllAreas));
  // The move has to come before SourcesIn is called again, since the update finds changed tiles
  // from the sources it is given.
  crate->transform()->setPosition({-6, 0.5f, -6});
  ASSERT_TRUE(NavMeshBuilder::UpdateNavMeshData(data.get(), Settings(), SourcesIn(box), box));
  EXPECT_EQ(data->lastBuild().tilesBuilt, 1);
  EXPECT_EQ(data->changedTiles(), (std::vector<std::pair<int, int>>{{0, 0}}));
  // The world's instance took the new tile.
  EXPECT_FALSE(NavMesh::SamplePosition({-6, 0, -6}, hit, 0.2f, NavMesh::AllAreas));
  // The moved crate blocks down to -6.5 - 0.4 = -6.9, so its old centre at -7 is floor again.
  EXPECT_TRUE(NavMesh::SamplePosition({-7, 0, -7}, hit, 0.2f, NavMesh::AllAreas));
}

}  // namespace
}  // namespace engine::test
