#pragma once

#include <functional>
#include <vector>

#include "engine/navigation/NavMeshBuildSource.h"

namespace Velmora::Util {

// Extra geometry other code hands to the collider mesh (NavMeshUtilForCollider::ExternSources).
using NavMeshBuildSources = std::function<std::vector<engine::NavMeshBuildSource>()>;

}  // namespace Velmora::Util
