/*
 * Builds the Detour bytes of one navmesh tile from the triangles and links that touch it. Build
 * runs the Recast stages in order: rasterise, filter, compact, clear outlines, erode, split into
 * regions, trace contours, then make the polygon and detail meshes that ToDetour packs. Each stage
 * reads what the one before it left, so their order matters. Area numbers are stored plus one
 * inside Recast and brought back in ToDetour, while AreaFlags and MaskFlags must agree for query
 * filters to match the polygons.
 */
#include "engine/navigation/NavMeshTileBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include "engine/navigation/NavMeshAreas.h"

namespace engine {
namespace {

constexpr int kMaxVertsPerPoly = 6;

// One overload per Recast type, so each early return in Build frees what it holds with the
// matching call.
struct HeightfieldDelete {
  void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
  void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
  void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
  void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
  void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};
template <class T>
using Owned = std::unique_ptr<T, HeightfieldDelete>;

rcConfig MakeConfig(const NavMeshTileInput& input) {
  const NavMeshBuildSettings& s = *input.settings;
  rcConfig cfg;
  std::memset(&cfg, 0, sizeof cfg);
  cfg.cs = s.voxelSize;
  cfg.ch = s.cellHeight();
  cfg.walkableSlopeAngle = s.agentSlope;
  // Rounding is on the careful side: height and radius go up, climb goes down. With a cell height
  // of 0.1, an agent 1.85 high needs 19 cells, and a climb of 0.45 allows 4.
  cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));
  cfg.walkableClimb = static_cast<int>(std::floor(s.agentClimb / cfg.ch));
  cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
  // World lengths and areas become cells: at a voxel size of 0.25, 12 units are 48 cells and an
  // area of 20 is 320.
  cfg.maxEdgeLen = static_cast<int>(12.0f / cfg.cs);
  cfg.maxSimplificationError = 1.3f;
  cfg.minRegionArea = static_cast<int>(s.minRegionArea / (cfg.cs * cfg.cs));
  cfg.mergeRegionArea = static_cast<int>(20.0f / (cfg.cs * cfg.cs));
  cfg.maxVertsPerPoly = kMaxVertsPerPoly;
  cfg.tileSize = s.tileSize;
  cfg.borderSize = NavMeshTileBuilder::BorderCells(s);
  cfg.width = cfg.tileSize + cfg.borderSize * 2;
  cfg.height = cfg.tileSize + cfg.borderSize * 2;
  cfg.detailSampleDist = cfg.cs * 6.0f;
  cfg.detailSampleMaxError = cfg.ch;
  std::memcpy(cfg.bmin, input.bmin, sizeof cfg.bmin);
  std::memcpy(cfg.bmax, input.bmax, sizeof cfg.bmax);
  // The grid reaches past the tile on all four sides, so geometry next door shapes the surface and
  // erosion at the tile's edge. Without it neighbouring tiles would not meet.
  const float border = static_cast<float>(cfg.borderSize) * cfg.cs;
  cfg.bmin[0] -= border, cfg.bmin[2] -= border;
  cfg.bmax[0] += border, cfg.bmax[2] += border;
  return cfg;
}

bool Rasterize(rcContext& ctx, const NavMeshTileInput& input, const rcConfig& cfg, rcHeightfield& hf) {
  std::vector<unsigned char> areas;
  for (int index : input.meshes) {
    const NavMeshInputMesh& mesh = (*input.allMeshes)[index];
    const int vertexCount = static_cast<int>(mesh.vertices.size() / 3);
    const int triangleCount = static_cast<int>(mesh.triangles.size() / 3);
    // Triangles that stay at RC_NULL_AREA are still rasterised: steep or not-walkable geometry
    // blocks the space it fills.
    areas.assign(triangleCount, RC_NULL_AREA);
    const unsigned char area = NavMeshTileBuilder::DetourArea(mesh.area);
    if (area != 0xff) {
      rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, mesh.vertices.data(), vertexCount,
                              mesh.triangles.data(), triangleCount, areas.data());
      // Recast's codes are the Detour area plus one, so area 0 stays apart from "none".
      for (unsigned char& a : areas)
        if (a != RC_NULL_AREA) a = static_cast<unsigned char>(area + 1);
    }
    if (!rcRasterizeTriangles(&ctx, mesh.vertices.data(), vertexCount, mesh.triangles.data(), areas.data(),
                              triangleCount, hf, cfg.walkableClimb))
      return false;
  }
  return true;
}

