#pragma once

#include <cstdint>
#include <vector>

#include "engine/navigation/NavMeshBuildSettings.h"
#include "engine/navigation/NavMeshInputMesh.h"

namespace engine {

// The link as baked into a tile: Detour area and flags already chosen.
struct NavMeshTileLink {
  float positions[6];
  float radius;
  unsigned char area;
  unsigned short flags;
  bool bidirectional;
  unsigned int userId;
};

// What one tile is built from. The meshes are the whole build's; `meshes`
// lists the indices of those that touch this tile.
struct NavMeshTileInput {
  const NavMeshBuildSettings* settings = nullptr;
  const std::vector<NavMeshInputMesh>* allMeshes = nullptr;
  std::vector<int> meshes;
  std::vector<NavMeshTileLink> links;
  int tileX = 0;
  int tileZ = 0;
  float bmin[3] = {0, 0, 0};  // the tile's own box, without the border
  float bmax[3] = {0, 0, 0};
};

// One tile through the whole voxel pipeline (rasterise, filter, regions,
// contours, polygons, detail) into Detour tile bytes. Plain function of its
// input: the same input gives the same bytes on any thread.
class NavMeshTileBuilder {
 public:
  // Empty when the tile holds no walkable polygon.
  static std::vector<unsigned char> Build(const NavMeshTileInput& input);
  // Border cells around a tile so that walls near its edge are seen.
  static int BorderCells(const NavMeshBuildSettings& settings);
  // Detour area number for an engine area; 0xff when not walkable.
  static unsigned char DetourArea(int area);
  // Polygon flags of an area: one bit each for areas 0..14, bit 15 shared by
  // the rest (Detour flags are 16 bits; queries filter by them).
  static unsigned short AreaFlags(int area);
  static unsigned short MaskFlags(int areaMask);
};

}  // namespace engine
