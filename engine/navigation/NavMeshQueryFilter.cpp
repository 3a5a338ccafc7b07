/*
 * Turns an area mask into Detour include flags and copies the area costs at that moment, so a
 * later cost change needs a new Fill.
 */
#include "engine/navigation/NavMeshQueryFilter.h"

#include "engine/navigation/NavMeshAreaCosts.h"
#include "engine/navigation/NavMeshTileBuilder.h"

namespace engine {

NavMeshQueryFilter::NavMeshQueryFilter(int areaMask) { Fill(filter_, areaMask); }

void NavMeshQueryFilter::Fill(dtQueryFilter& filter, int areaMask) {
  filter.setIncludeFlags(NavMeshTileBuilder::MaskFlags(areaMask));
  filter.setExcludeFlags(0);
  const float* costs = NavMeshAreaCosts::costs();
  for (int area = 0; area < NavMeshAreaCosts::kAreas; ++area) filter.setAreaCost(area, costs[area]);
}

}  // namespace engine
