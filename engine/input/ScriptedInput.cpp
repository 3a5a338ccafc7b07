/*
 * Plays back recorded input by frame number. At returns a builder that appends events to one
 * frame's list, and Pump, called by Input at the start of a frame, queues that frame's list. The
 * object registers itself with Input for its whole lifetime, so recording a timeline is all a
 * caller has to do.
 */
#include "engine/input/ScriptedInput.h"

#include <utility>

#include "engine/input/Input.h"

namespace engine {
namespace {

InputEvent Event(InputEvent::Kind kind) {
  InputEvent event;
  event.kind = kind;
  return event;
}

InputEvent TouchEvent(InputEvent::Kind kind, int finger, Vector2 position) {
  InputEvent event = Event(kind);
  event.finger = finger;
  event.position = position;
  return event;
}

}  // namespace

// events_ points at a vector inside timeline_. Map nodes don't move when other frames are added,
// so a builder stays usable as long as its ScriptedInput lives.
ScriptedInput::Frame& ScriptedInput::Frame::Add(InputEvent event) {
  events_->push_back(std::move(event));
  return *this;
}

ScriptedInput::Frame& ScriptedInput::Frame::KeyDown(KeyCode key) {
  InputEvent event = Event(InputEvent::Kind::KeyDown);
  event.key = key;
  return Add(std::move(event));
}

ScriptedInput::Frame& ScriptedInput::Frame::KeyUp(KeyCode key) {
  InputEvent event = Event(InputEvent::Kind::KeyUp);
  event.key = key;
  return Add(std::move(event));
}

ScriptedInput::Frame& ScriptedInput::Frame::PointerMove(Vector2 position) {
  InputEvent event = Event(InputEvent::Kind::PointerMove);
  event.position = position;
  return Add(std::move(event));
}

ScriptedInput::Frame& ScriptedInput::Frame::ButtonDown(int button) {
  InputEvent event = Event(InputEvent::Kind::ButtonDown);
  event.button = button;
  return Add(std::move(event));
}

ScriptedInput::Frame& ScriptedInput::Frame::ButtonUp(int button) {
  InputEvent event = Event(InputEvent::Kind::ButtonUp);
  event.button = button;
  return Add(std::move(event));
}

// The amount travels in position, which is where Input reads it for a Scroll event.
ScriptedInput::Frame& ScriptedInput::Frame::Scroll(Vector2 delta) {
  InputEvent event = Event(InputEvent::Kind::Scroll);
  event.position = delta;
  return Add(std::move(event));
}

ScriptedInput::Frame& ScriptedInput::Frame::TouchBegin(int finger, Vector2 position,
                                                       TouchType type) {
  InputEvent event = TouchEvent(InputEvent::Kind::TouchBegin, finger, position);
  event.touchType = type;
  return Add(std::move(event));
}

ScriptedInput::Frame& ScriptedInput::Frame::TouchMove(int finger, Vector2 position) {
  return Add(TouchEvent(InputEvent::Kind::TouchMove, finger, position));
}

ScriptedInput::Frame& ScriptedInput::Frame::TouchEnd(int finger, Vector2 position) {
  return Add(TouchEvent(InputEvent::Kind::TouchEnd, finger, position));
}

ScriptedInput::Frame& ScriptedInput::Frame::TouchCancel(int finger, Vector2 position) {
  return Add(TouchEvent(InputEvent::Kind::TouchCancel, finger, position));
}

ScriptedInput::Frame& ScriptedInput::Frame::Text(std::string text) {
  InputEvent event = Event(InputEvent::Kind::Text);
  event.text = std::move(text);
  return Add(std::move(event));
}

ScriptedInput::ScriptedInput() { Input::AddSource(this); }

// Unregisters before timeline_ is destroyed, so Input is not left with a pointer to a dead source.
ScriptedInput::~ScriptedInput() { Input::RemoveSource(this); }

// operator[] creates the list on first use. A second At for the same frame appends after the
// events already there.
ScriptedInput::Frame ScriptedInput::At(std::int64_t frame) { return Frame(timeline_[frame]); }

// The map is ordered by frame, so its last key is the highest one whatever order the frames were
// recorded in.
std::int64_t ScriptedInput::lastFrame() const {
  return timeline_.empty() ? -1 : timeline_.rbegin()->first;
}

void ScriptedInput::Pump(std::int64_t frame) {
  auto it = timeline_.find(frame);
  if (it == timeline_.end()) return;
  // Queue receives a copy, so the timeline stays intact and plays again if Input::Reset restarts
  // the frame count.
  for (const InputEvent& event : it->second) Input::Queue(event);
}

}  // namespace engine
