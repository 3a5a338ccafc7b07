#pragma once

#include <cstdint>
#include <vector>

#include "engine/math/Matrix4x4.h"
#include "engine/navigation/NavMeshBuildSource.h"

namespace engine {

// One source as triangles in the data's local space, ready to rasterise:
// flat arrays as the voxeliser takes them, its box, and a hash of exactly
// what it contributes (tiles whose sources hash the same are not rebuilt).
struct NavMeshInputMesh {
  std::vector<float> vertices;  // x, y, z per vertex
  std::vector<int> triangles;   // three vertex indices each
  float bmin[3] = {0, 0, 0};
  float bmax[3] = {0, 0, 0};
  int area = 0;
  std::uint64_t hash = 0;
  // Outline in x and z (y = bmin) of a not-walkable source: the walkable
  // surface inside it is cleared, whatever lies below.
  std::vector<float> outline;

  // `toLocal` maps world space into the data's space.
  static NavMeshInputMesh FromSource(const NavMeshBuildSource& source, const Matrix4x4& toLocal);
  bool Overlaps(const float* min, const float* max) const;
};

}  // namespace engine
