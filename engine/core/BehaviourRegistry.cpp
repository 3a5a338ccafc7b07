/*
 * Carries behaviours from being enabled to their per-frame calls. One that has not started waits
 * in the start queue until RunStarts calls its Start and lists it under the hooks it uses; one
 * that has started is listed at once. Each walk first folds pending additions and cleared slots
 * into a list sorted by creation order, then calls the hook by index. The flags startQueued_ and
 * listed_ on the behaviour mirror its place here, so they must change together with the
 * containers.
 */
#include "engine/core/BehaviourRegistry.h"

#include <algorithm>

#include "engine/core/Behaviour.h"

namespace engine {
namespace {

// Position i belongs to lists_[i], and the indexes given to ENGINE_WALK_LIST below rely on the
// same order.
constexpr std::uint32_t kHookBits[3] = {FrameHooks::FixedUpdate, FrameHooks::Update,
                                        FrameHooks::LateUpdate};

bool ByOrder(const auto& a, const auto& b) { return a.order < b.order; }

}  // namespace

BehaviourRegistry& BehaviourRegistry::instance() {
  static BehaviourRegistry* registry = new BehaviourRegistry();
  return *registry;
}

void BehaviourRegistry::OnEnabled(Behaviour* behaviour) {
  if (!behaviour->started_) {
    if (!behaviour->startQueued_) {
      behaviour->startQueued_ = true;
      startQueue_.push_back(behaviour);
    }
    return;
  }
  AddToLists(behaviour);
}

void BehaviourRegistry::OnDisabled(Behaviour* behaviour) {
  if (behaviour->startQueued_) {
    behaviour->startQueued_ = false;
    // The slot is cleared, not erased, because RunStarts may be walking the queue by index and an
    // erase would shift the entries it has yet to reach.
    std::replace(startQueue_.begin(), startQueue_.end(), behaviour, static_cast<Behaviour*>(nullptr));
  }
  for (int i = 0; i < 3; ++i) {
    if ((behaviour->listed_ & kHookBits[i]) != 0) Remove(lists_[i], behaviour);
  }
  behaviour->listed_ = 0;
}

void BehaviourRegistry::AddToLists(Behaviour* behaviour) {
  const std::uint32_t hooks = behaviour->UsedHooks();
  for (int i = 0; i < 3; ++i) {
    const std::uint32_t bit = kHookBits[i];
    // The listed_ test prevents double entries. If OnEnabled runs for a behaviour during its own
    // Start, it is listed there, and RunStarts then calls this again.
    if ((hooks & bit) == 0 || (behaviour->listed_ & bit) != 0) continue;
    behaviour->listed_ = static_cast<std::uint8_t>(behaviour->listed_ | bit);
    lists_[i].pending.push_back(Entry{behaviour->creationOrder(), behaviour});
  }
}

void BehaviourRegistry::Remove(List& list, const Behaviour* behaviour) {
  const std::uint64_t order = behaviour->creationOrder();
  // Cleared slots keep their order, so the binary search still works. The pointer is compared too,
  // because the search may land on a neighbour or on this behaviour's old cleared slot while its
  // live entry is still pending.
  auto found = std::lower_bound(list.entries.begin(), list.entries.end(), Entry{order, nullptr},
                                [](const Entry& a, const Entry& b) { return ByOrder(a, b); });
  if (found != list.entries.end() && found->behaviour == behaviour) {
    found->behaviour = nullptr;
    list.hasHoles = true;
    return;
  }
  auto pending = std::find_if(list.pending.begin(), list.pending.end(),
                              [&](const Entry& e) { return e.behaviour == behaviour; });
  if (pending != list.pending.end()) list.pending.erase(pending);
}

void BehaviourRegistry::Fold(List& list) {
  if (list.hasHoles) {
    list.entries.erase(std::remove_if(list.entries.begin(), list.entries.end(),
                                      [](const Entry& e) { return e.behaviour == nullptr; }),
                       list.entries.end());
    list.hasHoles = false;
  }
  if (list.pending.empty()) return;
  std::sort(list.pending.begin(), list.pending.end(),
            [](const Entry& a, const Entry& b) { return ByOrder(a, b); });
  // An offset survives the reallocation that insert may cause. With entries 2, 5, 9 and sorted
  // pending 3, 7, middle is 3 and the merge turns 2, 5, 9, 3, 7 into 2, 3, 5, 7, 9.
  const auto middle = static_cast<std::ptrdiff_t>(list.entries.size());
  list.entries.insert(list.entries.end(), list.pending.begin(), list.pending.end());
  list.pending.clear();
  std::inplace_merge(list.entries.begin(), list.entries.begin() + middle, list.entries.end(),
                     [](const Entry& a, const Entry& b) { return ByOrder(a, b); });
}

void BehaviourRegistry::RunStarts() {
  // The count is fixed up front: behaviours queued by a Start land beyond it, survive the erase at
  // the end and wait for the next call.
  const std::size_t count = startQueue_.size();
  if (count == 0) return;
  for (std::size_t i = 0; i < count; ++i) {
    Behaviour* behaviour = startQueue_[i];
    if (behaviour == nullptr) continue;
    startQueue_[i] = nullptr;
    behaviour->startQueued_ = false;
    if (!behaviour->enabledState_ || behaviour->started_) continue;
    // Set before Start runs, so that an OnEnabled raised from inside it goes to the lists and not
    // back into the queue.
    behaviour->started_ = true;
    behaviour->Start();
    // Start may have destroyed or disabled the behaviour, so its state is checked again.
    if (behaviour->IsAlive() && behaviour->enabledState_) AddToLists(behaviour);
  }
  startQueue_.erase(startQueue_.begin(), startQueue_.begin() + static_cast<std::ptrdiff_t>(count));
}

// Additions during a walk land in `pending`, so `entries` never grows while
// it is walked; removals only clear slots.
// Additions during a walk land in `pending`, so `entries` never grows while
// it is walked; removals only clear slots.
#define ENGINE_WALK_LIST(index, hook)                          \
  List& list = lists_[index];                                  \
  Fold(list);                                                  \
  const std::size_t count = list.entries.size();               \
  for (std::size_t i = 0; i < count; ++i) {                    \
    Behaviour* behaviour = list.entries[i].behaviour;          \
    if (behaviour != nullptr) behaviour->hook();               \
  }

void BehaviourRegistry::RunFixedUpdate() { ENGINE_WALK_LIST(0, FixedUpdate) }
void BehaviourRegistry::RunUpdate() { ENGINE_WALK_LIST(1, Update) }
void BehaviourRegistry::RunLateUpdate() { ENGINE_WALK_LIST(2, LateUpdate) }

#undef ENGINE_WALK_LIST

// Must not run during RunStarts or a walk, since both depend on positions and counts that this
// changes.
void BehaviourRegistry::Compact() {
  for (List& list : lists_) Fold(list);
  startQueue_.erase(std::remove(startQueue_.begin(), startQueue_.end(), nullptr), startQueue_.end());
}

// The flags are reset along with the containers; a stale bit would make OnEnabled or AddToLists
// skip a behaviour that is enabled again later.
void BehaviourRegistry::Clear() {
  for (List& list : lists_) {
    for (const Entry& e : list.entries)
      if (e.behaviour != nullptr) e.behaviour->listed_ = 0;
    for (const Entry& e : list.pending) e.behaviour->listed_ = 0;
    list.entries.clear();
    list.pending.clear();
    list.hasHoles = false;
  }
  for (Behaviour* behaviour : startQueue_)
    if (behaviour != nullptr) behaviour->startQueued_ = false;
  startQueue_.clear();
}

// Expects a single hook bit; a combination such as All matches no list and gives 0. Five entries
// with one cleared, plus two pending, count as 6.
std::size_t BehaviourRegistry::listedCount(std::uint32_t hook) const {
  for (int i = 0; i < 3; ++i) {
    if (kHookBits[i] != hook) continue;
    const List& list = lists_[i];
    return static_cast<std::size_t>(std::count_if(list.entries.begin(), list.entries.end(),
                                                  [](const Entry& e) { return e.behaviour != nullptr; })) +
           list.pending.size();
  }
  return 0;
}

}  // namespace engine
