#pragma once

namespace engine {

// Area numbers of sources, links and queries. Costs per area are set on
// NavMesh; masks select areas by bit.
struct NavMeshAreas {
  static constexpr int kWalkable = 0;
  static constexpr int kNotWalkable = 1;
  static constexpr int kJump = 2;
  static constexpr int kCount = 32;  // user areas are 3..31
  static constexpr int kAllAreas = -1;
};

}  // namespace engine
