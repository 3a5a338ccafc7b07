#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <type_traits>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"

namespace engine {

class Camera;
class Collider;
class Collider2D;
class Collision;
class Collision2D;
class ControllerColliderHit;

// Per-frame hooks a class takes part in; the frame loop keeps one flat list
// per hook holding only the behaviours that use it.
struct FrameHooks {
  static constexpr std::uint32_t None = 0;
  static constexpr std::uint32_t FixedUpdate = 1u << 0;
  static constexpr std::uint32_t Update = 1u << 1;
  static constexpr std::uint32_t LateUpdate = 1u << 2;
  static constexpr std::uint32_t All = FixedUpdate | Update | LateUpdate;
};

// Calls a method by name on an object (the reflection layer installs it).
// Answers false when the object has no such method.
using MethodCallHook = bool (*)(Object& target, std::string_view method);

// A component that can be enabled and receives lifecycle hooks.
//
// Lifecycle (only while the object is in a loaded scene; detached objects
// and objects of a scene still being built get no hooks):
//  - Awake once, when the component is first on an active object, even if
//    the component is disabled.
//  - OnEnable whenever it becomes enabled and active in hierarchy;
//    OnDisable when it leaves that state (also before OnDestroy).
//  - Start once, before its first Update, while enabled. A component that
//    becomes enabled during a frame's Update starts in the next frame.
//  - FixedUpdate / Update / LateUpdate only while isActiveAndEnabled and
//    after Start, in creation order.
//  - OnDestroy when destroyed, only if Awake ran.
// Hooks are public so that wrappers (script bindings) can forward them.
class Behaviour : public Component {
  ENGINE_OBJECT(Behaviour, Component)

 public:
  bool enabled() const noexcept { return enabled_; }
  void setEnabled(bool enabled);
  // True between OnEnable and OnDisable.
  bool isActiveAndEnabled() const noexcept { return enabledState_; }
  bool awakeCalled() const noexcept { return awoken_; }
  bool started() const noexcept { return started_; }

  // Which of FixedUpdate / Update / LateUpdate this class overrides. The
  // default takes all three (always correct, just slower); classes override
  // it, e.g. with `return DetectFrameHooks<MyClass>();`.
  virtual std::uint32_t UsedHooks() const { return FrameHooks::All; }

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void FixedUpdate() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnTransformParentChanged() {}
  virtual void OnTransformChildrenChanged() {}
  virtual void OnApplicationFocus(bool /*focused*/) {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnApplicationQuit() {}

  // Physics notices (raised by the physics layer).
  virtual void OnTriggerEnter(Collider* /*other*/) {}
  virtual void OnTriggerStay(Collider* /*other*/) {}
  virtual void OnTriggerExit(Collider* /*other*/) {}
  virtual void OnCollisionEnter(Collision* /*collision*/) {}
  virtual void OnCollisionStay(Collision* /*collision*/) {}
  virtual void OnCollisionExit(Collision* /*collision*/) {}
  // A CharacterController on this object ran into a collider while moving.
  virtual void OnControllerColliderHit(ControllerColliderHit* /*hit*/) {}
  virtual void OnTriggerEnter2D(Collider2D* /*other*/) {}
  virtual void OnTriggerStay2D(Collider2D* /*other*/) {}
  virtual void OnTriggerExit2D(Collider2D* /*other*/) {}
  virtual void OnCollisionEnter2D(Collision2D* /*collision*/) {}
  virtual void OnCollisionStay2D(Collision2D* /*collision*/) {}
  virtual void OnCollisionExit2D(Collision2D* /*collision*/) {}

  // Render notices (raised by the render layer).
  virtual void OnPreCull(Camera* /*camera*/) {}
  virtual void OnWillRenderObject(Camera* /*camera*/) {}
  virtual void OnPostRender(Camera* /*camera*/) {}

  // Delayed calls by method name, run after LateUpdate once scaled time
  // reached the delay (at most once per frame each). They keep running while
  // the behaviour is disabled or its object inactive and end when it is
  // destroyed. Unknown methods log a warning.
  void Invoke(std::string_view method, float delay);
  void InvokeRepeating(std::string_view method, float delay, float rate);
  // The same with a direct callable; `name` lets CancelInvoke / IsInvoking find it.
  void Invoke(std::function<void()> call, float delay, std::string_view name = {});
  void InvokeRepeating(std::function<void()> call, float delay, float rate,
                       std::string_view name = {});
  void CancelInvoke();
  void CancelInvoke(std::string_view method);
  bool IsInvoking() const;
  bool IsInvoking(std::string_view method) const;

  static void SetMethodCallHook(MethodCallHook hook);
  static MethodCallHook methodCallHook();
  // Calls `method` on `target` through the hook; logs a warning and answers
  // false when there is no hook or no such method.
  static bool CallMethod(Object& target, std::string_view method);

  // Starts a routine on this behaviour: it runs at once up to its first wait.
  // Refused (invalid handle, warning) when the object is not active in a
  // loaded scene. Routines stop when the behaviour is destroyed or its object
  // deactivated; disabling the behaviour does not stop them.
  RoutineHandle StartRoutine(Routine routine);
  void StopRoutine(RoutineHandle handle);
  void StopAllRoutines();

 protected:
  Behaviour();
  void DestroySelf() override;

 private:
  friend class GameObject;
  friend class BehaviourRegistry;
  friend class RoutineScheduler;

  // Brings the hooks in line with the object's state: Awake on first
  // activation, OnEnable / OnDisable on transitions.
  void RefreshLifecycle();
  // OnDisable (if enabled), OnDestroy (if awoken), stops routines and invokes.
  void Teardown();
  void SetEnabledState(bool on);

  bool enabled_ = true;
  bool enabledState_ = false;
  bool awoken_ = false;
  bool started_ = false;
  bool tornDown_ = false;
  bool startQueued_ = false;
  std::uint8_t listed_ = 0;  // FrameHooks bits of the lists it is in
  std::uint32_t routineCount_ = 0;
};

// Which frame hooks `T` overrides (they must be public). Use from UsedHooks.
template <class T>
constexpr std::uint32_t DetectFrameHooks() {
  std::uint32_t hooks = FrameHooks::None;
  if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), void (Behaviour::*)()>)
    hooks |= FrameHooks::FixedUpdate;
  if constexpr (!std::is_same_v<decltype(&T::Update), void (Behaviour::*)()>)
    hooks |= FrameHooks::Update;
  if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (Behaviour::*)()>)
    hooks |= FrameHooks::LateUpdate;
  return hooks;
}

}  // namespace engine
