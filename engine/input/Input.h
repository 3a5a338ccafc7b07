#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/input/InputEvent.h"
#include "engine/input/InputSource.h"
#include "engine/input/KeyCode.h"
#include "engine/input/Touch.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace engine {

// The input state scripts and host classes read during a frame. Reads and
// settings are main-thread only. Events are queued from any thread (the
// queue is guarded by one mutex, held only to push or to swap the queue out)
// and take effect at the next BeginFrame, in the order they were queued.
class Input {
 public:
  Input() = delete;

  // Called by the frame loop first thing every frame: pumps the registered
  // sources, then applies the events queued since the previous frame and sets
  // this frame's down/up flags and touch phases. The overload without a time
  // reads a monotonic clock; the time drives touch deltaTime and tapCount.
  static void BeginFrame();
  static void BeginFrame(double timeSeconds);

  // Back to the start state: nothing held, no touches, empty queue, frame 0,
  // default settings. Registered sources stay registered.
  static void Reset();

  // Index of the current frame: the first BeginFrame after Reset() starts
  // frame 0; -1 before it.
  static std::int64_t frame();

  // --- keys (and mouse buttons as Mouse0..Mouse6) ---
  static bool GetKey(KeyCode key);
  static bool GetKeyDown(KeyCode key);
  static bool GetKeyUp(KeyCode key);
  // By lower-case name ("up", "[0]", "left shift"); an unknown name logs an
  // error and answers false.
  static bool GetKey(std::string_view name);
  static bool GetKeyDown(std::string_view name);
  static bool GetKeyUp(std::string_view name);
  static bool anyKey();
  static bool anyKeyDown();
  // Text typed during the previous frame.
  static const std::string& inputString();

  // --- pointer ---
  // button 0 primary, 1 secondary, 2 middle (up to 6); others log an error.
  static bool GetMouseButton(int button);
  static bool GetMouseButtonDown(int button);
  static bool GetMouseButtonUp(int button);
  // Screen pixels, origin bottom-left, z = 0.
  static Vector3 mousePosition();
  static Vector2 mouseScrollDelta();
  static bool mousePresent();
  static void setMousePresent(bool present);

  // --- touches ---
  static int touchCount();
  // i in [0, touchCount()); out of range logs an error and answers a default Touch.
  static Touch GetTouch(int index);
  static bool touchSupported();
  static void setTouchSupported(bool supported);
  static bool multiTouchEnabled();
  static void setMultiTouchEnabled(bool enabled);
  static bool simulateMouseWithTouches();
  static void setSimulateMouseWithTouches(bool enabled);

  // --- axes: "Horizontal", "Vertical" (arrows and WASD, -1/0/1), "Mouse X",
  // "Mouse Y" (pointer movement this frame, pixels), "Mouse ScrollWheel".
  // GetAxis is unsmoothed and equals GetAxisRaw. Unknown names log an error
  // and answer 0.
  static float GetAxis(std::string_view axisName);
  static float GetAxisRaw(std::string_view axisName);

  // --- event queue (any thread) ---
  static void Queue(InputEvent event);
  static void QueueKeyDown(KeyCode key);
  static void QueueKeyUp(KeyCode key);
  static void QueuePointerMove(Vector2 position);
  static void QueueMouseButtonDown(int button);
  static void QueueMouseButtonUp(int button);
  static void QueueScroll(Vector2 delta);
  static void QueueTouchBegin(int finger, Vector2 position, TouchType type = TouchType::Direct);
  static void QueueTouchMove(int finger, Vector2 position);
  static void QueueTouchEnd(int finger, Vector2 position);
  static void QueueTouchCancel(int finger, Vector2 position);
  static void QueueText(std::string text);

  // --- sources (main thread); a source must be removed before it dies ---
  static void AddSource(InputSource* source);
  static void RemoveSource(InputSource* source);

  // Where error lines go. engine_input sits below the engine log, so the
  // runtime installs a handler forwarding to it; until then lines go to stderr.
  using ErrorHandler = void (*)(std::string_view message);
  static void SetErrorHandler(ErrorHandler handler);
  // Sends a line to that handler (the folder's other parts report through it).
  static void ReportError(std::string_view message);
};

}  // namespace engine
