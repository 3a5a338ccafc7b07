/*
 * Moves a play head through one clip and sends out the events each step passes. Advance updates
 * the position first, then gives the covered span to FireBetween, which collects the due
 * occurrences, sorts them by time and dispatches them one by one. Handlers may drive playback
 * again in the middle of this, so the clip, the receiver and the current event are held in locals
 * and the caller's generation counter is compared before each dispatch.
 */
#include "engine/animation/ClipPlayback.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/animation/AnimationEventDispatch.h"
#include "engine/core/GameObject.h"

namespace engine {
namespace {

struct Due {
  double at;
  std::size_t order;
  Ref<AnimationEvent> event;
};

}  // namespace

void ClipPlayback::Start(AnimationClip* clip, double time) {
  clip_ = Ref<AnimationClip>(clip);
  time_ = time;
  fresh_ = true;
  // Back to the clip's own setting, so OverrideLooping has to be called after Start to last.
  loopOverride_ = -1;
}

bool ClipPlayback::looping() const noexcept {
  if (loopOverride_ >= 0) return loopOverride_ == 1;
  return clip_ != nullptr && clip_->isLooping();
}

void ClipPlayback::Stop() {
  clip_ = nullptr;
  time_ = 0;
  fresh_ = false;
}

void ClipPlayback::setTime(double time) noexcept {
  time_ = time;
  fresh_ = true;
}

double ClipPlayback::normalizedTime() const noexcept {
  if (clip_ == nullptr) return 0;
  const double length = clip_->length();
  // Avoids dividing by zero: a clip without length counts as played through.
  return length > 0 ? time_ / length : 1.0;
}

void ClipPlayback::Advance(double delta, GameObject* receiver, const std::uint64_t* generation,
                           std::uint64_t expected) {
  if (clip_ == nullptr) return;
  const double from = time_;
  const bool includeFrom = fresh_;
  // Cleared before any event goes out, so a handler that calls Start or setTime can set it again
  // for the next step.
  fresh_ = false;
  time_ += delta;
  if (delta < 0 || receiver == nullptr) return;
  if (!includeFrom && delta == 0) return;
  FireBetween(from, includeFrom, time_, receiver, generation, expected);
}

void ClipPlayback::FireBetween(double low, bool includeLow, double high, GameObject* receiver,
                               const std::uint64_t* generation, std::uint64_t expected) {
  // Keeps the clip, and with it the events reference, alive if a handler stops or swaps the
  // playback.
  Ref<AnimationClip> clip = clip_;
  const auto& events = clip->events();
  if (events.empty()) return;
  const double length = clip->length();
  // Occurrences o with lowBound < o <= highBound (or lowBound <= o on the first advance).
  const double lowBound = includeLow ? low - kSlack : low + kSlack;
  const double highBound = high + kSlack;

  static thread_local std::vector<Due> due;
  const std::size_t base = due.size();  // nested advances (a handler driving another animator) share the buffer
  if (length <= 0) {
    if (includeLow)
      for (std::size_t i = 0; i < events.size(); ++i) due.push_back({0.0, i, events[i]});
  } else {
    long first = 0;
    long last = 0;
    if (looping()) {
      // Picks candidate loops generously; the time test below decides. With length 2 and a step
      // from 3.9 to 6.1, k runs from 0 to 3, and an event at 0.5 fires only for k = 2, at 4.5.
      first = std::max(0L, static_cast<long>(std::floor(lowBound / length)) - 1);
      last = std::max(0L, static_cast<long>(std::floor(highBound / length)));
      first = std::max(first, last - kMaxLoopsPerAdvance);
    }
    std::size_t order = 0;
    for (long k = first; k <= last; ++k) {
      for (const Ref<AnimationEvent>& event : events) {
        // An event placed outside the clip is pulled to its nearer end: time 3 in a clip of length
        // 2 fires at 2.
        const double at = std::clamp<double>(event->time, 0.0, length) + static_cast<double>(k) * length;
        const bool above = includeLow ? at >= lowBound : at > lowBound;
        if (above && at <= highBound) due.push_back({at, order, event});
        ++order;
      }
    }
  }
  // Ties go by order, which counts on across loops. With length 2, an end event of loop 0 and a
  // start event of loop 1 both fall at 2, and the end event goes first.
  std::stable_sort(due.begin() + static_cast<std::ptrdiff_t>(base), due.end(),
                   [](const Due& a, const Due& b) { return a.at < b.at || (a.at == b.at && a.order < b.order); });
  Ref<GameObject> keep(receiver);
  for (std::size_t i = base; i < due.size(); ++i) {
    if (!keep->IsAlive() || (generation != nullptr && *generation != expected)) break;
    // Copied out because a nested advance may grow the buffer and move its elements.
    Ref<AnimationEvent> event = due[i].event;
    AnimationEventDispatch::Send(*keep, *event, *clip);
  }
  // Drops this call's entries only; those below base belong to an outer advance that is still
  // going through them.
  due.resize(base);
}

}  // namespace engine
