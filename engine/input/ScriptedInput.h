#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/input/InputEvent.h"
#include "engine/input/InputSource.h"
#include "engine/input/KeyCode.h"
#include "engine/input/Touch.h"
#include "engine/math/Vector2.h"

namespace engine {

// A timeline of input events by frame number for tests and replays:
//   ScriptedInput script;
//   script.At(2).KeyDown(KeyCode::Space).PointerMove({10, 20}).ButtonDown(0);
//   script.At(3).KeyUp(KeyCode::Space);
// It registers itself with Input while it lives; at the start of frame N
// (Input::frame()) it queues the events recorded for N, in recorded order.
class ScriptedInput : public InputSource {
 public:
  // Builder for the events of one frame; every call returns the builder.
  class Frame {
   public:
    Frame& KeyDown(KeyCode key);
    Frame& KeyUp(KeyCode key);
    Frame& PointerMove(Vector2 position);
    Frame& ButtonDown(int button);
    Frame& ButtonUp(int button);
    Frame& Scroll(Vector2 delta);
    Frame& TouchBegin(int finger, Vector2 position, TouchType type = TouchType::Direct);
    Frame& TouchMove(int finger, Vector2 position);
    Frame& TouchEnd(int finger, Vector2 position);
    Frame& TouchCancel(int finger, Vector2 position);
    Frame& Text(std::string text);

   private:
    friend class ScriptedInput;
    explicit Frame(std::vector<InputEvent>& events) : events_(&events) {}
    Frame& Add(InputEvent event);
    std::vector<InputEvent>* events_;
  };

  ScriptedInput();
  ~ScriptedInput() override;
  ScriptedInput(const ScriptedInput&) = delete;
  ScriptedInput& operator=(const ScriptedInput&) = delete;

  Frame At(std::int64_t frame);

  // The last frame that has events; -1 when the timeline is empty.
  std::int64_t lastFrame() const;

  void Pump(std::int64_t frame) override;

 private:
  std::map<std::int64_t, std::vector<InputEvent>> timeline_;
};

}  // namespace engine
