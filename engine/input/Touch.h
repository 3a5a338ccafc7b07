#pragma once

#include <cstdint>

#include "engine/math/Vector2.h"

namespace engine {

enum class TouchPhase : std::int32_t { Began = 0, Moved = 1, Stationary = 2, Ended = 3, Canceled = 4 };

enum class TouchType : std::int32_t { Direct = 0, Indirect = 1, Stylus = 2 };

// One finger on the screen as seen in the current frame. Positions are
// screen pixels with the origin at the bottom-left corner.
struct Touch {
  int fingerId = 0;
  Vector2 position{0.0f, 0.0f};
  // Movement applied in this frame (zero in the frame the touch began).
  Vector2 deltaPosition{0.0f, 0.0f};
  // Seconds between this touch's previous change and its latest one.
  float deltaTime = 0.0f;
  int tapCount = 1;
  TouchPhase phase = TouchPhase::Began;
  TouchType type = TouchType::Direct;
};

}  // namespace engine
