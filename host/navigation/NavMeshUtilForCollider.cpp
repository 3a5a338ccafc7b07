/*
 * Builds a navigation mesh from scene colliders plus geometry supplied by the ExternSources
 * callback, and refreshes it at run time. Start and the LateUpdate timer both go through
 * TryToBuildORUpdate. Without data the build is synchronous; afterwards a routine updates the same
 * navData asynchronously, and success ends in registering the data as a fresh instance. Two dirty
 * flags decide when the cached collider and extern sources are gathered again. A request that
 * arrives during a running update is dropped.
 */
#include "host/navigation/NavMeshUtilForCollider.h"

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/math/Quaternion.h"
#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavMeshBuilder.h"
#include "engine/navigation/NavMeshUpdateOperation.h"
#include "engine/physics/Collider.h"

namespace Velmora::Util {

using engine::NavMeshBuildSource;

void NavMeshUtilForCollider::Start() {
  // Set before the build, because GetBuildSources reads it to decide whether to collect colliders.
  bBaseBuildSourcesCorrupted = true;
  if (bAutoBuildOnStart) TryToBuildORUpdate(false, nullptr);
}

void NavMeshUtilForCollider::LateUpdate() {
  if (!bAutoGlobalUpdateNavMesh || !isTimeToUpdate()) return;
  TryToBuildORUpdate(true, nullptr);
  // The time moves on even if the request was dropped, so the next try waits a full interval.
  UpdateLastRefreshTime();
}

void NavMeshUtilForCollider::OnDestroy() {
  Singleton::OnDestroy();
  // Stopped before the instance is removed, since the routine's last steps could otherwise
  // register the data again.
  StopUpdateNavmeshDataRoutine();
  RemoveInstanceData();
}

void NavMeshUtilForCollider::TryToBuildORUpdate(bool ExternSourceUpdate, engine::Transform* exceptionalExtern) {
  NavMeshUtilForCollider* util = instance();
  if (util == nullptr) return;
  // The flag outlives a dropped request, so the next accepted one still fetches the new extern
  // geometry.
  if (ExternSourceUpdate) util->bExternBuildSourcesCorrupted = true;
  util->BuildORUpdate(exceptionalExtern);
}

void NavMeshUtilForCollider::BuildORUpdate(engine::Transform* exceptionalExtern) {
  // A build that yields no data leaves navData empty, and the next request then tries a full build
  // again.
  if (!navData) {
    ReBuildAll(exceptionalExtern);
  } else if (!updateRoutine.IsValid()) {
    UpdateNavmeshData(exceptionalExtern);
  }
}

void NavMeshUtilForCollider::ReBuildAll(engine::Transform* exceptionalExtern) {
  navData = BuildNavMeshData(GetBuildSources(exceptionalExtern), exceptionalExtern);
  AddNavMeshData();
}

void NavMeshUtilForCollider::UpdateNavmeshData(engine::Transform* exceptionalExtern) {
  // Numbers each routine so an early end can be recognised. If request 3 is refused,
  // finishedTicket_ is already 3 after StartRoutine, the handle is not stored, and BuildORUpdate
  // stays open for the next request.
  const std::uint64_t ticket = ++routineTicket_;
  const engine::RoutineHandle handle =
      StartRoutine(UpdateRoutine(engine::Ref<engine::Transform>(exceptionalExtern), ticket));
  // A refused request ends before StartRoutine returns; its handle is stale.
  if (finishedTicket_ != ticket) updateRoutine = handle;
}

engine::Routine NavMeshUtilForCollider::UpdateRoutine(engine::Ref<engine::Transform> exceptionalExtern,
                                                      std::uint64_t ticket) {
  // This raw pointer is used only before the await, as the object may die while the update runs.
  engine::Transform* origin = engine::IsAlive(exceptionalExtern.get()) ? exceptionalExtern.get() : nullptr;
  const std::vector<NavMeshBuildSource> sources = GetBuildSources(origin);
  engine::Ref<engine::NavMeshUpdateOperation> operation =
      navData ? engine::NavMeshBuilder::UpdateNavMeshDataAsync(navData.get(), GetSettings(), sources, GetBounds(origin))
              : nullptr;
  if (operation) co_await operation;
  // A refused update (the builder logged why) or one whose data died leaves the world as it was.
  if (operation && operation->succeeded()) {
    AddNavMeshData();
    engine::Debug::Log("Navmesh update complete");
  }
  finishedTicket_ = ticket;
  // Only the newest routine clears the handle; an older one finishing late must not wipe its
  // successor's.
  if (ticket == routineTicket_) updateRoutine = {};
}

void NavMeshUtilForCollider::StopUpdateNavmeshDataRoutine() {
  if (updateRoutine.IsValid()) StopRoutine(updateRoutine);
  updateRoutine = {};
}

bool NavMeshUtilForCollider::KeepsColliderSource(const NavMeshBuildSource& source) const {
  const engine::Component* component = source.component.get();
  if (!engine::IsAlive(component)) return false;
  const engine::GameObject* object = component->gameObject();
  if (object == nullptr || !object->activeInHierarchy() || !targetLayerMask.Contains(object->layer())) return false;
  // A component that is not a collider passes; a collider passes only if it is not a trigger.
  const auto* collider = dynamic_cast<const engine::Collider*>(component);
  return collider == nullptr || !collider->isTrigger();
}

namespace {

// With an exceptional transform only sources of other objects count: the
// character's own extra geometry must not block its own way.
bool KeepsExternSource(const NavMeshBuildSource& source, const engine::Transform* exceptionalExtern) {
  if (exceptionalExtern == nullptr) return true;
  // With an exceptional transform, a source without a live component is dropped, because its owner
  // cannot be checked.
  const engine::Component* component = source.component.get();
  if (!engine::IsAlive(component)) return false;
  const engine::Transform* where = component->transform();
  return where != nullptr && !where->IsChildOf(exceptionalExtern);
}

}  // namespace

std::vector<NavMeshBuildSource> NavMeshUtilForCollider::GetBuildSources(engine::Transform* exceptionalExtern) {
  // Colliders are collected once and cached, using the bounds of that moment. Later scene changes
  // show up only after the flag is set again.
  if (bBaseBuildSourcesCorrupted) {
    std::vector<NavMeshBuildSource> collected;
    engine::NavMeshBuilder::CollectSources(GetBounds(exceptionalExtern), targetLayerMask, 0, buildMarkups, collected);
    baseBuildSources.clear();
    for (NavMeshBuildSource& source : collected) {
      if (KeepsColliderSource(source)) baseBuildSources.push_back(std::move(source));
    }
    bBaseBuildSourcesCorrupted = false;
  }
  // Works on a copy, so extern sources do not pile up in the cached collider list.
  std::vector<NavMeshBuildSource> sources = baseBuildSources;
  // An exceptional transform forces a fresh fetch; otherwise the last extern list is reused until
  // the flag is set.
  if (ExternSources && (exceptionalExtern != nullptr || bExternBuildSourcesCorrupted)) {
    externCache_ = ExternSources();
    bExternBuildSourcesCorrupted = false;
  }
  // The cache stays unfiltered, so leaving out one character's geometry does not affect the next
  // caller.
  for (const NavMeshBuildSource& source : externCache_) {
    if (KeepsExternSource(source, exceptionalExtern)) sources.push_back(source);
  }
  return sources;
}

engine::Ref<engine::NavMeshData> NavMeshUtilForCollider::BuildNavMeshData(
    const std::vector<NavMeshBuildSource>& buildSource, engine::Transform* newOriginTransform) {
  // The origin transform shifts only the bounds; the data itself is placed at zero with no
  // rotation.
  return engine::NavMeshBuilder::BuildNavMeshData(GetSettings(), buildSource, GetBounds(newOriginTransform),
                                                  engine::Vector3::zero(), engine::Quaternion::identity());
}

engine::Ref<engine::NavMeshData> NavMeshUtilForCollider::BuildNavMeshData(
    const std::vector<NavMeshBuildSource>& buildSource, const engine::Vector3& position, float fSightRange) {
  const engine::Bounds cube(position, engine::Vector3(fSightRange, fSightRange, fSightRange));
  return engine::NavMeshBuilder::BuildNavMeshData(GetSettings(), buildSource, cube, engine::Vector3::zero(),
                                                  engine::Quaternion::identity());
}

void NavMeshUtilForCollider::AddNavMeshData() {
  if (!navData) return;
  // The old instance goes first, so this object keeps at most one registered.
  RemoveInstanceData();
  dataInstance = engine::NavMesh::AddNavMeshData(navData.get());
}

// Does not touch dataInstance: the caller must keep the returned id, as OnDestroy will not remove
// this instance. Null data gives 0.
int NavMeshUtilForCollider::AddNavMeshData(engine::NavMeshData* newData) {
  if (newData == nullptr) return 0;
  return engine::NavMesh::AddNavMeshData(newData).id;
}

void NavMeshUtilForCollider::RemoveInstanceData() {
  if (dataInstance.valid()) dataInstance.Remove();
  // Resetting the handle makes a repeated call do nothing.
  dataInstance = {};
}

engine::NavMeshBuildSettings NavMeshUtilForCollider::GetSettings() const {
  return engine::NavMesh::GetSettingsByID(iSettingID);
}

engine::Bounds NavMeshUtilForCollider::GetBounds(engine::Transform* newOriginTransform) const {
  // A live origin transform wins over a live staticCenterTransform, and vCentor is the fallback.
  // The size is vSize in each case.
  engine::Vector3 center = vCentor;
  if (engine::IsAlive(newOriginTransform)) {
    center = newOriginTransform->position();
  } else if (engine::IsAlive(staticCenterTransform.get())) {
    center = staticCenterTransform->position();
  }
  return engine::Bounds(center, vSize);
}

bool NavMeshUtilForCollider::isTimeToUpdate() const {
  // With a last refresh at 10 and an interval of 2, this turns true from time 12 on.
  return engine::Time::time() >= fLastRefreshTime + fRefreshInterval;
}

void NavMeshUtilForCollider::UpdateLastRefreshTime() { fLastRefreshTime = engine::Time::time(); }

}  // namespace Velmora::Util
