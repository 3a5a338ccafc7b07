/*
 * Keeps delayed and repeating calls in one list and runs those that are due. Run snapshots the due
 * entries into due_, sorts them and calls them in turn, so a call added meanwhile waits for a
 * later pass. Cancelling only sets a mark; Prune does the erasing once no pass is running.
 */
#include "engine/core/InvokeScheduler.h"

#include <algorithm>

#include "engine/core/Behaviour.h"
#include "engine/core/TimeState.h"

namespace engine {

InvokeScheduler& InvokeScheduler::instance() {
  // Never deleted, so it stays usable while other static objects are being destroyed.
  static InvokeScheduler* scheduler = new InvokeScheduler();
  return *scheduler;
}

void InvokeScheduler::Add(Behaviour* target, std::string_view method, std::function<void()> call,
                          double due, float rate) {
  entries_.push_back(std::make_unique<Entry>(
      Entry{target, std::string(method), std::move(call), due, rate, nextSequence_++, false}));
}

void InvokeScheduler::Cancel(const Behaviour* target) {
  for (auto& entry : entries_) {
    if (entry->target == target && !entry->cancelled) {
      entry->cancelled = true;
      hasCancelled_ = true;
    }
  }
  // During a pass due_ holds raw pointers to these entries, so erasing has to wait until Run ends.
  if (!running_) Prune();
}

void InvokeScheduler::Cancel(const Behaviour* target, std::string_view method) {
  for (auto& entry : entries_) {
    if (entry->target == target && !entry->cancelled && entry->method == method) {
      entry->cancelled = true;
      hasCancelled_ = true;
    }
  }
  if (!running_) Prune();
}

bool InvokeScheduler::IsInvoking(const Behaviour* target) const {
  return std::any_of(entries_.begin(), entries_.end(),
                     [&](const auto& e) { return e->target == target && !e->cancelled; });
}

bool InvokeScheduler::IsInvoking(const Behaviour* target, std::string_view method) const {
  return std::any_of(entries_.begin(), entries_.end(), [&](const auto& e) {
    return e->target == target && !e->cancelled && e->method == method;
  });
}

void InvokeScheduler::Run(double now) {
  if (entries_.empty()) return;
  due_.clear();
  for (auto& entry : entries_) {
    if (!entry->cancelled && entry->due <= now + Time::State::kDueSlack) due_.push_back(entry.get());
  }
  if (due_.empty()) return;
  std::sort(due_.begin(), due_.end(), [](const Entry* a, const Entry* b) {
    return a->due != b->due ? a->due < b->due : a->sequence < b->sequence;
  });
  running_ = true;
  for (Entry* entry : due_) {
    // An earlier call in this pass may have cancelled this entry.
    if (entry->cancelled) continue;
    Behaviour* target = entry->target;
    if (!target->IsAlive()) {
      entry->cancelled = true;
      hasCancelled_ = true;
      continue;
    }
    // Settle the entry before the call: the call may cancel or re-add it.
    if (entry->rate < 0) {
      entry->cancelled = true;
      hasCancelled_ = true;
    } else {
      // Missed repeats collapse into one: due 1.0, rate 0.5 and now 2.2 give max(1.5, 2.2) = 2.2,
      // not a burst of overdue calls.
      entry->due = std::max(entry->due + static_cast<double>(entry->rate), now);
      if (entry->rate == 0) entry->due = now + 1e-9;
    }
    if (entry->call) {
      entry->call();
    } else {
      Behaviour::CallMethod(*target, entry->method);
    }
  }
  running_ = false;
  due_.clear();
  Prune();
}

void InvokeScheduler::Prune() {
  if (!hasCancelled_) return;
  entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [](const auto& e) { return e->cancelled; }),
                 entries_.end());
  hasCancelled_ = false;
}

void InvokeScheduler::Clear() {
  entries_.clear();
  due_.clear();
  hasCancelled_ = false;
}

}  // namespace engine
