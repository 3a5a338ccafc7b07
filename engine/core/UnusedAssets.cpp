/*
 * Keeps cache sweeps in a map keyed by token and runs them on request, adding up their counts.
 */
#include "engine/core/UnusedAssets.h"

#include <map>

namespace engine {

namespace {

struct Sweeps {
  std::map<UnusedAssets::Token, UnusedAssets::Sweep> byToken;
  UnusedAssets::Token last = 0;
};

Sweeps& Registered() {
  static Sweeps sweeps;
  return sweeps;
}

}  // namespace

UnusedAssets::Token UnusedAssets::Register(Sweep sweep) {
  // An empty function gets token 0, which is never issued otherwise because counting starts at 1.
  if (!sweep) return 0;
  Sweeps& sweeps = Registered();
  sweeps.byToken.emplace(++sweeps.last, std::move(sweep));
  return sweeps.last;
}

void UnusedAssets::Unregister(Token token) { Registered().byToken.erase(token); }

int UnusedAssets::UnloadUnusedAssets() {
  // A sweep may free an asset whose destructor unregisters another cache.
  std::map<Token, Sweep> sweeps = Registered().byToken;
  int released = 0;
  for (const auto& [token, sweep] : sweeps) {
    // Skips sweeps that an earlier one unregistered during this pass, as their cache may be gone.
    if (Registered().byToken.count(token) != 0) released += sweep();
  }
  return released;
}

}  // namespace engine
