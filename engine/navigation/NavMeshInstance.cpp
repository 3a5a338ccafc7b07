/*
 * Gives one placed navmesh data its own Detour mesh and query, plus a crowd once one is asked for.
 * Create records the data's version, tile grid and origin and copies the tiles in; Refresh
 * compares those records with the data and either does nothing, swaps the changed tiles or starts
 * over. The Detour objects work in the data's space, so points go through ToLocal and ToWorld.
 * Starting over frees mesh, query and crowd, so pointers taken earlier must be fetched again.
 */
#include "engine/navigation/NavMeshInstance.h"

#include <cstring>

#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include "engine/core/Debug.h"
#include "engine/navigation/NavMeshQueryFilter.h"

namespace engine {
namespace {

// Smallest number of bits that can index `value` items: 1 gives 0, 5 and 8 give 3.
int Log2Ceil(unsigned int value) {
  int bits = 0;
  while ((1u << bits) < value) ++bits;
  return bits;
}

}  // namespace

NavMeshInstance::NavMeshInstance(int id, Ref<NavMeshData> data, const Vector3& position, const Quaternion& rotation)
    : id_(id), data_(std::move(data)), position_(position), rotation_(rotation),
      inverse_(Quaternion::Inverse(rotation)) {
  Create();
}

NavMeshInstance::~NavMeshInstance() { Destroy(); }

bool NavMeshInstance::Create() {
  const NavMeshData& data = *data_;
  version_ = data.version();
  tilesX_ = data.tilesX();
  tilesZ_ = data.tilesZ();
  tileWidth_ = data.buildSettings().tileWorldSize();
  const Vector3 min = data.sourceBounds().min();
  origin_[0] = min.x, origin_[1] = min.y, origin_[2] = min.z;
  // Tile and polygon indices share 22 bits of a Detour reference: a 10 by 10 grid needs 7 bits,
  // which allows 128 tiles of up to 32768 polygons each. The tile share stops at 14 bits, leaving
  // 8 for polygons.
  const int tileBits = std::min(14, Log2Ceil(static_cast<unsigned int>(std::max(1, tilesX_ * tilesZ_))));
  dtNavMeshParams params;
  std::memset(&params, 0, sizeof params);
  std::memcpy(params.orig, origin_, sizeof origin_);
  params.tileWidth = tileWidth_;
  params.tileHeight = tileWidth_;
  params.maxTiles = 1 << tileBits;
  params.maxPolys = 1 << (22 - tileBits);
  mesh_ = dtAllocNavMesh();
  query_ = dtAllocNavMeshQuery();
  if (mesh_ == nullptr || query_ == nullptr || dtStatusFailed(mesh_->init(&params)) ||
      dtStatusFailed(query_->init(mesh_, kQueryNodes))) {
    Debug::LogError("NavMesh: could not set up the mesh of an added navmesh data");
    Destroy();
    return false;
  }
  for (const NavMeshTile& tile : data.tiles()) AddTile(tile);
  ReportLooseLinks();
  return true;
}

// The crowd goes first because it works on the mesh. Detour's free calls accept null, so a
// half-finished Create can end here too.
void NavMeshInstance::Destroy() {
  dtFreeCrowd(crowd_);
  dtFreeNavMeshQuery(query_);
  dtFreeNavMesh(mesh_);
  crowd_ = nullptr;
  query_ = nullptr;
  mesh_ = nullptr;
}

void NavMeshInstance::AddTile(const NavMeshTile& tile) {
  if (!tile.bytes || tile.bytes->empty()) return;
  // Detour writes its links into the tile bytes, so every instance owns a copy.
  const int size = static_cast<int>(tile.bytes->size());
  auto* copy = static_cast<unsigned char*>(dtAlloc(size, DT_ALLOC_PERM));
  std::memcpy(copy, tile.bytes->data(), tile.bytes->size());
  // With DT_TILE_FREE_DATA the mesh owns the copy only once addTile succeeds; after a failure it
  // is still ours to free.
  if (dtStatusFailed(mesh_->addTile(copy, size, DT_TILE_FREE_DATA, 0, nullptr))) {
    dtFree(copy);
    Debug::LogErrorFormat("NavMesh: tile %d,%d could not be added", tile.x, tile.z);
  }
}

bool NavMeshInstance::GridChanged() const {
  const NavMeshData& data = *data_;
  const Vector3 min = data.sourceBounds().min();
  // A missing mesh counts as changed, so Refresh tries Create again after a failed setup.
  return !ok() || data.tilesX() != tilesX_ || data.tilesZ() != tilesZ_ ||
         data.buildSettings().tileWorldSize() != tileWidth_ || min.x != origin_[0] || min.y != origin_[1] ||
         min.z != origin_[2];
}

void NavMeshInstance::Refresh() {
  const NavMeshData& data = *data_;
  if (data.version() == version_ && ok()) return;
  if (GridChanged()) {
    Destroy();
    Create();
    return;
  }
  version_ = data.version();
  for (const auto& [x, z] : data.changedTiles()) {
    // The old tile must leave first, since addTile refuses an occupied grid place. Tiles are
    // stored row by row: with tilesX_ 4, tile (1, 2) is entry 9.
    if (const dtTileRef ref = mesh_->getTileRefAt(x, z, 0)) mesh_->removeTile(ref, nullptr, nullptr);
    AddTile(data.tiles()[static_cast<std::size_t>(z * tilesX_ + x)]);
  }
  ReportLooseLinks();
}

void NavMeshInstance::ReportLooseLinks() const {
  const std::vector<NavMeshLinkData>& links = data_->links();
  if (links.empty()) return;
  const NavMeshQueryFilter filter(NavMeshQueryFilter::kAllAreas);
  const float climb = data_->buildSettings().agentClimb + data_->buildSettings().cellHeight() * 2.0f;
  for (std::size_t i = 0; i < links.size(); ++i) {
    // Half the link's width, but at least the agent's radius: width 2 with radius 0.5 searches 1
    // unit to each side.
    const float radius = std::max(links[i].width * 0.5f, data_->buildSettings().agentRadius);
    const float extents[3] = {radius, climb, radius};
    const Vector3 ends[2] = {links[i].startPosition, links[i].endPosition};
    for (int e = 0; e < 2; ++e) {
      dtPolyRef ref = 0;
      float nearest[3];
      const float p[3] = {ends[e].x, ends[e].y, ends[e].z};
      query_->findNearestPoly(p, extents, &filter.detour(), &ref, nearest);
      if (ref == 0)
        Debug::LogWarningFormat("NavMesh link %zu: its %s (%g, %g, %g) is not on the mesh; the link cannot be used", i,
                                e == 0 ? "start" : "end", ends[e].x, ends[e].y, ends[e].z);
    }
  }
}

dtCrowd* NavMeshInstance::crowd() {
  if (crowd_ != nullptr || !ok()) return crowd_;
  crowd_ = dtAllocCrowd();
  if (crowd_ == nullptr || !crowd_->init(kMaxAgents, data_->buildSettings().agentRadius * 2.0f, mesh_)) {
    dtFreeCrowd(crowd_);
    crowd_ = nullptr;
    Debug::LogError("NavMesh: could not set up agent steering");
    return nullptr;
  }
  // One low-cost avoidance setting: a few samples are enough for casual crowds.
  dtObstacleAvoidanceParams avoidance;
  std::memcpy(&avoidance, crowd_->getObstacleAvoidanceParams(0), sizeof avoidance);
  avoidance.velBias = 0.5f;
  avoidance.adaptiveDivs = 5;
  avoidance.adaptiveRings = 2;
  avoidance.adaptiveDepth = 1;
  crowd_->setObstacleAvoidanceParams(0, &avoidance);
  return crowd_;
}

// ToLocal undoes ToWorld in reverse order: first the position, then the rotation. Directions skip
// the position, and no scale is involved.
Vector3 NavMeshInstance::ToLocal(const Vector3& world) const { return inverse_ * (world - position_); }
Vector3 NavMeshInstance::ToWorld(const Vector3& local) const { return rotation_ * local + position_; }
Vector3 NavMeshInstance::DirectionToWorld(const Vector3& local) const { return rotation_ * local; }
Vector3 NavMeshInstance::DirectionToLocal(const Vector3& world) const { return inverse_ * world; }

}  // namespace engine
