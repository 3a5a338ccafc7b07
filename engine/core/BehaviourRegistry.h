#pragma once

// Internal to engine/core: the start queue and the flat per-hook lists the
// frame loop walks.

#include <cstdint>
#include <vector>

namespace engine {

class Behaviour;

// Lists hold only behaviours that are started, active and enabled and use
// the hook, sorted by creation order. Removal clears the slot (so walking a
// list while hooks disable or destroy others is safe); additions wait in a
// pending list. Both are folded in at the next walk of that list.
class BehaviourRegistry {
 public:
  static BehaviourRegistry& instance();

  // The behaviour entered the active-and-enabled state.
  void OnEnabled(Behaviour* behaviour);
  // It left that state (or is being destroyed).
  void OnDisabled(Behaviour* behaviour);

  // Start for behaviours waiting for it (those queued before this call).
  void RunStarts();
  void RunFixedUpdate();
  void RunUpdate();
  void RunLateUpdate();

  void Compact();
  void Clear();
  std::size_t listedCount(std::uint32_t hook) const;

 private:
  struct Entry {
    std::uint64_t order;
    Behaviour* behaviour;
  };
  struct List {
    std::vector<Entry> entries;
    std::vector<Entry> pending;
    bool hasHoles = false;
  };

  void AddToLists(Behaviour* behaviour);
  static void Fold(List& list);
  static void Remove(List& list, const Behaviour* behaviour);

  List lists_[3];  // FixedUpdate, Update, LateUpdate
  std::vector<Behaviour*> startQueue_;
};

}  // namespace engine
