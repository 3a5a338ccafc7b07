/*
 * Drives a behaviour through awake, enable, disable and destroy. RefreshLifecycle compares the
 * wanted state with the current one and makes the callbacks that are due, while SetEnabledState
 * keeps the registry and the OnEnable/OnDisable pairs in step. Delayed calls and routines are
 * handed to their schedulers with this behaviour as owner, which lets Teardown cancel them
 * together. Callbacks may change the state in mid-call, so flags are set before the callbacks run
 * and checked again afterwards.
 */
#include "engine/core/Behaviour.h"

#include <string>

#include "engine/core/BehaviourRegistry.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/InvokeScheduler.h"
#include "engine/core/RoutineScheduler.h"
#include "engine/core/Time.h"

namespace engine {
namespace {
MethodCallHook methodHook = nullptr;
}

Behaviour::Behaviour() = default;

void Behaviour::setEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  RefreshLifecycle();
}

void Behaviour::RefreshLifecycle() {
  GameObject* object = gameObject();
  if (object == nullptr || tornDown_ || !IsAlive() || object->destroying_) return;
  auto active = [object] { return object->activeInHierarchy_ && object->isLive(); };
  if (!active()) {
    // Routines end when the object becomes inactive, not when only this behaviour is disabled.
    if (routineCount_ > 0 && !object->activeInHierarchy_) StopAllRoutines();
    SetEnabledState(false);
    return;
  }
  if (!awoken_) {
    // Set before the call, so a refresh started from inside Awake can't run it a second time.
    awoken_ = true;
    Awake();
    // Awake may have deactivated, disabled or destroyed us.
    if (tornDown_ || !IsAlive() || gameObject() == nullptr || object->destroying_) return;
  }
  // Asks active() again, since Awake may have deactivated the object.
  SetEnabledState(enabled_ && active());
}

void Behaviour::SetEnabledState(bool on) {
  if (enabledState_ == on) return;
  // Stored before the callback, so a nested change made in OnEnable or OnDisable starts from the
  // new state.
  enabledState_ = on;
  if (on) {
    BehaviourRegistry::instance().OnEnabled(this);
    OnEnable();
  } else {
    BehaviourRegistry::instance().OnDisabled(this);
    OnDisable();
  }
}

void Behaviour::Teardown() {
  if (tornDown_) return;
  SetEnabledState(false);
  // From here on RefreshLifecycle, Invoke and StartRoutine turn requests away, so OnDestroy can't
  // bring the behaviour back through them.
  tornDown_ = true;
  BehaviourRegistry::instance().OnDisabled(this);  // in case OnDisable re-enabled it
  StopAllRoutines();
  CancelInvoke();
  // A behaviour that never woke gets no OnDestroy.
  if (awoken_) OnDestroy();
  StopAllRoutines();
  CancelInvoke();
}

void Behaviour::DestroySelf() {
  if (!IsAlive()) return;
  // Comes before the base call, so that OnDisable and OnDestroy run while the object is still
  // alive.
  Teardown();
  Component::DestroySelf();
}

void Behaviour::Invoke(std::string_view method, float delay) { InvokeRepeating(method, delay, -1.0f); }

void Behaviour::InvokeRepeating(std::string_view method, float delay, float rate) {
  if (tornDown_ || !IsAlive()) return;
  // The due time is absolute: at 10 s, a delay of 2.5 gives 12.5. The null function leaves just
  // the method name to call by; a rate of -1 is what Invoke passes for a single call.
  InvokeScheduler::instance().Add(this, method, nullptr, Time::timeAsDouble() + delay, rate);
}

void Behaviour::Invoke(std::function<void()> call, float delay, std::string_view name) {
  InvokeRepeating(std::move(call), delay, -1.0f, name);
}

void Behaviour::InvokeRepeating(std::function<void()> call, float delay, float rate, std::string_view name) {
  if (tornDown_ || !IsAlive() || !call) return;
  InvokeScheduler::instance().Add(this, name, std::move(call), Time::timeAsDouble() + delay, rate);
}

void Behaviour::CancelInvoke() { InvokeScheduler::instance().Cancel(this); }
void Behaviour::CancelInvoke(std::string_view method) { InvokeScheduler::instance().Cancel(this, method); }
bool Behaviour::IsInvoking() const { return InvokeScheduler::instance().IsInvoking(this); }
bool Behaviour::IsInvoking(std::string_view method) const {
  return InvokeScheduler::instance().IsInvoking(this, method);
}

void Behaviour::SetMethodCallHook(MethodCallHook hook) { methodHook = hook; }
MethodCallHook Behaviour::methodCallHook() { return methodHook; }

bool Behaviour::CallMethod(Object& target, std::string_view method) {
  // The warning appears both when no hook is set and when the hook returns false.
  if (methodHook != nullptr && methodHook(target, method)) return true;
  Debug::LogWarning("Trying to Invoke method: " + std::string(TypeIds::NameOf(target.GetTypeId())) + "." +
                    std::string(method) + " couldn't be called.");
  return false;
}

RoutineHandle Behaviour::StartRoutine(Routine routine) {
  GameObject* object = gameObject();
  // The enabled flag isn't tested, so a disabled behaviour on an active object can still start
  // routines.
  if (tornDown_ || !IsAlive() || object == nullptr || !object->activeInHierarchy_ || !object->isLive()) {
    Debug::LogWarning("Coroutine couldn't be started because the game object '" +
                      (object != nullptr ? object->name() : std::string()) + "' is inactive!");
    return {};
  }
  return RoutineScheduler::instance().Start(this, std::move(routine));
}

void Behaviour::StopRoutine(RoutineHandle handle) {
  if (handle.IsValid()) RoutineScheduler::instance().Stop(handle);
}

void Behaviour::StopAllRoutines() { RoutineScheduler::instance().StopAll(this); }

}  // namespace engine
