#pragma once

#include "engine/core/Object.h"
#include "engine/input/Touch.h"

namespace engine {

// A touch as scripts see it (Engine.Touch): a snapshot of one finger taken
// by Input.GetTouch; later frames do not change it.
class ScriptTouch : public Object {
  ENGINE_OBJECT(ScriptTouch, Object)

 public:
  explicit ScriptTouch(const Touch& touch) : touch_(touch) {}

  int fingerId() const { return touch_.fingerId; }
  Vector2 position() const { return touch_.position; }
  Vector2 deltaPosition() const { return touch_.deltaPosition; }
  float deltaTime() const { return touch_.deltaTime; }
  int tapCount() const { return touch_.tapCount; }
  TouchPhase phase() const { return touch_.phase; }
  TouchType type() const { return touch_.type; }

 private:
  Touch touch_;
};

}  // namespace engine
