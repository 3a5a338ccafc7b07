#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/math/Bounds.h"
#include "engine/math/Quaternion.h"
#include "engine/navigation/NavMeshBuildMarkup.h"
#include "engine/navigation/NavMeshBuildSource.h"
#include "engine/navigation/NavMeshData.h"
#include "engine/navigation/NavMeshLinkData.h"
#include "engine/navigation/NavMeshUpdateOperation.h"

namespace engine {

// Builds navigation mesh data from sources inside a box. The box is in the
// data's own space (`position`/`rotation` map it into the world); the mesh
// is cut into tiles of settings.tileSize cells that are built in parallel on
// BuildThreadPool. Updates rebuild only the tiles whose inputs changed.
//
// Voxel budget: a build whose box needs more voxels (cells in x and z times
// layers of half a cell in y) than voxelBudget() is refused with an error
// before anything is allocated. Default 2^31 voxels, about 10 s of build on
// one core; a 10 km box at voxel size 0.1 needs 10^13.
class NavMeshBuilder {
 public:
  static constexpr std::uint64_t kDefaultVoxelBudget = 1ull << 31;

  static void CollectSources(const Bounds& includedWorldBounds, int includedLayerMask, int defaultArea,
                             const std::vector<NavMeshBuildMarkup>& markups,
                             std::vector<NavMeshBuildSource>& results);

  // nullptr (error logged) when refused; an empty data for an empty box or
  // no sources (warning logged).
  static Ref<NavMeshData> BuildNavMeshData(const NavMeshBuildSettings& buildSettings,
                                           const std::vector<NavMeshBuildSource>& sources,
                                           const Bounds& localBounds, const Vector3& position,
                                           const Quaternion& rotation,
                                           const std::vector<NavMeshLinkData>& links = {});
  // Rebuilds `data` now; false (error logged, data unchanged) when refused.
  static bool UpdateNavMeshData(NavMeshData* data, const NavMeshBuildSettings& buildSettings,
                                const std::vector<NavMeshBuildSource>& sources, const Bounds& localBounds);
  // The same on the navigation worker; see NavMeshUpdateQueue. nullptr when refused.
  static Ref<NavMeshUpdateOperation> UpdateNavMeshDataAsync(NavMeshData* data,
                                                            const NavMeshBuildSettings& buildSettings,
                                                            const std::vector<NavMeshBuildSource>& sources,
                                                            const Bounds& localBounds);
  // Replaces the data's links and rebuilds the tiles they start in.
  static bool SetLinks(NavMeshData* data, const std::vector<NavMeshLinkData>& links,
                       const std::vector<NavMeshBuildSource>& sources);
  // Blocks until no asynchronous update is running or waiting (their
  // results arrive at the next frame start). For tests and tools.
  static void WaitForAsyncUpdates();

  static std::uint64_t voxelBudget();
  static void setVoxelBudget(std::uint64_t voxels);
  // Threads a build uses, the caller included.
  static int buildThreads();
  static void setBuildThreads(int threads);
};

}  // namespace engine
