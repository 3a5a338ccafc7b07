#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/LayerMask.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/Transform.h"
#include "engine/math/Bounds.h"
#include "engine/math/Vector3.h"
#include "engine/navigation/NavMeshBuildMarkup.h"
#include "engine/navigation/NavMeshBuildSettings.h"
#include "engine/navigation/NavMeshBuildSource.h"
#include "engine/navigation/NavMeshData.h"
#include "engine/navigation/NavMeshDataInstance.h"
#include "host/luaservices/Singleton.h"
#include "host/navigation/NavMeshBuildSources.h"

namespace Velmora::Util {

// The world's navigation mesh, built from the physics colliders inside a box
// and rebuilt on the navigation worker when asked (or on a timer). Collider
// sources are cached until marked stale; at most one update runs at a time.
class NavMeshUtilForCollider : public Corvane::Singleton<NavMeshUtilForCollider> {
  ENGINE_OBJECT(NavMeshUtilForCollider, Corvane::Singleton<NavMeshUtilForCollider>)

 public:
  NavMeshUtilForCollider() = default;
  std::uint32_t UsedHooks() const override { return engine::FrameHooks::LateUpdate; }
  void Start() override;
  void LateUpdate() override;
  void OnDestroy() override;

  // Ignored without the singleton (none is created for it).
  static void TryToBuildORUpdate(bool ExternSourceUpdate, engine::Transform* exceptionalExtern);

  // Builds now without a mesh, else starts an update unless one runs.
  void BuildORUpdate(engine::Transform* exceptionalExtern);
  void ReBuildAll(engine::Transform* exceptionalExtern);
  // Starts an update routine even when one is running.
  void UpdateNavmeshData(engine::Transform* exceptionalExtern);
  void StopUpdateNavmeshDataRoutine();
  void CorruptBaseSources() { bBaseBuildSourcesCorrupted = true; }

  std::vector<engine::NavMeshBuildSource> GetBuildSources(engine::Transform* exceptionalExtern);
  engine::Ref<engine::NavMeshData> BuildNavMeshData(const std::vector<engine::NavMeshBuildSource>& buildSource,
                                                    engine::Transform* newOriginTransform);
  // A cube of edge fSightRange around position.
  engine::Ref<engine::NavMeshData> BuildNavMeshData(const std::vector<engine::NavMeshBuildSource>& buildSource,
                                                    const engine::Vector3& position, float fSightRange);
  // Puts navData in the world in place of the old instance.
  void AddNavMeshData();
  // Adds newData as a further instance and answers its id (0 for none);
  // the caller removes it.
  int AddNavMeshData(engine::NavMeshData* newData);
  void RemoveInstanceData();
  engine::NavMeshBuildSettings GetSettings() const;
  engine::Bounds GetBounds(engine::Transform* newOriginTransform) const;
  bool isTimeToUpdate() const;
  void UpdateLastRefreshTime();

  engine::Ref<engine::Transform> staticCenterTransform;
  engine::Vector3 vCentor{0, 0, 0};
  engine::Vector3 vSize{10, 10, 10};
  engine::LayerMask targetLayerMask{-1};
  int iSettingID = 0;
  engine::Ref<engine::NavMeshData> navData;
  engine::NavMeshDataInstance dataInstance;
  std::vector<engine::NavMeshBuildMarkup> buildMarkups;
  std::vector<engine::NavMeshBuildSource> baseBuildSources;
  NavMeshBuildSources ExternSources;
  bool bBaseBuildSourcesCorrupted = true;
  bool bExternBuildSourcesCorrupted = true;
  engine::RoutineHandle updateRoutine;
  bool bAutoBuildOnStart = true;
  bool bAutoGlobalUpdateNavMesh = false;
  float fRefreshInterval = 0.25f;  // seconds
  float fLastRefreshTime = 0.0f;

 private:
  engine::Routine UpdateRoutine(engine::Ref<engine::Transform> exceptionalExtern, std::uint64_t ticket);
  bool KeepsColliderSource(const engine::NavMeshBuildSource& source) const;

  // The delegate's last answer: an update that does not ask it again still
  // builds with the extra geometry instead of dropping it from the mesh.
  std::vector<engine::NavMeshBuildSource> externCache_;
  std::uint64_t routineTicket_ = 0;
  std::uint64_t finishedTicket_ = 0;
};

}  // namespace Velmora::Util
