/*
 * Finds points, paths and straight lines on the meshes placed in NavMeshWorld, and keeps the table
 * of agent build settings. FindNearest starts the queries: it picks the instance nearest a world
 * point and gives a polygon and a point in that instance's space. SamplePosition, CalculatePath
 * and Raycast work on from there in local space and turn their results back to world space. The
 * settings table is one static vector shared by its callers, with no lock here.
 */
#include "engine/navigation/NavMesh.h"

#include <cfloat>
#include <limits>

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include "engine/core/Debug.h"
#include "engine/navigation/NavMeshAreaCosts.h"
#include "engine/navigation/NavMeshQueryFilter.h"
#include "engine/navigation/NavMeshWorld.h"

namespace engine {
namespace {

// Sizes the polygon buffers on the stack. Detour fills a buffer that is too small from the start
// onwards, so a longer route is cut at its far end and CalculatePath reports it as partial.
constexpr int kMaxPathPolygons = 512;
constexpr int kMaxCorners = 256;

// Built on the first call with one default entry, so it is ready whatever the order of static
// initialisation. No function here takes entries out.
std::vector<NavMeshBuildSettings>& SettingsTable() {
  static std::vector<NavMeshBuildSettings> table{NavMeshBuildSettings{}};
  return table;
}

void ToArray(const Vector3& v, float* out) { out[0] = v.x, out[1] = v.y, out[2] = v.z; }
Vector3 FromArray(const float* a) { return {a[0], a[1], a[2]}; }

// Gives the polygon's area as a single bit: area 3 becomes 1 << 3 = 8. A reference that no longer
// resolves, or an area of 32 or more, which has no bit in an int, gives 0.
int AreaMaskOf(const dtNavMesh& mesh, dtPolyRef ref) {
  const dtMeshTile* tile = nullptr;
  const dtPoly* poly = nullptr;
  if (dtStatusFailed(mesh.getTileAndPolyByRef(ref, &tile, &poly))) return 0;
  const int area = poly->getArea();
  return area < 32 ? 1 << area : 0;
}

void Miss(NavMeshHit& hit) {
  hit = NavMeshHit{};
  hit.position = Vector3::positiveInfinity();
  hit.distance = std::numeric_limits<float>::infinity();
}

}  // namespace

// Handles are plain values that can outlive their instance, so the world is asked each time
// instead of trusting the id. Id 0 is the empty handle.
bool NavMeshDataInstance::valid() const { return id != 0 && NavMeshWorld::Instance().Contains(id); }
void NavMeshDataInstance::Remove() { NavMesh::RemoveNavMeshData(*this); }

NavMeshDataInstance NavMesh::AddNavMeshData(NavMeshData* data) {
  if (!IsAlive(data)) return AddNavMeshData(data, Vector3::zero(), Quaternion::identity());
  return AddNavMeshData(data, data->position(), data->rotation());
}

NavMeshDataInstance NavMesh::AddNavMeshData(NavMeshData* data, const Vector3& position, const Quaternion& rotation) {
  return NavMeshDataInstance{NavMeshWorld::Instance().Add(Ref<NavMeshData>(data), position, rotation)};
}

void NavMesh::RemoveNavMeshData(NavMeshDataInstance handle) { NavMeshWorld::Instance().Remove(handle.id); }
void NavMesh::RemoveAllNavMeshData() { NavMeshWorld::Instance().RemoveAll(); }

// Asks each instance for its nearest polygon in its own space and keeps the closest. The extents
// are not rotated, so the search box lies along the instance's axes. With no match the result is
// null, polygon is 0 and localPoint is left as it was.
NavMeshInstance* NavMesh::FindNearest(const Vector3& world, const Vector3& extents, int areaMask,
                                      unsigned int& polygon, Vector3& localPoint) {
  const NavMeshQueryFilter filter(areaMask);
  NavMeshInstance* best = nullptr;
  float bestDistance = FLT_MAX;
  polygon = 0;
  for (const auto& instance : NavMeshWorld::Instance().instances()) {
    const Vector3 local = instance->ToLocal(world);
    float p[3], e[3], nearest[3];
    ToArray(local, p);
    ToArray(extents, e);
    dtPolyRef ref = 0;
    if (dtStatusFailed(instance->query()->findNearestPoly(p, e, &filter.detour(), &ref, nearest)) || ref == 0)
      continue;
    const float distance = (FromArray(nearest) - local).sqrMagnitude();
    // Strictly less, so on a tie the instance that comes first in the world's list wins.
    if (distance < bestDistance) {
      bestDistance = distance;
      best = instance.get();
      polygon = ref;
      localPoint = FromArray(nearest);
    }
  }
  return best;
}

bool NavMesh::SamplePosition(const Vector3& sourcePosition, NavMeshHit& hit, float maxDistance, int areaMask) {
  Miss(hit);
  // Written as a negation so that NaN is turned away along with zero and negative distances.
  if (!(maxDistance > 0.0f)) return false;
  unsigned int ref = 0;
  Vector3 local;
  NavMeshInstance* instance =
      FindNearest(sourcePosition, {maxDistance, maxDistance, maxDistance}, areaMask, ref, local);
  if (instance == nullptr) return false;
  const Vector3 world = instance->ToWorld(local);
  const float distance = Vector3::Distance(world, sourcePosition);
  // The search box reaches further at its corners than maxDistance: with 2 on each axis a corner
  // is about 3.46 away. This check cuts the box down to a sphere.
  if (distance > maxDistance) return false;
  hit.position = world;
  hit.normal = Vector3::up();
  hit.distance = distance;
  hit.mask = AreaMaskOf(*instance->mesh(), ref);
  hit.hit = true;
  return true;
}

bool NavMesh::CalculatePath(const Vector3& sourcePosition, const Vector3& targetPosition, int areaMask,
                            NavMeshPath& path) {
  path.ClearCorners();
  unsigned int startRef = 0;
  Vector3 startLocal;
  NavMeshInstance* instance = FindNearest(sourcePosition, kQueryExtents, areaMask, startRef, startLocal);
  if (instance == nullptr) return false;
  const NavMeshQueryFilter filter(areaMask);
  dtNavMeshQuery& query = *instance->query();
  float start[3], end[3], e[3], nearestEnd[3];
  ToArray(startLocal, start);
  ToArray(instance->ToLocal(targetPosition), end);
  ToArray(kQueryExtents, e);
  dtPolyRef endRef = 0;
  query.findNearestPoly(end, e, &filter.detour(), &endRef, nearestEnd);
  if (endRef == 0) return false;

  dtPolyRef polygons[kMaxPathPolygons];
  int polygonCount = 0;
  const dtStatus status =
      query.findPath(startRef, endRef, start, nearestEnd, &filter.detour(), polygons, &polygonCount, kMaxPathPolygons);
  if (dtStatusFailed(status) || polygonCount == 0) return false;
  // The last polygon differs from endRef when the end cannot be reached or the buffer ran full;
  // either way the path stops short.
  const bool partial = polygons[polygonCount - 1] != endRef || dtStatusDetail(status, DT_PARTIAL_RESULT);
  // The end point must lie on the last polygon of the corridor, so for a partial path it is moved
  // to the nearest point there before the corners are worked out.
  if (partial) query.closestPointOnPoly(polygons[polygonCount - 1], nearestEnd, nearestEnd, nullptr);

  float corners[kMaxCorners * 3];
  int cornerCount = 0;
  query.findStraightPath(start, nearestEnd, polygons, polygonCount, corners, nullptr, nullptr, &cornerCount,
                         kMaxCorners);
  std::vector<Vector3>& out = path.mutableCorners();
  out.resize(static_cast<std::size_t>(cornerCount));
  for (int i = 0; i < cornerCount; ++i) out[i] = instance->ToWorld(FromArray(corners + i * 3));
  path.setStatus(partial ? NavMeshPathStatus::PathPartial : NavMeshPathStatus::PathComplete);
  return cornerCount > 0;
}

bool NavMesh::Raycast(const Vector3& sourcePosition, const Vector3& targetPosition, NavMeshHit& hit, int areaMask) {
  unsigned int startRef = 0;
  Vector3 startLocal;
  NavMeshInstance* instance = FindNearest(sourcePosition, kQueryExtents, areaMask, startRef, startLocal);
  if (instance == nullptr) {
    hit = NavMeshHit{};
    hit.position = sourcePosition;
    hit.hit = true;
    return true;
  }
  const NavMeshQueryFilter filter(areaMask);
  float start[3], end[3], t = 0.0f, normal[3] = {0, 0, 0};
  ToArray(startLocal, start);
  const Vector3 endLocal = instance->ToLocal(targetPosition);
  ToArray(endLocal, end);
  dtPolyRef polygons[kMaxPathPolygons];
  int count = 0;
  instance->query()->raycast(startRef, start, end, &filter.detour(), &t, normal, polygons, &count, kMaxPathPolygons);
  hit = NavMeshHit{};
  hit.mask = AreaMaskOf(*instance->mesh(), startRef);
  // Detour sets t to FLT_MAX when no wall was met; otherwise t is the fraction of the way to the
  // target.
  if (t == FLT_MAX) {
    hit.position = targetPosition;
    hit.distance = Vector3::Distance(sourcePosition, targetPosition);
    return false;
  }
  // With a start at x = 0, a target at x = 10 and t = 0.4 the hit is at x = 4. Height is
  // interpolated along the same line, not read from the surface.
  const Vector3 local = Vector3::LerpUnclamped(startLocal, endLocal, t);
  hit.position = instance->ToWorld(local);
  hit.normal = instance->DirectionToWorld(FromArray(normal));
  hit.distance = Vector3::Distance(instance->ToWorld(startLocal), hit.position);
  hit.hit = true;
  return true;
}

float NavMesh::GetAreaCost(int area) { return NavMeshAreaCosts::GetAreaCost(area); }
void NavMesh::SetAreaCost(int area, float cost) { NavMeshAreaCosts::SetAreaCost(area, cost); }

NavMeshBuildSettings NavMesh::GetSettingsByID(int agentTypeID) {
  for (const NavMeshBuildSettings& s : SettingsTable())
    if (s.agentTypeID == agentTypeID) return s;
  Debug::LogWarningFormat("NavMesh: no agent settings with id %d; the defaults serve", agentTypeID);
  NavMeshBuildSettings fallback;
  // The id -1 lets a caller tell this fallback from the entry asked for.
  fallback.agentTypeID = -1;
  return fallback;
}

NavMeshBuildSettings NavMesh::CreateSettings() {
  NavMeshBuildSettings settings;
  int id = 0;
  // One above the highest id in use, so gaps are not filled: ids 0, 1 and 4 give 5.
  for (const NavMeshBuildSettings& s : SettingsTable()) id = std::max(id, s.agentTypeID + 1);
  settings.agentTypeID = id;
  SettingsTable().push_back(settings);
  return settings;
}

// Replaces the entry with the same id, or appends the settings under their own id when there is
// none.
void NavMesh::SetSettings(const NavMeshBuildSettings& settings) {
  for (NavMeshBuildSettings& s : SettingsTable())
    if (s.agentTypeID == settings.agentTypeID) {
      s = settings;
      return;
    }
  SettingsTable().push_back(settings);
}

int NavMesh::GetSettingsCount() { return static_cast<int>(SettingsTable().size()); }

}  // namespace engine
