#pragma once

namespace engine {

class AnimationClip;
class AnimationEvent;
class GameObject;

// Delivers animation events to the behaviours of an object by method name.
class AnimationEventDispatch {
 public:
  // Calls `event.functionName` on every component of `target` that has a
  // registered method of that name taking no argument or one argument of a
  // kind an event carries (see AnimationEvent). Warns when none has one.
  // Answers whether any method was called.
  static bool Send(GameObject& target, AnimationEvent& event, const AnimationClip& clip);
};

}  // namespace engine
