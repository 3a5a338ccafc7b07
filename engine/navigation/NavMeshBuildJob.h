#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/math/Bounds.h"
#include "engine/math/Quaternion.h"
#include "engine/navigation/NavMeshBuildSource.h"
#include "engine/navigation/NavMeshData.h"
#include "engine/navigation/NavMeshTileBuilder.h"

namespace engine {

// One build or update, taken off the scene on the main thread so that Run
// can go on any thread: the sources as plain copies, the tiles from before
// (reused where their inputs hash the same), and the result once run.
class NavMeshBuildJob {
 public:
  // Checks the settings and the voxel budget before anything is allocated;
  // nullptr and `error` set when refused.
  static std::unique_ptr<NavMeshBuildJob> Create(const NavMeshBuildSettings& settings,
                                                 const std::vector<NavMeshBuildSource>& sources,
                                                 const Bounds& localBounds, const Vector3& position,
                                                 const Quaternion& rotation, const NavMeshData* previous,
                                                 const std::vector<NavMeshLinkData>* links, std::string& error);

  // Voxels (cells times layers) a box needs at a voxel size.
  static double VoxelCount(const Bounds& bounds, const NavMeshBuildSettings& settings);

  // The heavy part: triangulate, then build the changed tiles over the pool.
  void Run();
  // Main thread: the result into `data`.
  void ApplyTo(NavMeshData& data);

  bool noSources() const noexcept { return sources_.empty(); }

 private:
  NavMeshBuildJob() = default;
  void AssignLinks(std::vector<std::vector<NavMeshTileLink>>& perTile) const;
  NavMeshTileInput TileInput(int x, int z) const;
  std::uint64_t TileHash(const NavMeshTileInput& input) const;

  NavMeshBuildSettings settings_;
  Bounds bounds_;
  Vector3 position_;
  Quaternion rotation_;
  int tilesX_ = 0;
  int tilesZ_ = 0;
  std::vector<NavMeshBuildSource> sources_;
  std::vector<NavMeshLinkData> links_;
  std::vector<unsigned char> linkAreas_;
  std::vector<NavMeshTile> previous_;
  std::vector<NavMeshInputMesh> meshes_;
  std::vector<NavMeshTile> tiles_;
  NavMeshBuildStats stats_;
};

}  // namespace engine
