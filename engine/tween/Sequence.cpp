/*
 * Plays child tweens and callback points by moving one shared timeline. While building, Adopt
 * takes over each child and Grow stretches the duration to fit. Once running, the base class calls
 * ApplyState, which splits a move into stretches within one loop; Scrub walks a stretch from
 * callback point to callback point, and MoveChildren brings the children to each stop. A callback
 * may kill or move the sequence, so each step reports an interruption and the callers stop at
 * once.
 */
#include "engine/tween/Sequence.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/Debug.h"

namespace engine {

Sequence::Sequence() { ease_ = Ease::Linear; }

bool Sequence::CanChange() const {
  if (IsActive() && !IsStarted()) return true;
  Debug::LogWarning("Sequence: a sequence cannot change once it started or was killed");
  return false;
}

void Sequence::Grow(double end) {
  if (end > duration_) duration_ = static_cast<float>(end);
}

// Nothing is changed until the checks have passed. The Ref keeps the child alive, and with parent_
// set its own Advance does nothing, so only the sequence moves it.
bool Sequence::Adopt(Tween* tween, double start) {
  if (!CanChange()) return false;
  if (tween == nullptr || !tween->IsActive() || tween->IsNested() || tween->IsStarted() || tween->time_ > 0.0) {
    Debug::LogWarning("Sequence: only a tween that has not run yet and is in no sequence can be added");
    return false;
  }
  // Walks up through the parents, so putting A into B is also refused when B already sits inside
  // A.
  for (const Tween* up = this; up != nullptr; up = up->parent()) {
    if (up == tween) {
      Debug::LogWarning("Sequence: a sequence cannot contain itself");
      return false;
    }
  }
  // Must come before Grow: an endless child has an infinite FullDuration and would make the
  // timeline infinite.
  if (tween->loops_ < 0) {
    Debug::LogWarning("Sequence: a tween inside a sequence cannot loop forever; it plays once");
    tween->loops_ = 1;
  }
  if (tween->speedBased_) {
    Debug::LogWarning("Sequence: a tween inside a sequence cannot be speed-based; its speed is read as a duration");
    tween->speedBased_ = false;
  }
  tween->parent_ = this;
  tween->playing_ = false;
  children_.push_back(Child{Ref<Tween>(tween), start});
  lastStart_ = start;
  Grow(start + tween->FullDuration());
  return true;
}

Sequence& Sequence::Append(Tween* tween) {
  Adopt(tween, duration_);
  return *this;
}

Sequence& Sequence::Insert(float position, Tween* tween) {
  Adopt(tween, std::max(0.0f, position));
  return *this;
}

Sequence& Sequence::Join(Tween* tween) {
  Adopt(tween, lastStart_);
  return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
  if (!CanChange()) return *this;
  // Taken before growing, so a Join after an interval starts together with the gap, not after it.
  lastStart_ = duration_;
  Grow(static_cast<double>(duration_) + std::max(0.0f, seconds));
  return *this;
}

Sequence& Sequence::AppendCallback(TweenCallback callback) { return InsertCallback(duration_, std::move(callback)); }

Sequence& Sequence::InsertCallback(float position, TweenCallback callback) {
  if (!CanChange() || !callback) return *this;
  const double at = std::max(0.0f, position);
  // upper_bound lands behind points at the same position, which keeps ties in insertion order.
  auto it = std::upper_bound(points_.begin(), points_.end(), at,
                             [](double p, const Point& point) { return p < point.position; });
  points_.insert(it, Point{at, std::make_shared<const TweenCallback>(std::move(callback))});
  Grow(at);
  return *this;
}

Tween* Sequence::GetChild(int index) const {
  if (index < 0 || index >= childCount()) return nullptr;
  return children_[static_cast<std::size_t>(index)].tween.get();
}

float Sequence::childStart(int index) const {
  if (index < 0 || index >= childCount()) return 0.0f;
  return static_cast<float>(children_[static_cast<std::size_t>(index)].start);
}

bool Sequence::Startup() {
  // Children's settings may have changed since they were added.
  for (const Child& child : children_) {
    if (child.tween->loops_ < 0) child.tween->loops_ = 1;
    Grow(child.start + child.tween->FullDuration());
  }
  return true;
}

double Sequence::TimelineAt(int loop, double position) const {
  if (position < 0.0) return kBeforeStart;
  const double d = duration_;
  if (ease_ == Ease::Linear) {
    // Exact, so callback points land on the frame that reaches them.
    const double p = std::min(position, d);
    return loopType() == LoopType::Yoyo && (loop & 1) != 0 ? d - p : p;
  }
  return static_cast<double>(EasedFraction(loop, position)) * d;
}

// Crossing a loop's end takes several scrubs. With a linear ease and a duration of 4, going from 3
// in loop 0 to 1 in loop 1 scrubs 3 to 4, quietly 4 to 0, then up to 1. With Yoyo it scrubs 3 to
// 4, then 4 back to 3.
void Sequence::ApplyState(int previousLoop, double previousPosition, int loop, double position, bool quiet) {
  const double d = duration_;
  const bool yoyo = loopType() == LoopType::Yoyo;
  double from = TimelineAt(previousLoop, previousPosition);
  int at = previousPosition < 0.0 ? 0 : previousLoop;
  while (at < loop) {
    if (!Scrub(from, TimelineAt(at, d), quiet)) return;
    ++at;
    if (yoyo) {
      from = TimelineAt(at, 0.0);
    } else {
      // The next loop replays from the start: put the children back first.
      if (!Scrub(d, 0.0, true)) return;
      from = kBeforeStart;
    }
  }
  while (at > loop) {
    if (!Scrub(from, TimelineAt(at, 0.0), quiet)) return;
    --at;
    if (yoyo) {
      from = TimelineAt(at, d);
    } else {
      // Playing backwards into an earlier loop: the children jump quietly to their end first, so
      // that they can be run back from there.
      if (!Scrub(0.0, d, true)) return;
      from = d;
    }
  }
  Scrub(from, TimelineAt(loop, position), quiet);
}

bool Sequence::Scrub(double from, double to, bool quiet) {
  const std::uint32_t version = version_;
  const bool forward = to >= from;
  if (!quiet) {
    // Additions are refused once the sequence has started, so the count and the references hold
    // while callbacks run.
    const auto count = points_.size();
    for (std::size_t n = 0; n < count; ++n) {
      // Forwards in timeline order, backwards in reverse.
      const Point& point = points_[forward ? n : count - 1 - n];
      // The start of a move is left out and its end counted: a point at 2 fires on 1 to 2 but not
      // again on 2 to 3, nor when a yoyo turns around at 2.
      const bool passed = forward ? (point.position > from && point.position <= to)
                                  : (point.position >= to && point.position < from);
      if (!passed) continue;
      if (!MoveChildren(point.position, forward, quiet)) return false;
      // A copy, because a callback that kills the sequence makes OnDeath clear this slot while it
      // runs.
      const std::shared_ptr<const TweenCallback> keep = point.callback;
      Run(keep);
      if (Interrupted(version)) return false;
    }
  }
  return MoveChildren(to, forward, quiet);
}

// Backwards runs in reverse order, so when two children write the same value the earlier one
// writes last and its start value stands.
bool Sequence::MoveChildren(double to, bool forward, bool quiet) {
  const std::uint32_t version = version_;
  const auto count = children_.size();
  for (std::size_t n = 0; n < count; ++n) {
    Tween* child = children_[forward ? n : count - 1 - n].tween.get();
    const double start = children_[forward ? n : count - 1 - n].start;
    if (!child->IsActive()) continue;
    // A child not yet reached is left alone; moving it could start it and read its start value too
    // early.
    if (!child->started_ && (!forward || to < start)) continue;
    const double local = std::clamp(to - start, 0.0, child->FullDuration());
    // Spares finished children an Update event on every frame.
    if (child->started_ && child->time_ == local) continue;
    child->MoveTo(local, quiet);
    if (Interrupted(version)) return false;
  }
  return true;
}

// KillNow is used because Kill refuses a nested tween with a warning.
void Sequence::OnKilled() {
  for (const Child& child : children_) child.tween->KillNow();
}

void Sequence::OnDeath() {
  Tween::OnDeath();
  for (Point& point : points_) point.callback.reset();
}

}  // namespace engine
