/*
 * Follows each finger from begin to end and turns its events into per-frame touch phases, movement
 * and tap counts. BeginFrame drops finished touches and marks the rest Stationary; Apply then
 * updates them, event by event. An event that would hide a phase from the current frame is
 * answered with Deferred, and the caller must offer it again next frame. Changes are made in
 * tracked_ and copied to touches_ by Publish.
 */
#include "engine/input/TouchTracker.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

bool IsFinished(TouchPhase phase) {
  return phase == TouchPhase::Ended || phase == TouchPhase::Canceled;
}

}  // namespace

// A touch that ended stays for the rest of that frame and is removed here, so readers get one
// frame to see Ended or Canceled.
void TouchTracker::BeginFrame() {
  std::erase_if(tracked_, [](const Tracked& t) { return IsFinished(t.touch.phase); });
  for (Tracked& t : tracked_) {
    t.touch.phase = TouchPhase::Stationary;
    t.touch.deltaPosition = Vector2{0.0f, 0.0f};
  }
  Publish();
}

// Events for a finger that is unknown or already finished are ignored. An end or cancel in the
// frame the touch began is deferred, so Began is seen before the touch finishes.
TouchTracker::Result TouchTracker::Apply(const InputEvent& event, double now, bool multiTouch) {
  if (event.kind == InputEvent::Kind::TouchBegin) return Begin(event, now, multiTouch);

  Tracked* tracked = Find(event.finger);
  if (tracked == nullptr || IsFinished(tracked->touch.phase)) return Result::Ignored;
  Touch& touch = tracked->touch;

  if (event.kind == InputEvent::Kind::TouchMove) {
    Move(*tracked, event.position, now);
    Publish();
    return Result::Applied;
  }

  // End or cancel.
  if (touch.phase == TouchPhase::Began) return Result::Deferred;
  Move(*tracked, event.position, now);
  // Set after Move, because Move may set the phase to Moved and would overwrite the final one.
  touch.phase = event.kind == InputEvent::Kind::TouchEnd ? TouchPhase::Ended : TouchPhase::Canceled;
  // Only a real end counts as a tap; a cancel leaves the previous tap in place.
  if (touch.phase == TouchPhase::Ended) lastTap_ = {true, now, touch.position, touch.tapCount};
  Publish();
  return Result::Applied;
}

TouchTracker::Result TouchTracker::Begin(const InputEvent& event, double now, bool multiTouch) {
  if (Tracked* existing = Find(event.finger)) {
    // The same finger id again: a new touch only once the old one has left.
    if (IsFinished(existing->touch.phase)) return Result::Deferred;
    Move(*existing, event.position, now);
    Publish();
    return Result::Applied;
  }
  // With multi-touch off, a second finger is never tracked, so its later moves and end are ignored
  // too.
  if (!multiTouch && activeCount() > 0) return Result::Ignored;

  Tracked tracked;
  tracked.touch.fingerId = event.finger;
  tracked.touch.position = event.position;
  tracked.touch.type = event.touchType;
  tracked.touch.phase = TouchPhase::Began;
  tracked.touch.tapCount = NextTapCount(event.position, now);
  tracked.lastChange = now;
  tracked_.push_back(tracked);
  Publish();
  return Result::Applied;
}

void TouchTracker::Move(Tracked& tracked, Vector2 position, double now) {
  Touch& touch = tracked.touch;
  const float dx = position.x - touch.position.x;
  const float dy = position.y - touch.position.y;
  touch.position = position;
  if (touch.phase == TouchPhase::Began) return;  // Began carries no movement
  // A repeat of the same position changes neither phase nor lastChange, so a resting finger stays
  // Stationary.
  if (dx == 0.0f && dy == 0.0f) return;
  touch.deltaPosition = Vector2{touch.deltaPosition.x + dx, touch.deltaPosition.y + dy};
  // With lastChange at 1.00, a move at 1.02 sets deltaTime to 0.02 and lastChange to 1.02. A
  // second move at 1.02 finds them equal and skips this.
  if (now != tracked.lastChange) {  // later moves in the same frame keep the frame's delta
    touch.deltaTime = static_cast<float>(now - tracked.lastChange);
    tracked.lastChange = now;
  }
  touch.phase = TouchPhase::Moved;
}

// Continues the count when the new touch starts close enough, in time and distance, to where the
// last one ended: after a touch with count 1 it gives 2. Values exactly at either limit still
// qualify.
int TouchTracker::NextTapCount(Vector2 position, double now) const {
  if (!lastTap_.valid || now - lastTap_.time > kTapInterval) return 1;
  const float dx = position.x - lastTap_.position.x;
  const float dy = position.y - lastTap_.position.y;
  if (std::sqrt(dx * dx + dy * dy) > kTapRadius) return 1;
  return lastTap_.count + 1;
}

// The pointer goes stale once tracked_ grows or is erased from, so don't keep it across those.
TouchTracker::Tracked* TouchTracker::Find(int finger) {
  for (Tracked& t : tracked_) {
    if (t.touch.fingerId == finger) return &t;
  }
  return nullptr;
}

void TouchTracker::Publish() {
  touches_.clear();
  for (const Tracked& t : tracked_) touches_.push_back(t.touch);
}

int TouchTracker::activeCount() const {
  return static_cast<int>(std::count_if(tracked_.begin(), tracked_.end(),
                                        [](const Tracked& t) { return !IsFinished(t.touch.phase); }));
}

// Forgetting lastTap_ makes the next touch start again at a tap count of 1.
void TouchTracker::Clear() {
  tracked_.clear();
  touches_.clear();
  lastTap_ = {};
}

}  // namespace engine