std::vector<unsigned char> ToDetour(const NavMeshTileInput& input, const rcConfig& cfg, rcPolyMesh& pmesh,
                                    rcPolyMeshDetail& dmesh) {
  for (int i = 0; i < pmesh.npolys; ++i) {
    // Undoes the plus one from Rasterize: area 3 was stored as 4, becomes 3 again and gets flag 8.
    pmesh.areas[i] = static_cast<unsigned char>(pmesh.areas[i] - 1);
    pmesh.flags[i] = NavMeshTileBuilder::AreaFlags(pmesh.areas[i]);
  }
  std::vector<float> linkVerts;
  std::vector<float> linkRadii;
  std::vector<unsigned char> linkDirs, linkAreas;
  std::vector<unsigned short> linkFlags;
  std::vector<unsigned int> linkIds;
  for (const NavMeshTileLink& link : input.links) {
    // Six floats per link: the start point, then the end point.
    linkVerts.insert(linkVerts.end(), link.positions, link.positions + 6);
    linkRadii.push_back(link.radius);
    linkDirs.push_back(link.bidirectional ? DT_OFFMESH_CON_BIDIR : 0);
    linkAreas.push_back(link.area);
    linkFlags.push_back(link.flags);
    linkIds.push_back(link.userId);
  }
  const NavMeshBuildSettings& s = *input.settings;
  dtNavMeshCreateParams params;
  std::memset(&params, 0, sizeof params);
  params.verts = pmesh.verts;
  params.vertCount = pmesh.nverts;
  params.polys = pmesh.polys;
  params.polyAreas = pmesh.areas;
  params.polyFlags = pmesh.flags;
  params.polyCount = pmesh.npolys;
  params.nvp = pmesh.nvp;
  params.detailMeshes = dmesh.meshes;
  params.detailVerts = dmesh.verts;
  params.detailVertsCount = dmesh.nverts;
  params.detailTris = dmesh.tris;
  params.detailTriCount = dmesh.ntris;
  params.offMeshConVerts = linkVerts.data();
  params.offMeshConRad = linkRadii.data();
  params.offMeshConDir = linkDirs.data();
  params.offMeshConAreas = linkAreas.data();
  params.offMeshConFlags = linkFlags.data();
  params.offMeshConUserID = linkIds.data();
  params.offMeshConCount = static_cast<int>(input.links.size());
  // Detour takes these in world units, unlike the cell counts in `cfg`.
  params.walkableHeight = s.agentHeight;
  params.walkableRadius = s.agentRadius;
  params.walkableClimb = s.agentClimb;
  params.tileX = input.tileX;
  params.tileY = input.tileZ;
  params.tileLayer = 0;
  // Recast has already taken the border off the polygon mesh's box, so this is the tile itself;
  // `cfg` still holds the enlarged one.
  std::memcpy(params.bmin, pmesh.bmin, sizeof params.bmin);
  std::memcpy(params.bmax, pmesh.bmax, sizeof params.bmax);
  params.cs = cfg.cs;
  params.ch = cfg.ch;
  params.buildBvTree = true;
  unsigned char* data = nullptr;
  int size = 0;
  if (!dtCreateNavMeshData(&params, &data, &size)) return {};
  // The buffer comes from Detour's allocator, so it is copied out and released with dtFree.
  std::vector<unsigned char> bytes(data, data + size);
  dtFree(data);
  return bytes;
}

}  // namespace

