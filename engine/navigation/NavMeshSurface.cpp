/*
 * Connects a component's build settings and bounds to the navmesh builder, and puts the result
 * into the world while the component is enabled. `data_` is the built mesh and `instance_` its
 * place in the world; disabling or RemoveData clears only the latter, so AddData can restore the
 * mesh without a build.
 */
#include "engine/navigation/NavMeshSurface.h"

#include "engine/core/Transform.h"
#include "engine/navigation/NavMesh.h"

namespace engine {

NavMeshSurface::NavMeshSurface() = default;

void NavMeshSurface::OnEnable() { AddData(); }
void NavMeshSurface::OnDisable() { NavMesh::RemoveNavMeshData(instance_), instance_ = {}; }

NavMeshBuildSettings NavMeshSurface::GetBuildSettings() const {
  NavMeshBuildSettings settings = NavMesh::GetSettingsByID(agentTypeID);
  if (overrideVoxelSize) settings.voxelSize = voxelSize;
  if (overrideTileSize) settings.tileSize = tileSize;
  return settings;
}

Bounds NavMeshSurface::GetBuildBounds() const { return Bounds(transform()->TransformPoint(center), size); }

std::vector<NavMeshBuildSource> NavMeshSurface::CollectSources() const {
  std::vector<NavMeshBuildSource> sources;
  NavMeshBuilder::CollectSources(GetBuildBounds(), layerMask, defaultArea, {}, sources);
  return sources;
}

void NavMeshSurface::BuildNavMesh() {
  Ref<NavMeshData> built = NavMeshBuilder::BuildNavMeshData(GetBuildSettings(), CollectSources(), GetBuildBounds(),
                                                            Vector3::zero(), Quaternion::identity());
  // A failed build leaves the previous mesh in use.
  if (!built) return;
  // Must come before AddData, which does nothing while `instance_` is still valid.
  RemoveData();
  data_ = built;
  if (isActiveAndEnabled()) AddData();
}

Ref<NavMeshUpdateOperation> NavMeshSurface::UpdateNavMesh() {
  if (!data_) {
    BuildNavMesh();
    // Null here means that the build already ran, so there is no operation to wait for.
    return nullptr;
  }
  return NavMeshBuilder::UpdateNavMeshDataAsync(data_.get(), GetBuildSettings(), CollectSources(), GetBuildBounds());
}

void NavMeshSurface::RemoveData() {
  NavMesh::RemoveNavMeshData(instance_);
  instance_ = {};
}

void NavMeshSurface::AddData() {
  if (!data_ || instance_.valid()) return;
  instance_ = NavMesh::AddNavMeshData(data_.get());
}

}  // namespace engine
