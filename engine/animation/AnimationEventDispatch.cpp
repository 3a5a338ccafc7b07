/*
 * Turns an animation event into method calls, found by name through the type registry. Send takes
 * the components of the target one after another, CallOn looks for a fitting overload in each
 * component's class and its bases, and ArgumentFor picks the event field that suits the
 * parameter's type. At most one method runs per component.
 */
#include "engine/animation/AnimationEventDispatch.h"

#include <optional>
#include <span>
#include <vector>

#include "engine/animation/AnimationClip.h"
#include "engine/animation/AnimationEvent.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/reflect/ValueArgReader.h"
#include "engine/reflect/ValueResultWriter.h"

namespace engine {
namespace {

// The argument an event gives a parameter of `type`; nullopt when it gives none.
std::optional<Value> ArgumentFor(const ValueType& type, AnimationEvent& event) {
  switch (type.kind) {
    case ValueKind::Int32:
    case ValueKind::Int64:
      return Value(static_cast<std::int32_t>(event.intParameter));
    case ValueKind::Enum:
      return Value::Enum(type.cppKey, event.intParameter);
    case ValueKind::Float:
    case ValueKind::Double:
      return Value(event.floatParameter);
    case ValueKind::String:
      return Value(event.stringParameter);
    case ValueKind::Object:
      // A parameter typed as the event class receives the event itself; other object types receive
      // the object the event refers to.
      if (TypeIds::IsA(type.objectType, AnimationEvent::StaticTypeId())) return Value(static_cast<Object*>(&event));
      return Value(event.objectReferenceParameter.get());
    default:
      return std::nullopt;
  }
}

// Failed still counts as a receiver in Send, so a call that went wrong logs its own error without
// the "no receiver" warning.
enum class Outcome { Called, Failed, None };

Outcome CallOn(Component& component, AnimationEvent& event) {
  const TypeRegistry& registry = TypeRegistry::Global();
  // The search goes from the component's own class towards its bases. A class that has the name
  // but no fitting overload does not end it, and among overloads the first that matches wins.
  for (const ClassInfo* cls = registry.FindClassFor(component.GetTypeId()); cls != nullptr; cls = cls->base()) {
    const MethodInfo* method = cls->FindOwnMethod(event.functionName);
    if (method == nullptr) continue;
    for (const OverloadInfo& overload : method->overloads()) {
      if (overload.isStatic || overload.params.size() > 1) continue;
      std::optional<Value> arg;
      if (overload.params.size() == 1) {
        arg = ArgumentFor(overload.params[0].type, event);
        if (!arg) continue;
      }
      // A method without parameters gets an empty span, so the same Matches and invoke steps serve
      // both forms.
      ValueArgReader in(arg ? std::span<const Value>(&*arg, 1) : std::span<const Value>());
      if (!overload.Matches(in)) continue;
      ValueResultWriter out;
      if (!overload.invoke(&component, in, out)) {
        Debug::LogError(method->FullName() + ": " + out.error());
        return Outcome::Failed;
      }
      return Outcome::Called;
    }
  }
  return Outcome::None;
}

}  // namespace

bool AnimationEventDispatch::Send(GameObject& target, AnimationEvent& event, const AnimationClip& clip) {
  if (!target.IsAlive() || event.functionName.empty()) return false;
  // Receivers may add or destroy components while they run.
  std::vector<Ref<Component>> receivers;
  receivers.reserve(static_cast<std::size_t>(target.componentCount()));
  for (int i = 0; i < target.componentCount(); ++i) receivers.emplace_back(target.GetComponentAt(i));
  bool any = false;
  for (const Ref<Component>& c : receivers) {
    // A receiver called earlier in this loop may have destroyed this one; the reference keeps the
    // memory but not the component's life.
    if (!c.IsAlive()) continue;
    if (CallOn(*c, event) != Outcome::None) any = true;
  }
  if (!any) {
    Debug::LogWarning("AnimationEvent \"" + event.functionName + "\" of clip \"" + clip.name() + "\" on \"" +
                      target.name() + "\" has no receiver");
  }
  return any;
}

}  // namespace engine
