/*
 * Reaches a plug-in through a chain of native calls: the bridge class, the object its static
 * getInstance answers, then the object getPlugin answers for the name, on which the caller's
 * method runs. Each step needs the object from the one before, so the first that yields none ends
 * the call with nullopt.
 */
#include "host/assets/NativePluginCall.h"

#include "engine/core/Debug.h"
#include "engine/native/NativeBridge.h"
#include "engine/native/NativeObject.h"

namespace VeViruzirudo {
namespace {

using engine::NativeResult;
using engine::NativeType;
using engine::NativeValue;

// Folds a failed call and a null answer into one nullptr, so the caller needs a single test per
// step.
engine::NativeObject* ObjectOf(const NativeResult& result) {
  if (!result.ok || result.value.isNull()) return nullptr;
  return static_cast<engine::NativeObject*>(result.value.AsObject());
}

}  // namespace

std::optional<std::string> NativePluginCall::CallRetStr(std::string_view plugin, std::string_view method,
                                                        std::span<const NativeValue> args) {
  NativeResult found = engine::NativeBridge::FindClass(kBridgeClass);
  engine::Ref<engine::NativeObject> bridgeClass(ObjectOf(found));
  if (bridgeClass == nullptr) {
    engine::Debug::LogWarning("NativePluginCall: " + found.error);
    return std::nullopt;
  }
  NativeResult instance = bridgeClass->CallStatic("getInstance", {}, NativeType::Object);
  engine::Ref<engine::NativeObject> bridge(ObjectOf(instance));
  if (bridge == nullptr) return std::nullopt;
  const NativeValue name[] = {NativeValue::String(std::string(plugin))};
  // The result is a temporary, so target must take its reference within this statement.
  engine::Ref<engine::NativeObject> target(ObjectOf(bridge->Call("getPlugin", name, NativeType::Object)));
  if (target == nullptr) return std::nullopt;
  NativeResult answer = target->Call(method, args, NativeType::String);
  if (!answer.ok) {
    engine::Debug::LogWarning("NativePluginCall: " + answer.error);
    return std::nullopt;
  }
  // A call can succeed and still answer null, so this test stands apart from ok and keeps AsString
  // to real strings.
  if (answer.value.isNull()) return std::nullopt;
  return answer.value.AsString();
}

}  // namespace VeViruzirudo
