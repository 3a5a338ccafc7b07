/*
 * Keeps one table of 64 area costs for the whole program. SetAreaCost writes its lower half,
 * LinkArea fills the upper half from index 32 upward, and GetAreaCost and costs() read it. There
 * is no lock, so writes must not overlap other calls.
 */
#include "engine/navigation/NavMeshAreaCosts.h"

#include <cmath>

#include "engine/core/Debug.h"
#include "engine/navigation/NavMeshAreas.h"

namespace engine {
namespace {

struct State {
  float costs[NavMeshAreaCosts::kAreas];
  int linkAreasUsed = 0;
  State() { Reset(); }
  void Reset() {
    for (float& c : costs) c = 1.0f;
    linkAreasUsed = 0;
  }
};

State& state() {
  static State s;
  return s;
}

}  // namespace

float NavMeshAreaCosts::GetAreaCost(int area) {
  return area >= 0 && area < kAreas ? state().costs[area] : 1.0f;
}

void NavMeshAreaCosts::SetAreaCost(int area, float cost) {
  if (area < 0 || area >= NavMeshAreas::kCount || !std::isfinite(cost) || cost < 1.0f) {
    Debug::LogWarningFormat("NavMesh.SetAreaCost(%d, %g) refused: areas are 0..31, costs at least 1", area, cost);
    return;
  }
  state().costs[area] = cost;
}

int NavMeshAreaCosts::LinkArea(float cost, int fallback) {
  State& s = state();
  // Exact match on the value, so links with costs 3, 5 and 3 get areas 32, 33 and 32 again.
  for (int i = 0; i < s.linkAreasUsed; ++i)
    if (s.costs[NavMeshAreas::kCount + i] == cost) return NavMeshAreas::kCount + i;
  if (s.linkAreasUsed == kAreas - NavMeshAreas::kCount) {
    Debug::LogWarningFormat("NavMesh: no link area left for cost %g; the link keeps its area's cost", cost);
    return fallback;
  }
  const int area = NavMeshAreas::kCount + s.linkAreasUsed++;
  s.costs[area] = cost;
  return area;
}

void NavMeshAreaCosts::Reset() { state().Reset(); }

// The table is static, so the pointer stays valid and shows later changes.
const float* NavMeshAreaCosts::costs() { return state().costs; }

}  // namespace engine
