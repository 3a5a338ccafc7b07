/*
 * Turns raw events into the input state of one frame, kept in a single State object that the
 * static readers query. Producers append to a locked queue; BeginFrame clears the per-frame
 * values, pumps the sources, then applies the touch events held back last frame followed by the
 * queued ones. Keys and mouse buttons share the same flag arrays through Press and Release, while
 * touches go through TouchTracker and may then drive the mouse as well. Held keys and the pointer
 * position carry over from frame to frame; down and up flags, deltas and typed text last until the
 * next BeginFrame.
 */
#include "engine/input/Input.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/input/TouchTracker.h"

namespace engine {
namespace {

void StderrErrorHandler(std::string_view message) {
  // A string_view need not end in a NUL, so the precision bounds what is printed.
  std::fprintf(stderr, "[input] %.*s\n", static_cast<int>(message.size()), message.data());
}

// Indexed by key code. A key pressed and released within one frame ends with down and up both true
// and held false, so a quick tap is still seen.
struct KeyFlags {
  std::array<bool, kKeyCodeLimit> held{};
  std::array<bool, kKeyCodeLimit> down{};
  std::array<bool, kKeyCodeLimit> up{};
};

struct Settings {
  bool mousePresent = false;
  bool touchSupported = false;
  bool multiTouchEnabled = true;
  bool simulateMouseWithTouches = true;
};

// Everything Input knows. Only `queueMutex` and `pending` are touched off the
// main thread.
struct State {
  std::mutex queueMutex;
  std::vector<InputEvent> pending;

  std::vector<InputEvent> deferred;  // touch events held back to the next frame
  std::vector<InputSource*> sources;
  Input::ErrorHandler errorHandler = &StderrErrorHandler;

