#pragma once

#include <vector>

#include "engine/math/Bounds.h"
#include "engine/navigation/NavMeshBuildSettings.h"
#include "engine/navigation/NavMeshInputMesh.h"

namespace bench {

// The baseline: the whole box as one Recast heightfield, no tiles, no
// threads, the same voxel settings and pipeline stages as the engine's tiles.
// Answers the Detour data size (0 when nothing was built).
int BuildSingleMesh(const std::vector<engine::NavMeshInputMesh>& meshes, const engine::Bounds& box,
                    const engine::NavMeshBuildSettings& settings);

}  // namespace bench
