#pragma once

#include <cstdint>
#include <string>

#include "engine/input/KeyCode.h"
#include "engine/input/Touch.h"
#include "engine/math/Vector2.h"

namespace engine {

// One raw event from a window, device or test, applied by Input::BeginFrame.
struct InputEvent {
  enum class Kind : std::uint8_t {
    KeyDown,
    KeyUp,
    PointerMove,  // position: new pointer position
    ButtonDown,   // button: 0..6
    ButtonUp,
    Scroll,       // position: scroll amount (x, y)
    TouchBegin,   // finger, position, touchType
    TouchMove,
    TouchEnd,
    TouchCancel,
    Text,         // text: UTF-8 typed since the previous event
  };

  Kind kind = Kind::KeyDown;
  KeyCode key = KeyCode::None;
  int button = 0;
  int finger = 0;
  TouchType touchType = TouchType::Direct;
  Vector2 position{0.0f, 0.0f};
  std::string text;

  bool IsTouch() const {
    return kind == Kind::TouchBegin || kind == Kind::TouchMove || kind == Kind::TouchEnd ||
           kind == Kind::TouchCancel;
  }
};

}  // namespace engine
