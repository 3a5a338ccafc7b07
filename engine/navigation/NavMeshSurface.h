#pragma once

#include "engine/core/Behaviour.h"
#include "engine/math/Vector3.h"
#include "engine/navigation/NavMeshBuilder.h"
#include "engine/navigation/NavMeshDataInstance.h"

namespace engine {

// Builds a navigation mesh from the colliders in a box around its object
// (`center` and `size` in the object's space, axis-aligned in the world)
// and keeps it in the world while enabled. Builds only on request.
class NavMeshSurface : public Behaviour {
  ENGINE_OBJECT(NavMeshSurface, Behaviour)

 public:
  NavMeshSurface();
  std::uint32_t UsedHooks() const override { return FrameHooks::None; }
  void OnEnable() override;
  void OnDisable() override;

  int agentTypeID = 0;
  Vector3 center{0, 2, 0};
  Vector3 size{10, 10, 10};
  int layerMask = -1;
  int defaultArea = 0;
  bool overrideVoxelSize = false;
  float voxelSize = 0.1667f;
  bool overrideTileSize = false;
  int tileSize = 256;

  NavMeshData* navMeshData() const noexcept { return data_.get(); }
  // Collects, builds and replaces the mesh in the world now.
  void BuildNavMesh();
  // Rebuilds the changed tiles on the navigation worker; builds now when
  // there is no mesh yet.
  Ref<NavMeshUpdateOperation> UpdateNavMesh();
  void RemoveData();
  void AddData();
  NavMeshBuildSettings GetBuildSettings() const;
  Bounds GetBuildBounds() const;

 private:
  std::vector<NavMeshBuildSource> CollectSources() const;

  Ref<NavMeshData> data_;
  NavMeshDataInstance instance_;
};

}  // namespace engine
