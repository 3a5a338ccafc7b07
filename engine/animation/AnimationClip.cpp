/*
 * Keeps a clip's events in time order, whether they are set as a list, added one by one or loaded
 * from a document.
 */
#include "engine/animation/AnimationClip.h"

#include <algorithm>

namespace engine {

void AnimationClip::setEvents(std::vector<Ref<AnimationEvent>> events) {
  events_ = std::move(events);
  // Nulls go first because the sort's comparison reads the time of both events.
  std::erase_if(events_, [](const Ref<AnimationEvent>& e) { return e == nullptr; });
  SortEvents();
}

void AnimationClip::AddEvent(AnimationEvent* event) {
  if (event == nullptr) return;
  // A new event goes after those of equal time: 0.5 added to 0.2, 0.5, 0.9 lands at index 2.
  auto it = std::upper_bound(events_.begin(), events_.end(), event->time,
                             [](float t, const Ref<AnimationEvent>& e) { return t < e->time; });
  events_.insert(it, Ref<AnimationEvent>(event));
}

void AnimationClip::RemoveEvent(AnimationEvent* event) {
  std::erase_if(events_, [event](const Ref<AnimationEvent>& e) { return e.get() == event; });
}

void AnimationClip::OnAfterLoad() { SortEvents(); }

void AnimationClip::SortEvents() {
  std::stable_sort(events_.begin(), events_.end(),
                   [](const Ref<AnimationEvent>& a, const Ref<AnimationEvent>& b) { return a->time < b->time; });
}

}  // namespace engine
