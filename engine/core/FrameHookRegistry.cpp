/*
 * Keeps, for each frame phase, a list of systems and callbacks sorted by order, and calls them in
 * turn. While a phase runs its list keeps its shape: additions wait in pending and removals only
 * mark entries, until Settle applies both after the walk.
 */
#include "engine/core/FrameHookRegistry.h"

#include <algorithm>

namespace engine {

FrameHookRegistry& FrameHookRegistry::instance() {
  static FrameHookRegistry* registry = new FrameHookRegistry();
  return *registry;
}

void FrameHookRegistry::Insert(Phase& phase, Entry entry) {
  if (phase.running) {
    phase.pending.push_back(std::move(entry));
    return;
  }
  // upper_bound puts a new entry after those of equal order: adding order 0 to 0, 0, 10 inserts at
  // index 2.
  auto at = std::upper_bound(phase.entries.begin(), phase.entries.end(), entry.order,
                             [](int order, const Entry& e) { return order < e.order; });
  phase.entries.insert(at, std::move(entry));
}

void FrameHookRegistry::AddSystem(ISystem* system, FramePhase phase, int order) {
  if (system == nullptr || phase == FramePhase::Count) return;
  Insert(phases_[static_cast<int>(phase)], Entry{order, nextToken_++, system, nullptr, false});
}

void FrameHookRegistry::RemoveSystem(ISystem* system) {
  for (Phase& phase : phases_) {
    for (Entry& entry : phase.entries) {
      if (entry.system == system) {
        // Only marked here, since erasing during Run would shift the entries and could destroy the
        // callback being executed.
        entry.removed = true;
        phase.hasRemoved = true;
      }
    }
    std::erase_if(phase.pending, [&](const Entry& e) { return e.system == system; });
    if (!phase.running) Settle(phase);
  }
}

std::uint64_t FrameHookRegistry::AddHook(FramePhase phase, std::function<void()> hook, int order) {
  if (!hook || phase == FramePhase::Count) return 0;
  const std::uint64_t token = nextToken_++;
  Insert(phases_[static_cast<int>(phase)], Entry{order, token, nullptr, std::move(hook), false});
  return token;
}

void FrameHookRegistry::RemoveHook(std::uint64_t token) {
  for (Phase& phase : phases_) {
    for (Entry& entry : phase.entries) {
      if (entry.token == token) {
        entry.removed = true;
        phase.hasRemoved = true;
      }
    }
    std::erase_if(phase.pending, [&](const Entry& e) { return e.token == token; });
    if (!phase.running) Settle(phase);
  }
}

void FrameHookRegistry::Settle(Phase& phase) {
  if (phase.hasRemoved) {
    std::erase_if(phase.entries, [](const Entry& e) { return e.removed; });
    phase.hasRemoved = false;
  }
  if (!phase.pending.empty()) {
    // Each entry goes back through Insert to find its sorted place, so running must be false here
    // or it would return to pending.
    std::vector<Entry> pending;
    pending.swap(phase.pending);
    for (Entry& entry : pending) Insert(phase, std::move(entry));
  }
}

void FrameHookRegistry::Run(FramePhase which) {
  Phase& phase = phases_[static_cast<int>(which)];
  if (phase.entries.empty()) return;
  phase.running = true;
  for (std::size_t i = 0; i < phase.entries.size(); ++i) {
    Entry& entry = phase.entries[i];
    if (entry.removed) continue;
    if (entry.system != nullptr) {
      entry.system->Tick(which);
    } else {
      entry.hook();
    }
  }
  // Cleared before Settle for that reason; entries added during this run get their first call in
  // the next one.
  phase.running = false;
  Settle(phase);
}

}  // namespace engine