int NavMeshTileBuilder::BorderCells(const NavMeshBuildSettings& settings) {
  // The agent's radius in cells plus 3 spare: radius 0.5 at voxel size 0.25 gives 5, so a tile of
  // 256 is rasterised 266 cells wide.
  return static_cast<int>(std::ceil(settings.agentRadius / settings.voxelSize)) + 3;
}

unsigned char NavMeshTileBuilder::DetourArea(int area) {
  // 0xff marks areas that must not be walked on, including numbers out of range; 0 cannot serve,
  // as it is a valid area.
  if (area == NavMeshAreas::kNotWalkable || area < 0 || area >= NavMeshAreas::kCount) return 0xff;
  return static_cast<unsigned char>(area);
}

unsigned short NavMeshTileBuilder::AreaFlags(int area) {
  // Detour has 16 flag bits, so areas from 15 upwards share the last one.
  return static_cast<unsigned short>(1u << std::min(std::max(area, 0), 15));
}

unsigned short NavMeshTileBuilder::MaskFlags(int areaMask) {
  const auto mask = static_cast<unsigned int>(areaMask);
  // Mirrors AreaFlags: bits 0 to 14 pass through, and any higher bit sets 0x8000. A mask of -1
  // gives 0xffff.
  return static_cast<unsigned short>((mask & 0x7fffu) | ((mask >> 15) != 0 ? 0x8000u : 0u));
}

std::vector<unsigned char> NavMeshTileBuilder::Build(const NavMeshTileInput& input) {
  // An empty result stands for a tile with nothing to walk on as well as for a failed stage;
  // NavMeshInstance::AddTile skips such tiles.
  if (input.meshes.empty()) return {};
  rcContext ctx(false);
  const rcConfig cfg = MakeConfig(input);
  Owned<rcHeightfield> hf(rcAllocHeightfield());
  if (!hf || !rcCreateHeightfield(&ctx, *hf, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch)) return {};
  if (!Rasterize(ctx, input, cfg, *hf)) return {};
  // Runs first because it can make spans walkable again, namely low obstacles within climbing
  // height; after the other two it could undo their work.
  rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *hf);
  rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf);
  rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *hf);

  Owned<rcCompactHeightfield> chf(rcAllocCompactHeightfield());
  if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf, *chf)) return {};
  hf.reset();
  // Before erosion, so agents keep their radius from cleared ground too.
  for (int index : input.meshes) {
    const NavMeshInputMesh& mesh = (*input.allMeshes)[index];
    // An outline needs at least three points of three floats. The cleared band ends one cell above
    // the source's top, which takes in the surface lying on it.
    if (mesh.outline.size() >= 9)
      rcMarkConvexPolyArea(&ctx, mesh.outline.data(), static_cast<int>(mesh.outline.size() / 3), mesh.bmin[1],
                           mesh.bmax[1] + cfg.ch, RC_NULL_AREA, *chf);
  }
  if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) return {};
  // The regions are grown from this distance field, so it has to exist before rcBuildRegions.
  if (!rcBuildDistanceField(&ctx, *chf)) return {};
  if (!rcBuildRegions(&ctx, *chf, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea)) return {};

  Owned<rcContourSet> cset(rcAllocContourSet());
  if (!cset || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset)) return {};
  if (cset->nconts == 0) return {};
  Owned<rcPolyMesh> pmesh(rcAllocPolyMesh());
  if (!pmesh || !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh)) return {};
  if (pmesh->npolys == 0) return {};
  Owned<rcPolyMeshDetail> dmesh(rcAllocPolyMeshDetail());
  // Heights are sampled from the compact heightfield again, so `chf` has to live until here.
  if (!dmesh || !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh))
    return {};
  return ToDetour(input, cfg, *pmesh, *dmesh);
}

}  // namespace engine
