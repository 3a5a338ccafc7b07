#pragma once

#include <vector>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/navigation/NavMeshBuildSettings.h"
#include "engine/navigation/NavMeshData.h"
#include "engine/navigation/NavMeshDataInstance.h"
#include "engine/navigation/NavMeshHit.h"
#include "engine/navigation/NavMeshPath.h"

namespace engine {

class NavMeshInstance;

// The world's navigation mesh: added data instances and queries over them.
// Instances are separate meshes; a path or raycast stays on the instance
// its start lies on. Path ends are looked for within kQueryExtents.
class NavMesh {
 public:
  static constexpr int AllAreas = -1;
  // Half extents around a path's start and end in which the mesh is looked for.
  static constexpr Vector3 kQueryExtents{1.0f, 2.0f, 1.0f};

  static NavMeshDataInstance AddNavMeshData(NavMeshData* data);
  static NavMeshDataInstance AddNavMeshData(NavMeshData* data, const Vector3& position, const Quaternion& rotation);
  static void RemoveNavMeshData(NavMeshDataInstance handle);
  static void RemoveAllNavMeshData();

  // The nearest mesh point within maxDistance of sourcePosition.
  static bool SamplePosition(const Vector3& sourcePosition, NavMeshHit& hit, float maxDistance, int areaMask);
  // False (status PathInvalid, no corners) when the start or the end has no
  // mesh near it; an end the start cannot reach gives a PathPartial path
  // to the nearest reachable point.
  static bool CalculatePath(const Vector3& sourcePosition, const Vector3& targetPosition, int areaMask,
                            NavMeshPath& path);
  // True when the straight line along the mesh is blocked; hit holds where.
  // A start off the mesh counts as blocked at the start.
  static bool Raycast(const Vector3& sourcePosition, const Vector3& targetPosition, NavMeshHit& hit, int areaMask);

  static float GetAreaCost(int area);
  static void SetAreaCost(int area, float cost);

  // Agent settings by id; id 0 always exists with the defaults.
  static NavMeshBuildSettings GetSettingsByID(int agentTypeID);
  static NavMeshBuildSettings CreateSettings();
  static void SetSettings(const NavMeshBuildSettings& settings);
  static int GetSettingsCount();

  // The instance whose mesh lies nearest `world` within `extents`, and that
  // polygon (Detour reference) and point in the instance's space.
  static NavMeshInstance* FindNearest(const Vector3& world, const Vector3& extents, int areaMask,
                                      unsigned int& polygon, Vector3& localPoint);
};

}  // namespace engine
