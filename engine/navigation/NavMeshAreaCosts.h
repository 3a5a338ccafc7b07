#pragma once

namespace engine {

// Cost per unit of length of each Detour area, shared by every query and
// agent. Areas 0..31 are the engine's (NavMeshAreas); 32..63 are handed to
// links with their own cost modifier, one per distinct cost. Main thread.
class NavMeshAreaCosts {
 public:
  static constexpr int kAreas = 64;

  static float GetAreaCost(int area);
  // Refused (warning) for areas outside 0..31 or costs below 1.
  static void SetAreaCost(int area, float cost);
  // The Detour area whose cost is `cost`; `fallback` when all 32 link areas
  // are taken (warning).
  static int LinkArea(float cost, int fallback);
  // Every cost back to 1 and the link areas free (tests).
  static void Reset();
  static const float* costs();
};

}  // namespace engine
