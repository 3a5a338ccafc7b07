#pragma once

#include <vector>

#include "engine/input/InputEvent.h"
#include "engine/input/Touch.h"

namespace engine {

// Keeps the fingers on the screen and their phases from frame to frame.
// Part of Input; not meant to be used on its own.
class TouchTracker {
 public:
  enum class Result { Applied, Ignored, Deferred };

  // Seconds and pixels within which a new touch continues a tap sequence.
  static constexpr double kTapInterval = 0.5;
  static constexpr float kTapRadius = 40.0f;

  // Start of a frame: touches that ended last frame leave, the rest become
  // Stationary with no movement until an event says otherwise.
  void BeginFrame();

  // Applies one touch event at time `now`. An event that ends a touch which
  // began in this same frame is Deferred: the caller hands it back next
  // frame, so every touch is seen Began before it is seen Ended.
  Result Apply(const InputEvent& event, double now, bool multiTouch);

  const std::vector<Touch>& touches() const { return touches_; }
  // Touches not yet Ended or Canceled.
  int activeCount() const;
  void Clear();

 private:
  struct Tracked {
    Touch touch;
    double lastChange = 0.0;
  };
  struct LastTap {
    bool valid = false;
    double time = 0.0;
    Vector2 position{0.0f, 0.0f};
    int count = 0;
  };

  Tracked* Find(int finger);
  Result Begin(const InputEvent& event, double now, bool multiTouch);
  void Move(Tracked& tracked, Vector2 position, double now);
  int NextTapCount(Vector2 position, double now) const;
  void Publish();

  std::vector<Tracked> tracked_;
  std::vector<Touch> touches_;  // the public view, rebuilt after each change
  LastTap lastTap_;
};

}  // namespace engine
