#pragma once

#include <DetourNavMeshQuery.h>

namespace engine {

// A Detour filter for an area mask with the world's current area costs.
class NavMeshQueryFilter {
 public:
  static constexpr int kAllAreas = -1;

  explicit NavMeshQueryFilter(int areaMask);
  const dtQueryFilter& detour() const noexcept { return filter_; }
  // Writes the mask and costs into a filter Detour keeps (a crowd's).
  static void Fill(dtQueryFilter& filter, int areaMask);

 private:
  dtQueryFilter filter_;
};

}  // namespace engine
