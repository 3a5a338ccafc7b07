/*
 * Defers destruction to a due time and holds dead objects until a bulk release. RunDue destroys
 * due entries by index, and ReleaseBuried empties the graveyard in rounds until nothing new is
 * buried. Both tolerate nested calls that grow their vectors.
 */
#include "engine/core/DestroyQueue.h"

#include <algorithm>

#include "engine/core/TimeState.h"

namespace engine {

DestroyQueue& DestroyQueue::instance() {
  static DestroyQueue* queue = new DestroyQueue();
  return *queue;
}

void DestroyQueue::Schedule(Object* object, double due) { entries_.push_back(Entry{Ref<Object>(object), due}); }

void DestroyQueue::RunDue(double now) {
  bool destroyed = false;
  // By index: destructions may schedule more.
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i].due > now + Time::State::kDueSlack || !entries_[i].object) continue;
    // Moved to a local first: a nested Schedule may reallocate entries_, and the erase below drops
    // the emptied slot.
    Ref<Object> object = std::move(entries_[i].object);
    destroyed = true;
    Object::DestroyImmediate(object.get());
  }
  if (destroyed) {
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.object; }),
                   entries_.end());
  }
}

void DestroyQueue::Bury(Ref<Object> object) {
  if (object) graveyard_.push_back(std::move(object));
}

void DestroyQueue::ReleaseBuried() {
  // Releasing may free objects whose teardown buries more.
  while (!graveyard_.empty()) {
    std::vector<Ref<Object>> dead;
    // Burials made during the release land in graveyard_, not in the vector being cleared.
    dead.swap(graveyard_);
    if (Object::DeadObjectHook hook = Object::deadObjectHook()) {
      for (const Ref<Object>& object : dead) {
        if (object) hook(*object);
      }
    }
    dead.clear();
    if (graveyard_.empty()) {
      graveyard_.swap(dead);  // keep the capacity for the next frame
      graveyard_.clear();
    }
  }
}

void DestroyQueue::Clear() {
  // Pending destructions are dropped here, not run.
  entries_.clear();
  ReleaseBuried();
}

}  // namespace engine
