/*
 * Finds a registered method by name at run time and invokes it with zero or one Value.
 * CallMethodByName tries the target's own class chain through TryCall; if nothing fits and the
 * target is a GameObject, it tries each component. The shorter overloads use the global registry,
 * and the hook sends Behaviour's calls down the same path.
 */
#include "engine/reflect/MethodCalls.h"

#include "engine/core/Behaviour.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/reflect/ValueArgReader.h"
#include "engine/reflect/ValueResultWriter.h"

namespace engine {
namespace {

// Failed is kept apart from NotFound because it has already been logged and must not start the
// component search or the warning.
enum class CallResult { Called, Failed, NotFound };

CallResult TryCall(const TypeRegistry& registry, Object& target, std::string_view method, const Value* arg) {
  const ClassInfo* cls = registry.FindClassFor(target.GetTypeId());
  // The span only views `arg`, which must stay valid for the whole call.
  ValueArgReader in(arg != nullptr ? std::span<const Value>(arg, 1) : std::span<const Value>());
  for (; cls != nullptr; cls = cls->base()) {
    const MethodInfo* m = cls->FindOwnMethod(method);
    if (m == nullptr) continue;
    const OverloadInfo* overload = m->Resolve(in);
    // A method of the right name without a fitting instance overload does not end the search; a
    // base class may still have one.
    if (overload == nullptr || overload->isStatic) continue;
    ValueResultWriter out;
    if (!overload->invoke(&target, in, out)) {
      Debug::LogError(m->FullName() + ": " + out.error());
      return CallResult::Failed;
    }
    return CallResult::Called;
  }
  return CallResult::NotFound;
}

std::string TargetName(Object& target) {
  if (auto* c = target.As<Component>(); c != nullptr && c->gameObject() != nullptr) return c->gameObject()->name();
  return target.name();
}

bool CallByNameHook(Object& target, std::string_view method) { return CallMethodByName(target, method); }

}  // namespace

bool CallMethodByName(const TypeRegistry& registry, Object& target, std::string_view method, const Value* arg) {
  if (!target.IsAlive()) return false;
  CallResult result = TryCall(registry, target, method, arg);
  if (result == CallResult::NotFound) {
    if (auto* object = target.As<GameObject>()) {
      bool any = false;
      // The count is read again on each turn, since a called method may add or remove components.
      for (int i = 0; i < object->componentCount(); ++i) {
        Component* c = object->GetComponentAt(i);
        if (c != nullptr && TryCall(registry, *c, method, arg) == CallResult::Called) any = true;
      }
      if (any) return true;
    }
  }
  if (result == CallResult::NotFound) {
    const ClassInfo* cls = registry.FindClassFor(target.GetTypeId());
    const std::string className = cls != nullptr ? cls->fullName() : std::string(TypeIds::NameOf(target.GetTypeId()));
    const std::string taking =
        arg != nullptr ? "one " + std::string(KindName(arg->kind())) + " argument" : std::string("no arguments");
    Debug::LogWarning("Trying to call method " + className + "." + std::string(method) + " on \"" + TargetName(target) +
                      "\", but no such method taking " + taking + " is registered");
  }
  return result == CallResult::Called;
}

bool CallMethodByName(Object& target, std::string_view method) {
  return CallMethodByName(TypeRegistry::Global(), target, method, nullptr);
}

bool CallMethodByName(Object& target, std::string_view method, const Value& arg) {
  return CallMethodByName(TypeRegistry::Global(), target, method, &arg);
}

void InstallMethodCallHook() { Behaviour::SetMethodCallHook(&CallByNameHook); }

}  // namespace engine
