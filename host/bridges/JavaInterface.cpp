/*
 * Lets scripts call methods of Android objects by name and get typed answers. The Call members go
 * through Ask to Invoke, which picks the static or instance call and reports failure as a value;
 * Unwrap then turns a failure into NativeCallError. Init must run first for GetPlugin and for
 * CallWithBack with a live function, because they use the shared `jo` and `callback`. The other
 * calls work on the object passed in.
 */
#include "host/bridges/JavaInterface.h"

#include <vector>

#include "engine/native/NativeBridge.h"

namespace Corvane {
namespace {

using engine::NativeResult;
using engine::NativeType;
using engine::NativeValue;

// The single place where a failure value becomes an exception; on success the value is moved out
// of the result.
NativeValue Unwrap(NativeResult result) {
  if (!result.ok) throw NativeCallError(result.error);
  return std::move(result.value);
}

NativeValue Ask(const engine::NativeObject* jo, std::string_view method, JavaInterface::Args args,
                NativeType kind, bool isStatic) {
  return Unwrap(JavaInterface::Invoke(jo, method, args, kind, isStatic));
}

// Keeps a null string apart from an empty one: null gives nullopt, "" gives an engaged optional
// holding "".
std::optional<std::string> AsOptionalString(const NativeValue& v) {
  if (v.isNull()) return std::nullopt;
  return v.AsString();
}

}  // namespace

// The parameter `jo` hides the static field of the same name, so the target is what the caller
// passes, not the bridge singleton.
NativeResult JavaInterface::Invoke(const engine::NativeObject* jo, std::string_view method, Args args,
                                   NativeType result, bool isStatic) {
  // The null test must come before IsAlive. A null or dead target is answered here and never
  // reaches the native call.
  if (jo == nullptr || !jo->IsAlive()) return engine::NativeObject::NullTarget(method);
  return isStatic ? jo->CallStatic(method, args, result) : jo->Call(method, args, result);
}

// Works on local references first and stores them last. If the class lookup, getInstance or
// setMessageCallback fails, the exception leaves the former `jo` and `callback` in place as a
// matching pair.
void JavaInterface::Init() {
  NativeValue type = Unwrap(engine::NativeBridge::FindClass(kBridgeClass));
  // The value `type` still owns the class object, so this plain pointer is valid just as long as
  // `type` lives.
  auto* bridgeClass = static_cast<engine::NativeObject*>(type.AsObject());
  NativeValue bridge = Ask(bridgeClass, "getInstance", {}, NativeType::Object, true);
  engine::Ref<engine::NativeObject> next(static_cast<engine::NativeObject*>(bridge.AsObject()));
  // A call can succeed and still answer null, which Unwrap does not catch.
  if (next == nullptr) throw NativeCallError(std::string(kBridgeClass) + ".getInstance answered null");
  engine::Ref<AndroidCallback> made = engine::MakeRef<AndroidCallback>();
  const NativeValue arg[] = {NativeValue::Object(engine::Ref<engine::Object>(made.get()))};
  Ask(next.get(), "setMessageCallback", arg, NativeType::Void, false);
  // From here on nothing can fail half way: the native side already has the new callback, and both
  // fields change together.
  jo = std::move(next);
  callback = std::move(made);
}

// The target is the stored bridge, so before Init or after Reset this throws the null-target
// failure.
engine::Ref<engine::NativeObject> JavaInterface::GetPlugin(std::string_view pluginName) {
  const NativeValue arg[] = {NativeValue::String(std::string(pluginName))};
  NativeValue plugin = Ask(jo.get(), "getPlugin", arg, NativeType::Object, false);
  return engine::Ref<engine::NativeObject>(static_cast<engine::NativeObject*>(plugin.AsObject()));
}

// This and the following forwarders differ in the result type they ask for and the static flag. In
// a typed one, the NativeType given to Ask and the As accessor read afterwards must name the same
// type.
void JavaInterface::Call(const engine::NativeObject* o, std::string_view m, Args a) {
  Ask(o, m, a, NativeType::Void, false);
}
void JavaInterface::CallStatic(const engine::NativeObject* o, std::string_view m, Args a) {
  Ask(o, m, a, NativeType::Void, true);
}
bool JavaInterface::CallRetBool(const engine::NativeObject* o, std::string_view m, Args a) {
  return Ask(o, m, a, NativeType::Bool, false).AsBool();
}
std::uint8_t JavaInterface::CallRetByte(const engine::NativeObject* o, std::string_view m, Args a) {
  return Ask(o, m, a, NativeType::Byte, false).AsByte();
}
std::int32_t JavaInterface::CallRetInt(const engine::NativeObject* o, std::string_view m, Args a) {
  return Ask(o, m, a, NativeType::Int, false).AsInt();
}
float JavaInterface::CallRetFloat(const engine::NativeObject* o, std::string_view m, Args a) {
  return Ask(o, m, a, NativeType::Float, false).AsFloat();
}
double JavaInterface::CallRetDouble(const engine::NativeObject* o, std::string_view m, Args a) {
  return Ask(o, m, a, NativeType::Double, false).AsDouble();
}
std::optional<std::string> JavaInterface::CallRetStr(const engine::NativeObject* o, std::string_view m, Args a) {
  return AsOptionalString(Ask(o, m, a, NativeType::String, false));
}
bool JavaInterface::CallStaticRetBool(const engine::NativeObject* o, std::string_view m, Args a) {
  return Ask(o, m, a, NativeType::Bool, true).AsBool();
}
std::uint8_t JavaInterface::CallStaticRetByte(const engine::NativeObject* o, std::string_view m, Args a) {
  return Ask(o, m, a, NativeType::Byte, true).AsByte();
}
std::int32_t JavaInterface::CallStaticRetInt(const engine::NativeObject* o, std::string_view m, Args a) {
  return Ask(o, m, a, NativeType::Int, true).AsInt();
}
float JavaInterface::CallStaticRetFloat(const engine::NativeObject* o, std::string_view m, Args a) {
  return Ask(o, m, a, NativeType::Float, true).AsFloat();
}
double JavaInterface::CallStaticRetDouble(const engine::NativeObject* o, std::string_view m, Args a) {
  return Ask(o, m, a, NativeType::Double, true).AsDouble();
}
std::optional<std::string> JavaInterface::CallStaticRetStr(const engine::NativeObject* o, std::string_view m,
                                                           Args a) {
  return AsOptionalString(Ask(o, m, a, NativeType::String, true));
}

// The native method always gets an id as its first argument. With function id 7 and args ("a", 2)
// it receives (7, "a", 2); with a dead function it receives (-1, "a", 2).
void JavaInterface::CallWithBack(const engine::NativeObject* o, std::string_view method,
                                 const engine::LuaFunctionRef& func, Args args) {
  int id = -1;
  if (func.IsAlive()) {
    // Checked just for a live function: without one nothing has to be registered, so the call
    // works even when `callback` is null.
    if (callback == nullptr) throw NativeCallError("JavaInterface.CallWithBack: the bridge is not open (Init)");
    // Registered before the native call, because the answer may come from the native side's own
    // thread before that call returns.
    callback->PushFunc(func);
    id = func.id();
  }
  std::vector<NativeValue> all;
  all.reserve(args.size() + 1);
  all.push_back(NativeValue::Int(id));
  all.insert(all.end(), args.begin(), args.end());
  Ask(o, method, all, NativeType::Void, false);
}

void JavaInterface::Reset() {
  jo = nullptr;
  callback = nullptr;
}

}  // namespace Corvane
