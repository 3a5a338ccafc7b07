#pragma once

#include <cstdint>

namespace engine {

// Something that feeds events into Input: the window presenter, a device
// bridge, a test timeline. Registered sources are pumped on the main thread
// at the start of every frame, before that frame's events are applied; they
// deliver through Input::Queue*. Sources living on other threads may instead
// call Input::Queue* directly at any time.
class InputSource {
 public:
  virtual ~InputSource() = default;
  // frame: Input::frame() of the frame being started (0 for the first).
  virtual void Pump(std::int64_t frame) = 0;
};

}  // namespace engine