  KeyFlags keys;
  bool anyKeyDown = false;
  Vector3 mousePosition{0.0f, 0.0f, 0.0f};
  Vector2 mouseDelta{0.0f, 0.0f};
  Vector2 scroll{0.0f, 0.0f};
  std::string inputString;
  TouchTracker touches;
  std::optional<int> mouseFinger;  // the touch that drives mouse button 0
  Settings settings;
  // BeginFrame increments before use, so the first frame is 0.
  std::int64_t frame = -1;
  std::chrono::steady_clock::time_point clockStart = std::chrono::steady_clock::now();
};

// Built on first use, and C++ makes that initialization thread-safe, so a queueing thread may be
// the first caller.
State& S() {
  static State state;
  return state;
}

void Error(const std::string& message) { S().errorHandler(message); }

int Index(KeyCode key) { return static_cast<int>(key); }

// Guards the flag arrays: None (0), negative codes and codes from 343 up are refused before they
// can be used as an index.
bool ValidKey(KeyCode key) {
  const int i = Index(key);
  return i > 0 && i < kKeyCodeLimit;
}

void Press(KeyCode key) {
  if (!ValidKey(key)) return;
  auto& k = S().keys;
  const int i = Index(key);
  if (k.held[i]) return;  // auto-repeat is not a new press
  k.held[i] = true;
  k.down[i] = true;
  S().anyKeyDown = true;
}

void Release(KeyCode key) {
  if (!ValidKey(key)) return;
  auto& k = S().keys;
  const int i = Index(key);
  // A release without a press leaves no up flag, so GetKeyUp answers true only after a press was
  // seen.
  if (!k.held[i]) return;
  k.held[i] = false;
  k.up[i] = true;
}

// Button 2 gives 336 + 2 = 338. The range must be checked first, since button 7 would give 343,
// past the arrays.
KeyCode MouseKey(int button) { return static_cast<KeyCode>(Index(KeyCode::Mouse0) + button); }

bool ValidButton(int button) { return button >= 0 && button < kMouseButtonCount; }

// Adds each step to the frame's delta, which must be done before the old position is overwritten.
// From x = 10, moves to 15 and then 12 give 5, then 5 + 12 - 15 = 2, the net movement.
void MovePointer(Vector2 position) {
  State& s = S();
  s.mouseDelta = Vector2{s.mouseDelta.x + position.x - s.mousePosition.x,
                         s.mouseDelta.y + position.y - s.mousePosition.y};
  s.mousePosition = Vector3{position.x, position.y, 0.0f};
}

// Lets one finger act as mouse button 0. It runs after the tracker has applied the event, so
// activeCount() is read with that event taken into account.
void SimulateMouse(const InputEvent& event) {
  State& s = S();
  if (event.kind == InputEvent::Kind::TouchBegin) {
    // The setting is tested only when a touch begins. Turning it off midway lets the driving
    // finger finish, so Mouse0 is not left held.
    if (!s.settings.simulateMouseWithTouches || s.mouseFinger) return;
    if (s.touches.activeCount() != 1) return;
    s.mouseFinger = event.finger;
    MovePointer(event.position);
    Press(KeyCode::Mouse0);
    return;
  }
  // An empty optional equals no finger, so this also returns when no touch drives the mouse.
  if (s.mouseFinger != event.finger) return;
  MovePointer(event.position);
  // End and cancel both release the button, after the pointer has moved to the final position.
  if (event.kind != InputEvent::Kind::TouchMove) {
    Release(KeyCode::Mouse0);
    s.mouseFinger.reset();
  }
}

void ApplyTouch(const InputEvent& event, double now, std::unordered_set<int>& heldBack) {
  State& s = S();
  s.settings.touchSupported = true;
  // Once one event of a finger waits, the rest of that finger's events wait
  // behind it so their order holds.
  if (heldBack.contains(event.finger)) {
    s.deferred.push_back(event);
    return;
  }
  // The mouse follows only applied touches; a deferred one moves it in the frame where it is
  // finally applied.
  switch (s.touches.Apply(event, now, s.settings.multiTouchEnabled)) {
    case TouchTracker::Result::Applied:
      SimulateMouse(event);
      break;
    case TouchTracker::Result::Deferred:
      // If finger 3's end is deferred, a new begin of finger 3 later in this batch waits too,
      // while finger 4 carries on.
      heldBack.insert(event.finger);
      s.deferred.push_back(event);
      break;
    case TouchTracker::Result::Ignored:
      break;
  }
}

void ApplyEvent(const InputEvent& event, double now, std::unordered_set<int>& heldBack) {
  State& s = S();
  using Kind = InputEvent::Kind;
  switch (event.kind) {
    case Kind::KeyDown:
      Press(event.key);
      break;
    case Kind::KeyUp:
      Release(event.key);
      break;
    case Kind::PointerMove:
      s.settings.mousePresent = true;
      MovePointer(event.position);
      break;
    case Kind::ButtonDown:
    case Kind::ButtonUp:
      // Bad button numbers from a source are dropped silently; the script-facing readers report
      // them through CheckButton.
      if (!ValidButton(event.button)) break;
      s.settings.mousePresent = true;
      if (event.kind == Kind::ButtonDown) {
        Press(MouseKey(event.button));
      } else {
        Release(MouseKey(event.button));
      }
      break;
    case Kind::Scroll:
      s.settings.mousePresent = true;
      // Several scroll events in one frame add up.
      s.scroll = Vector2{s.scroll.x + event.position.x, s.scroll.y + event.position.y};
      break;
    case Kind::Text:
      s.inputString += event.text;
      break;
    case Kind::TouchBegin:
    case Kind::TouchMove:
    case Kind::TouchEnd:
    case Kind::TouchCancel:
      ApplyTouch(event, now, heldBack);
      break;
  }
}

void ClearFrameFlags() {
  State& s = S();
  s.keys.down.fill(false);
  s.keys.up.fill(false);
  s.anyKeyDown = false;
  s.mouseDelta = Vector2{0.0f, 0.0f};
  s.scroll = Vector2{0.0f, 0.0f};
  s.inputString.clear();
}

std::optional<KeyCode> Named(std::string_view name) {
  auto key = KeyCodeFromName(name);
  if (!key) Error("Input: unknown key name \"" + std::string(name) + "\"");
  return key;
}

bool CheckButton(int button) {
  if (ValidButton(button)) return true;
  Error("Input: invalid mouse button " + std::to_string(button));
  return false;
}

bool Held(KeyCode key) { return ValidKey(key) && S().keys.held[Index(key)]; }

// Two keys for the same direction count once, and opposite directions cancel: Right and D give 1,
// Right and A give 0.
float AxisFromKeys(KeyCode positiveArrow, KeyCode positiveLetter, KeyCode negativeArrow,
                   KeyCode negativeLetter) {
  float value = 0.0f;
  if (Held(positiveArrow) || Held(positiveLetter)) value += 1.0f;
  if (Held(negativeArrow) || Held(negativeLetter)) value -= 1.0f;
  return value;
}

}  // namespace

void Input::BeginFrame() {
  // Seconds since the state was created or last Reset, which restarts the clock.
  const auto elapsed = std::chrono::steady_clock::now() - S().clockStart;
  BeginFrame(std::chrono::duration<double>(elapsed).count());
}

void Input::BeginFrame(double timeSeconds) {
  State& s = S();
  // Advanced before the pump, so sources are given the number of the frame being started.
  ++s.frame;
  ClearFrameFlags();
  s.touches.BeginFrame();

  // Sources run before the swap so what they queue lands in this frame.
  const std::vector<InputSource*> sources = s.sources;
  for (InputSource* source : sources) source->Pump(s.frame);

  // Held-back events go first because they are older than anything in the queue. The list must be
  // empty before the loop below, which fills it again for the next frame.
  std::vector<InputEvent> events = std::move(s.deferred);
  s.deferred.clear();
  {
    // Taken only after the pump, since sources queue through the same non-recursive mutex. It is
    // released before the events are applied, so other threads can go on queueing; what they add
    // waits for the next frame.
    std::lock_guard lock(s.queueMutex);
    events.insert(events.end(), std::make_move_iterator(s.pending.begin()),
                  std::make_move_iterator(s.pending.end()));
    s.pending.clear();
  }
  // Lives for this batch only, so a finger held back now gets a fresh try next frame.
  std::unordered_set<int> heldBack;
  for (const InputEvent& event : events) ApplyEvent(event, timeSeconds, heldBack);
}

// The error handler is kept, like the sources. Keys held at this point are dropped without an up
// flag.
void Input::Reset() {
  State& s = S();
  {
    std::lock_guard lock(s.queueMutex);
    s.pending.clear();
  }
  s.deferred.clear();
  s.keys = KeyFlags{};
  s.anyKeyDown = false;
  s.mousePosition = Vector3{0.0f, 0.0f, 0.0f};
  s.mouseDelta = Vector2{0.0f, 0.0f};
  s.scroll = Vector2{0.0f, 0.0f};
  s.inputString.clear();
  s.touches.Clear();
  s.mouseFinger.reset();
  s.settings = Settings{};
  s.frame = -1;
  s.clockStart = std::chrono::steady_clock::now();
}

std::int64_t Input::frame() { return S().frame; }

bool Input::GetKey(KeyCode key) { return Held(key); }
bool Input::GetKeyDown(KeyCode key) { return ValidKey(key) && S().keys.down[Index(key)]; }
bool Input::GetKeyUp(KeyCode key) { return ValidKey(key) && S().keys.up[Index(key)]; }

bool Input::GetKey(std::string_view name) {
  auto key = Named(name);
  // An unknown name has been reported by Named and answers false here, before the empty optional
  // is read.
  return key && GetKey(*key);
}
bool Input::GetKeyDown(std::string_view name) {
  auto key = Named(name);
  return key && GetKeyDown(*key);
}
bool Input::GetKeyUp(std::string_view name) {
  auto key = Named(name);
  return key && GetKeyUp(*key);
}

// Includes held mouse buttons, as they share the array. anyKeyDown differs: Press sets it, and it
// stays true for the frame even if the key is already up again.
bool Input::anyKey() {
  const auto& held = S().keys.held;
  return std::find(held.begin(), held.end(), true) != held.end();
}
bool Input::anyKeyDown() { return S().anyKeyDown; }
const std::string& Input::inputString() { return S().inputString; }

// CheckButton must come first, as it keeps MouseKey within the mouse block.
bool Input::GetMouseButton(int button) { return CheckButton(button) && GetKey(MouseKey(button)); }
bool Input::GetMouseButtonDown(int button) {
  return CheckButton(button) && GetKeyDown(MouseKey(button));
}
bool Input::GetMouseButtonUp(int button) {
  return CheckButton(button) && GetKeyUp(MouseKey(button));
}
Vector3 Input::mousePosition() { return S().mousePosition; }
Vector2 Input::mouseScrollDelta() { return S().scroll; }
bool Input::mousePresent() { return S().settings.mousePresent; }
// Holds until the next pointer, button or scroll event, which sets it to true again; simulated
// mouse input from touches does not.
void Input::setMousePresent(bool present) { S().settings.mousePresent = present; }

int Input::touchCount() { return static_cast<int>(S().touches.touches().size()); }
Touch Input::GetTouch(int index) {
  const auto& touches = S().touches.touches();
  if (index < 0 || index >= static_cast<int>(touches.size())) {
    Error("Input: touch index " + std::to_string(index) + " out of range (touchCount " +
          std::to_string(touches.size()) + ")");
    return Touch{};
  }
  return touches[static_cast<std::size_t>(index)];
}
bool Input::touchSupported() { return S().settings.touchSupported; }
void Input::setTouchSupported(bool supported) { S().settings.touchSupported = supported; }
bool Input::multiTouchEnabled() { return S().settings.multiTouchEnabled; }
// Handed to the tracker with each touch event, so a change counts from the next event applied.
void Input::setMultiTouchEnabled(bool enabled) { S().settings.multiTouchEnabled = enabled; }
bool Input::simulateMouseWithTouches() { return S().settings.simulateMouseWithTouches; }
void Input::setSimulateMouseWithTouches(bool enabled) {
  S().settings.simulateMouseWithTouches = enabled;
}

float Input::GetAxis(std::string_view axisName) { return GetAxisRaw(axisName); }

float Input::GetAxisRaw(std::string_view axisName) {
  if (axisName == "Horizontal") {
    return AxisFromKeys(KeyCode::RightArrow, KeyCode::D, KeyCode::LeftArrow, KeyCode::A);
  }
  if (axisName == "Vertical") {
    return AxisFromKeys(KeyCode::UpArrow, KeyCode::W, KeyCode::DownArrow, KeyCode::S);
  }
  // Includes movement from a touch that drives the mouse.
  if (axisName == "Mouse X") return S().mouseDelta.x;
  if (axisName == "Mouse Y") return S().mouseDelta.y;
  if (axisName == "Mouse ScrollWheel") return S().scroll.y;
  Error("Input: unknown axis \"" + std::string(axisName) + "\"");
  return 0.0f;
}

// The lock covers just the push, and events queued by one thread keep their order.
void Input::Queue(InputEvent event) {
  State& s = S();
  std::lock_guard lock(s.queueMutex);
  s.pending.push_back(std::move(event));
}

namespace {

// Fields that a kind does not use keep their defaults.
InputEvent Make(InputEvent::Kind kind) {
  InputEvent event;
  event.kind = kind;
  return event;
}

InputEvent MakeKey(InputEvent::Kind kind, KeyCode key) {
  InputEvent event = Make(kind);
  event.key = key;
  return event;
}

InputEvent MakeButton(InputEvent::Kind kind, int button) {
  InputEvent event = Make(kind);
  event.button = button;
  return event;
}

InputEvent MakeTouch(InputEvent::Kind kind, int finger, Vector2 position) {
  InputEvent event = Make(kind);
  event.finger = finger;
  event.position = position;
  return event;
}

}  // namespace

void Input::QueueKeyDown(KeyCode key) { Queue(MakeKey(InputEvent::Kind::KeyDown, key)); }
void Input::QueueKeyUp(KeyCode key) { Queue(MakeKey(InputEvent::Kind::KeyUp, key)); }
void Input::QueuePointerMove(Vector2 position) {
  InputEvent event = Make(InputEvent::Kind::PointerMove);
  event.position = position;
  Queue(std::move(event));
}
void Input::QueueMouseButtonDown(int button) {
  Queue(MakeButton(InputEvent::Kind::ButtonDown, button));
}
void Input::QueueMouseButtonUp(int button) {
  Queue(MakeButton(InputEvent::Kind::ButtonUp, button));
}
void Input::QueueScroll(Vector2 delta) {
  InputEvent event = Make(InputEvent::Kind::Scroll);
  // Scroll carries its amount in position, where ApplyEvent reads it.
  event.position = delta;
  Queue(std::move(event));
}
void Input::QueueTouchBegin(int finger, Vector2 position, TouchType type) {
  InputEvent event = MakeTouch(InputEvent::Kind::TouchBegin, finger, position);
  // Only a begin carries the touch type; the other touch events keep the default Direct.
  event.touchType = type;
  Queue(std::move(event));
}
void Input::QueueTouchMove(int finger, Vector2 position) {
  Queue(MakeTouch(InputEvent::Kind::TouchMove, finger, position));
}
void Input::QueueTouchEnd(int finger, Vector2 position) {
  Queue(MakeTouch(InputEvent::Kind::TouchEnd, finger, position));
}
void Input::QueueTouchCancel(int finger, Vector2 position) {
  Queue(MakeTouch(InputEvent::Kind::TouchCancel, finger, position));
}
void Input::QueueText(std::string text) {
  InputEvent event = Make(InputEvent::Kind::Text);
  event.text = std::move(text);
  Queue(std::move(event));
}

// Null and repeated sources are ignored, so one source is not pumped twice in a frame. The pointer
// is not owned.
void Input::AddSource(InputSource* source) {
  auto& sources = S().sources;
  if (source && std::find(sources.begin(), sources.end(), source) == sources.end()) {
    sources.push_back(source);
  }
}

void Input::RemoveSource(InputSource* source) { std::erase(S().sources, source); }

void Input::ReportError(std::string_view message) { S().errorHandler(message); }

// Null brings back the stderr handler, so the stored pointer can be called without a check.
void Input::SetErrorHandler(ErrorHandler handler) {
  S().errorHandler = handler ? handler : &StderrErrorHandler;
}

}  // namespace engine
