#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/core/Ref.h"
#include "engine/lua/LuaFunctionRef.h"
#include "engine/native/NativeObject.h"
#include "engine/native/NativeResult.h"
#include "engine/native/NativeValue.h"
#include "host/bridges/AndroidCallback.h"

namespace Corvane {

// A native call that failed (unknown class or method, wrong signature, no
// native side). The binding turns it into a Lua error with this text.
class NativeCallError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The Android call bridge: the native bridge singleton, plug-ins, calls by
// method name with typed results, and calls whose answers come back later
// through `callback`. Main thread (the native side answers on the calling
// thread; only its messages come from its own thread).
//
// The Call* members throw NativeCallError on a failed native call, which is
// what scripts see as a Lua error; host code that must not throw uses
// Invoke, which answers the failure as a value.
class JavaInterface final : public engine::Object {
  ENGINE_OBJECT(JavaInterface, engine::Object)

 public:
  using Args = std::span<const engine::NativeValue>;
  // The native bridge class of the app's native package.
  static constexpr const char* kBridgeClass = "com.corvane.bridge.NativeBridge";

  JavaInterface() = default;

  // Takes the bridge singleton ("getInstance") into `jo`, makes a new
  // AndroidCallback and hands it over with "setMessageCallback". Each call
  // replaces both.
  static void Init();
  static engine::Ref<engine::NativeObject> GetPlugin(std::string_view pluginName);

  static void Call(const engine::NativeObject* jo, std::string_view method, Args args = {});
  static void CallStatic(const engine::NativeObject* jo, std::string_view method, Args args = {});
  static bool CallRetBool(const engine::NativeObject* jo, std::string_view method, Args args = {});
  static std::uint8_t CallRetByte(const engine::NativeObject* jo, std::string_view method, Args args = {});
  static std::int32_t CallRetInt(const engine::NativeObject* jo, std::string_view method, Args args = {});
  static float CallRetFloat(const engine::NativeObject* jo, std::string_view method, Args args = {});
  static double CallRetDouble(const engine::NativeObject* jo, std::string_view method, Args args = {});
  // nullopt: the native method answered a null string.
  static std::optional<std::string> CallRetStr(const engine::NativeObject* jo, std::string_view method,
                                               Args args = {});
  static bool CallStaticRetBool(const engine::NativeObject* jo, std::string_view method, Args args = {});
  static std::uint8_t CallStaticRetByte(const engine::NativeObject* jo, std::string_view method, Args args = {});
  static std::int32_t CallStaticRetInt(const engine::NativeObject* jo, std::string_view method, Args args = {});
  static float CallStaticRetFloat(const engine::NativeObject* jo, std::string_view method, Args args = {});
  static double CallStaticRetDouble(const engine::NativeObject* jo, std::string_view method, Args args = {});
  static std::optional<std::string> CallStaticRetStr(const engine::NativeObject* jo, std::string_view method,
                                                     Args args = {});

  // Calls `method` with the function id first (-1 without `func`), then
  // `args`; `func` is registered with `callback` before the call.
  static void CallWithBack(const engine::NativeObject* jo, std::string_view method,
                           const engine::LuaFunctionRef& func, Args args = {});

  // The call behind all of the above, failures as values (a missing `jo`
  // answers the native side's null-target failure).
  static engine::NativeResult Invoke(const engine::NativeObject* jo, std::string_view method, Args args,
                                     engine::NativeType result, bool isStatic);

  // Forgets `jo` and `callback` (tests, shutdown).
  static void Reset();

  inline static engine::Ref<engine::NativeObject> jo;
  inline static engine::Ref<AndroidCallback> callback;
};

}  // namespace Corvane
