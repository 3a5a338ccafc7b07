#pragma once

#include <cstdint>
#include <string>

namespace engine {

// What a navigation mesh is built for (the agent) and how finely (the voxels).
// Lengths are in world units, angles in degrees.
struct NavMeshBuildSettings {
  int agentTypeID = 0;
  float agentRadius = 0.5f;   // > 0; walls are kept this far away
  float agentHeight = 2.0f;   // > 0; lower ceilings block the way
  float agentClimb = 0.4f;    // >= 0; steps up to this height are walkable
  float agentSlope = 45.0f;   // 0..89; steeper surfaces are not walkable
  float voxelSize = 0.1667f;  // cell size in x and z, > 0.01; cells are half as tall
  int tileSize = 256;         // cells per tile side, 16..1024
  float minRegionArea = 2.0f;  // islands smaller than this (square units) are dropped

  float cellHeight() const { return voxelSize * 0.5f; }
  float tileWorldSize() const { return voxelSize * static_cast<float>(tileSize); }

  // Empty when usable, else what is wrong (for the error line).
  std::string Validate() const;
  // Changes whenever a value that shapes the mesh changes.
  std::uint64_t Hash() const;
};

}  // namespace engine
