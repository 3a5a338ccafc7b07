#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Object.h"
#include "engine/math/Bounds.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/navigation/NavMeshBuildSettings.h"
#include "engine/navigation/NavMeshLinkData.h"

namespace engine {

// One built tile: its place in the grid, the hash of what it was built from,
// and the Detour tile bytes (empty when nothing walkable lies in it).
struct NavMeshTile {
  int x = 0;
  int z = 0;
  std::uint64_t hash = 0;
  std::shared_ptr<const std::vector<unsigned char>> bytes;
};

// What the last build or update did.
struct NavMeshBuildStats {
  int tilesBuilt = 0;   // went through the voxel pipeline
  int tilesReused = 0;  // inputs unchanged: kept from before
};

// Built navigation mesh: a grid of tiles over `sourceBounds` (in the data's
// own space) and its default placement in the world. Added to the world
// through NavMesh::AddNavMeshData; the world copies the tiles, so one data
// can be added several times.
class NavMeshData : public Object {
  ENGINE_OBJECT(NavMeshData, Object)

 public:
  NavMeshData();

  const NavMeshBuildSettings& buildSettings() const noexcept { return settings_; }
  const Bounds& sourceBounds() const noexcept { return bounds_; }
  const Vector3& position() const noexcept { return position_; }
  void setPosition(const Vector3& position) { position_ = position; }
  const Quaternion& rotation() const noexcept { return rotation_; }
  void setRotation(const Quaternion& rotation) { rotation_ = rotation; }

  int tilesX() const noexcept { return tilesX_; }
  int tilesZ() const noexcept { return tilesZ_; }
  const std::vector<NavMeshTile>& tiles() const noexcept { return tiles_; }
  const std::vector<NavMeshLinkData>& links() const noexcept { return links_; }
  // No walkable polygon anywhere.
  bool empty() const;
  // Rises with every change of the tiles.
  std::uint64_t version() const noexcept { return version_; }
  const NavMeshBuildStats& lastBuild() const noexcept { return stats_; }
  // Tiles (grid x, z) that changed in the last build or update.
  const std::vector<std::pair<int, int>>& changedTiles() const noexcept { return changed_; }

 private:
  friend class NavMeshBuildJob;

  NavMeshBuildSettings settings_;
  Bounds bounds_;
  Vector3 position_;
  Quaternion rotation_ = Quaternion::identity();
  int tilesX_ = 0;
  int tilesZ_ = 0;
  std::vector<NavMeshTile> tiles_;  // row by row, tilesX_ * tilesZ_
  std::vector<NavMeshLinkData> links_;
  std::vector<std::pair<int, int>> changed_;
  NavMeshBuildStats stats_;
  std::uint64_t version_ = 0;
};

}  // namespace engine
