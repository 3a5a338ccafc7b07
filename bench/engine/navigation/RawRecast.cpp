/*
 * Runs the Recast pipeline once over the whole box and measures the Detour data it yields.
 * Triangles become voxel spans in a heightfield, which is filtered, compacted, eroded and split
 * into regions; contours, polygons and a detail mesh follow, and Detour packs them into one block.
 * Each stage reads the output of the one before, so the order is fixed, and each intermediate is
 * freed once no later stage needs it. Only the block's size leaves the function.
 */
#include "bench/engine/navigation/RawRecast.h"

#include <cmath>
#include <cstring>

#include <DetourAlloc.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

namespace bench {

int BuildSingleMesh(const std::vector<engine::NavMeshInputMesh>& meshes, const engine::Bounds& box,
                    const engine::NavMeshBuildSettings& s) {
  rcContext ctx(false);
  rcConfig cfg;
  std::memset(&cfg, 0, sizeof cfg);
  cfg.cs = s.voxelSize;
  cfg.ch = s.cellHeight();
  cfg.walkableSlopeAngle = s.agentSlope;
  // Height and radius round up and climb rounds down, so the voxel agent is never smaller or more
  // able than the real one. With cells 0.25 wide and 0.2 high, a radius of 0.6 takes 3 cells and a
  // climb of 0.5 takes 2.
  cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));
  cfg.walkableClimb = static_cast<int>(std::floor(s.agentClimb / cfg.ch));
  cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
  cfg.maxEdgeLen = static_cast<int>(12.0f / cfg.cs);
  cfg.maxSimplificationError = 1.3f;
  // Areas in world units become cell counts: at a cell size of 0.25, the merge area of 20 is 20 /
  // 0.0625 = 320 cells.
  cfg.minRegionArea = static_cast<int>(s.minRegionArea / (cfg.cs * cfg.cs));
  cfg.mergeRegionArea = static_cast<int>(20.0f / (cfg.cs * cfg.cs));
  cfg.maxVertsPerPoly = 6;
  cfg.detailSampleDist = cfg.cs * 6.0f;
  cfg.detailSampleMaxError = cfg.ch;
  const engine::Vector3 min = box.min(), max = box.max();
  cfg.bmin[0] = min.x, cfg.bmin[1] = min.y, cfg.bmin[2] = min.z;
  cfg.bmax[0] = max.x, cfg.bmax[1] = max.y, cfg.bmax[2] = max.z;
  rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);

  rcHeightfield* hf = rcAllocHeightfield();
  rcCreateHeightfield(&ctx, *hf, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch);
  std::vector<unsigned char> areas;
  for (const engine::NavMeshInputMesh& mesh : meshes) {
    const int nv = static_cast<int>(mesh.vertices.size() / 3);
    const int nt = static_cast<int>(mesh.triangles.size() / 3);
    // Marking only sets the triangles that are flat enough, so the reused buffer must go back to
    // null for each mesh or it would carry marks over from the last one.
    areas.assign(nt, RC_NULL_AREA);
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, mesh.vertices.data(), nv, mesh.triangles.data(), nt,
                            areas.data());
    rcRasterizeTriangles(&ctx, mesh.vertices.data(), nv, mesh.triangles.data(), areas.data(), nt, *hf,
                         cfg.walkableClimb);
  }
  // The filters compare neighbouring spans, so they run only after every mesh has been rasterized.
  rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *hf);
  rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf);
  rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *hf);
  rcCompactHeightfield* chf = rcAllocCompactHeightfield();
  rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf, *chf);
  rcFreeHeightField(hf);
  rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf);
  rcBuildDistanceField(&ctx, *chf);
  rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea);
  rcContourSet* cset = rcAllocContourSet();
  rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset);
  rcPolyMesh* pmesh = rcAllocPolyMesh();
  rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh);
  rcPolyMeshDetail* dmesh = rcAllocPolyMeshDetail();
  // The detail mesh samples heights from the compact heightfield, which is why that one is kept
  // until here.
  rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh);
  rcFreeCompactHeightfield(chf);
  rcFreeContourSet(cset);

  int size = 0;
  // Detour indexes vertices with 16 bits. A larger or empty mesh skips the packing and leaves the
  // size at 0.
  if (pmesh->npolys > 0 && pmesh->nverts < 0xffff) {
    for (int i = 0; i < pmesh->npolys; ++i) pmesh->flags[i] = 1;
    dtNavMeshCreateParams params;
    std::memset(&params, 0, sizeof params);
    params.verts = pmesh->verts;
    params.vertCount = pmesh->nverts;
    params.polys = pmesh->polys;
    params.polyAreas = pmesh->areas;
    params.polyFlags = pmesh->flags;
    params.polyCount = pmesh->npolys;
    params.nvp = pmesh->nvp;
    params.detailMeshes = dmesh->meshes;
    params.detailVerts = dmesh->verts;
    params.detailVertsCount = dmesh->nverts;
    params.detailTris = dmesh->tris;
    params.detailTriCount = dmesh->ntris;
    // These three are in world units, unlike the voxel counts of the same names in cfg.
    params.walkableHeight = s.agentHeight;
    params.walkableRadius = s.agentRadius;
    params.walkableClimb = s.agentClimb;
    std::memcpy(params.bmin, pmesh->bmin, sizeof params.bmin);
    std::memcpy(params.bmax, pmesh->bmax, sizeof params.bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;
    unsigned char* data = nullptr;
    if (dtCreateNavMeshData(&params, &data, &size)) dtFree(data);
  }
  rcFreePolyMesh(pmesh);
  rcFreePolyMeshDetail(dmesh);
  return size;
}

}  // namespace bench
