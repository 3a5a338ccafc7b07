/*
 * Publishes the bridge classes to the type registry that scripts are bound through. Most members
 * are bound from their C++ signatures, but JavaInterface's Call family accepts a variable argument
 * list, so hand-written thunks read the target, method and arguments, convert them to NativeValue,
 * invoke, and write the result by its declared kind. CallWithBack also resolves the script
 * callable to a function reference in the LuaManager's state. A failing thunk reports through
 * ResultWriter::Error and returns false.
 */
#include "host/bridges/BridgeTypes.h"

#include <exception>
#include <string>
#include <vector>

#include "engine/lua/LuaScriptCallable.h"
#include "engine/lua/LuaState.h"
#include "engine/native/NativeObject.h"
#include "engine/reflect/ArgReader.h"
#include "engine/reflect/ResultWriter.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/reflect/Value.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenTypes.h"
#include "host/boot/AppFacade.h"
#include "host/boot/ManagerName.h"
#include "host/bridges/AdManager.h"
#include "host/bridges/AndroidCallback.h"
#include "host/bridges/CallbackInterface.h"
#include "host/bridges/ChoosePicture.h"
#include "host/bridges/CrashReportManager.h"
#include "host/bridges/JavaInterface.h"
#include "host/bridges/OCInterface.h"
#include "host/bridges/OpenFileName.h"
#include "host/bridges/SdkManager.h"
#include "host/luahost/LuaManager.h"

namespace Corvane {
namespace {

using engine::ArgReader;
using engine::NativeType;
using engine::NativeValue;
using engine::Object;
using engine::ResultWriter;
using engine::Value;
using engine::ValueKind;
using engine::ValueType;

constexpr const char* kNoMatch = "invalid arguments to method: JavaInterface.";

// A script value as a native argument: integral numbers in 32-bit range are
// ints, other numbers doubles (as the binding reads them), host objects go
// as objects, nil as null.
bool ToNative(const Value& v, NativeValue& out) {
  switch (v.kind()) {
    case ValueKind::Nil: out = NativeValue(); return true;
    case ValueKind::Bool: out = NativeValue::Bool(*v.Get<bool>()); return true;
    case ValueKind::Int32: out = NativeValue::Int(*v.Get<std::int32_t>()); return true;
    case ValueKind::Int64: out = NativeValue::Long(*v.Get<std::int64_t>()); return true;
    case ValueKind::Float: out = NativeValue::Float(*v.Get<float>()); return true;
    case ValueKind::Double: out = NativeValue::Double(*v.Get<double>()); return true;
    case ValueKind::String: out = NativeValue::String(*v.Get<std::string>()); return true;
    case ValueKind::Enum: out = NativeValue::Int(v.Get<engine::EnumValue>()->value); return true;
    case ValueKind::Object: out = NativeValue::Object(engine::Ref<Object>(v.AsObject())); return true;
    // Kinds without a case, callbacks and lists among them, are refused. A list nested inside the
    // argument table therefore makes the whole call fail as a no-match.
    default: return false;
  }
}

// The script's `args` from argument `from` on: none, nil, one list (a
// table) or the values themselves.
bool ReadNativeArgs(ArgReader& in, int from, std::vector<NativeValue>& args) {
  // Everything is read before anything is converted, because the meaning depends on the count:
  // (jo, "m", nil) passes no arguments, while (jo, "m", 1, nil) passes two, the second one null.
  std::vector<Value> values;
  for (int i = from; i < in.Count(); ++i) {
    Value v;
    if (!in.ReadValue(i, v)) return false;
    values.push_back(std::move(v));
  }
  if (values.size() == 1 && values[0].isNil()) values.clear();
  if (values.size() == 1) {
    if (const Value::List* list = values[0].Get<Value::List>()) values = *list;
  }
  for (const Value& v : values) {
    NativeValue n;
    // On failure `args` may already hold the values converted before this one, so the caller must
    // discard it, as the thunks do.
    if (!ToNative(v, n)) return false;
    args.push_back(std::move(n));
  }
  return true;
}

// `jo` is assigned only after both reads succeed. Passing NativeObject's type id to ReadObject is
// what justifies the static_cast.
bool ReadTarget(ArgReader& in, engine::NativeObject*& jo, std::string_view& method) {
  Object* target = nullptr;
  if (!in.ReadObject(0, engine::NativeObject::StaticTypeId(), target) || !in.ReadString(1, method)) return false;
  jo = static_cast<engine::NativeObject*>(target);
  return true;
}

// Writes by the kind the member declares, not by what the value happens to hold. A new kind needs
// a case here and a matching return type in its registration.
void WriteNative(ResultWriter& out, NativeType kind, const NativeValue& v) {
  switch (kind) {
    case NativeType::Void: return;
    case NativeType::Bool: out.WriteBool(v.AsBool()); return;
    case NativeType::Byte: out.WriteInt32(v.AsByte()); return;
    case NativeType::Int: out.WriteInt32(v.AsInt()); return;
    case NativeType::Long: out.WriteInt64(v.AsLong()); return;
    case NativeType::Float: out.WriteFloat(v.AsFloat()); return;
    case NativeType::Double: out.WriteDouble(v.AsDouble()); return;
    case NativeType::String:
      // A null string reaches the script as nil, which keeps it distinct from an empty string.
      if (v.isNull()) {
        out.WriteNil();
      } else {
        out.WriteString(v.AsString());
      }
      return;
    case NativeType::Object: out.WriteObject(v.AsObject()); return;
  }
}

// Member names for the no-match texts of the hand-written thunks.
inline constexpr char kCall[] = "Call";
// These are named arrays because a `const char*` template parameter cannot take a string literal
// directly; it needs an object with static storage.
inline constexpr char kCallStatic[] = "CallStatic";
inline constexpr char kCallRetBool[] = "CallRetBool";
inline constexpr char kCallRetByte[] = "CallRetByte";
inline constexpr char kCallRetInt[] = "CallRetInt";
inline constexpr char kCallRetFloat[] = "CallRetFloat";
inline constexpr char kCallRetDouble[] = "CallRetDouble";
inline constexpr char kCallRetStr[] = "CallRetStr";
inline constexpr char kCallStaticRetBool[] = "CallStaticRetBool";
inline constexpr char kCallStaticRetByte[] = "CallStaticRetByte";
inline constexpr char kCallStaticRetInt[] = "CallStaticRetInt";
inline constexpr char kCallStaticRetFloat[] = "CallStaticRetFloat";
inline constexpr char kCallStaticRetDouble[] = "CallStaticRetDouble";
inline constexpr char kCallStaticRetStr[] = "CallStaticRetStr";

// JavaInterface.Call* / CallStatic*(jo, method[, args]).
template <NativeType Kind, bool IsStatic, const char* Name>
bool CallThunk(Object* /*self*/, ArgReader& in, ResultWriter& out) {
  // One body serves the whole Call family: Kind selects the result type for both the invoke and
  // the write, IsStatic the form of call, and Name only the error text. CallStaticRetInt, for
  // example, is CallThunk<NativeType::Int, true, kCallStaticRetInt>.
  engine::NativeObject* jo = nullptr;
  std::string_view method;
  std::vector<NativeValue> args;
  if (!ReadTarget(in, jo, method) || !ReadNativeArgs(in, 2, args)) {
    out.Error(std::string(kNoMatch) + Name);
    return false;
  }
  engine::NativeResult result = JavaInterface::Invoke(jo, method, args, Kind, IsStatic);
  // A failed native call comes back as a result with ok == false; its text becomes the script
  // error and no value is written.
  if (!result.ok) {
    out.Error(result.error);
    return false;
  }
  WriteNative(out, Kind, result.value);
  return true;
}

// The Lua function behind a script callable, with the binding's function id.
engine::LuaFunctionRef FunctionOf(engine::ScriptCallable* callable) {
  // Returns an empty reference when no LuaManager is registered, when its state is absent or
  // disposed, or when PushFunction refuses the callable. CallWithBackThunk turns that into an
  // error through IsAlive.
  LuaManager* host = AppFacade::Instance().GetManager<LuaManager>(ManagerName::Lua);
  engine::LuaState* lua = host != nullptr ? host->getLuaState() : nullptr;
  if (lua == nullptr || lua->disposed()) return {};
  engine::LuaContext& ctx = lua->context();
  if (!engine::LuaScriptCallable::PushFunction(ctx, callable)) return {};
  // The pushed function sits at the top of the stack, so the reference must be taken at index -1
  // before the pop, which then restores the stack height.
  engine::LuaFunctionRef func = engine::LuaFunctionRef::FromStack(ctx, -1);
  lua_pop(ctx.L, 1);
  return func;
}

// JavaInterface.CallWithBack(jo, method, func[, args]).
bool CallWithBackThunk(Object* /*self*/, ArgReader& in, ResultWriter& out) {
  engine::NativeObject* jo = nullptr;
  std::string_view method;
  engine::Ref<engine::ScriptCallable> callable;
  std::vector<NativeValue> args;
  // The tests short-circuit, so index 2 is read only when at least three arguments exist. The
  // native arguments then start at 3, one later than in CallThunk.
  if (!ReadTarget(in, jo, method) || in.Count() < 3 || !in.ReadCallback(2, callable) ||
      !ReadNativeArgs(in, 3, args)) {
    out.Error(std::string(kNoMatch) + "CallWithBack");
    return false;
  }
  engine::LuaFunctionRef func;
  // A null callable goes on as an empty function reference; only one that was given but cannot be
  // resolved is an error.
  if (callable != nullptr) {
    func = FunctionOf(callable.get());
    if (!func.IsAlive()) {
      out.Error("JavaInterface.CallWithBack: the function does not belong to the Lua host");
      return false;
    }
  }
  // Standard exceptions become script errors here instead of unwinding into the binding.
  // AndroidCallback::PushFunc, for one, throws std::invalid_argument for a duplicate id.
  try {
    JavaInterface::CallWithBack(jo, method, func, args);
  } catch (const std::exception& error) {
    out.Error(error.what());
    return false;
  }
  return true;
}

void RegisterJavaInterface(engine::TypeRegistry& r) {
  using NO = engine::NativeObject;
  const ValueType object = ValueType::ObjectOf(NO::StaticTypeId());
  const ValueType text = ValueType::Of(ValueKind::String);
  // Only the leading parameters are described; the optional native arguments are left to the
  // thunks, which read them from index 2, or 3 with a callback.
  const std::vector<engine::ParamInfo> target{{object, "jo"}, {text, "method"}};
  const std::vector<engine::ParamInfo> withBack{
      {object, "jo"}, {text, "method"}, {ValueType::Of(ValueKind::Callback), "func"}};
  const auto of = [](ValueKind kind) { return ValueType::Of(kind); };
  r.Class<AndroidCallback>("", "AndroidCallback", {.doc = "What the native side calls back through"});
  // In each Raw entry of the Call family, the registered name must agree with the Name constant,
  // and the return type with what WriteNative emits for Kind: CallRetByte pairs NativeType::Byte
  // with ValueKind::Int32. The two properties hand out raw pointers, but their setters store a
  // Ref, so an object assigned by a script is kept alive.
  r.Class<JavaInterface>("", "JavaInterface")
      .Constructor<>()
      .Static<&JavaInterface::Init>("Init")
      .Static<&JavaInterface::GetPlugin>("GetPlugin")
      .Raw("Call", &CallThunk<NativeType::Void, false, kCall>, target, ValueType(), true, true)
      .Raw("CallStatic", &CallThunk<NativeType::Void, true, kCallStatic>, target, ValueType(), true, true)
      .Raw("CallRetBool", &CallThunk<NativeType::Bool, false, kCallRetBool>, target, of(ValueKind::Bool), true, true)
      .Raw("CallRetByte", &CallThunk<NativeType::Byte, false, kCallRetByte>, target, of(ValueKind::Int32), true, true)
      .Raw("CallRetInt", &CallThunk<NativeType::Int, false, kCallRetInt>, target, of(ValueKind::Int32), true, true)
      .Raw("CallRetFloat", &CallThunk<NativeType::Float, false, kCallRetFloat>, target, of(ValueKind::Float), true, true)
      .Raw("CallRetDouble", &CallThunk<NativeType::Double, false, kCallRetDouble>, target, of(ValueKind::Double), true, true)
      .Raw("CallRetStr", &CallThunk<NativeType::String, false, kCallRetStr>, target, text, true, true)
      .Raw("CallStaticRetBool", &CallThunk<NativeType::Bool, true, kCallStaticRetBool>, target, of(ValueKind::Bool), true, true)
      .Raw("CallStaticRetByte", &CallThunk<NativeType::Byte, true, kCallStaticRetByte>, target, of(ValueKind::Int32), true, true)
      .Raw("CallStaticRetInt", &CallThunk<NativeType::Int, true, kCallStaticRetInt>, target, of(ValueKind::Int32), true, true)
      .Raw("CallStaticRetFloat", &CallThunk<NativeType::Float, true, kCallStaticRetFloat>, target, of(ValueKind::Float), true, true)
      .Raw("CallStaticRetDouble", &CallThunk<NativeType::Double, true, kCallStaticRetDouble>, target, of(ValueKind::Double), true, true)
      .Raw("CallStaticRetStr", &CallThunk<NativeType::String, true, kCallStaticRetStr>, target, text, true, true)
      .Raw("CallWithBack", &CallWithBackThunk, withBack, ValueType(), true, true)
      .Property<[] { return JavaInterface::jo.get(); }, [](NO* v) { JavaInterface::jo = engine::Ref<NO>(v); }>("jo")
      .Property<[] { return JavaInterface::callback.get(); },
                [](AndroidCallback* v) { JavaInterface::callback = engine::Ref<AndroidCallback>(v); }>("callback");
}

void RegisterOCInterface(engine::TypeRegistry& r) {
  using OC = OCInterface;
  // Each function is bound as a static with its signature taken from the member pointer, so
  // changing a C++ parameter list changes what scripts must pass. The strings are the names
  // scripts call; renaming one breaks its callers.
  r.Class<OC>("", "OCInterface")
      .Constructor<>()
      .Static<&OC::init>("init")
      .Static<&OC::initOCCallback>("initOCCallback")
      .Static<&OC::getAppVer>("getAppVer")
      .Static<&OC::getOs>("getOs")
      .Static<&OC::getIDFV>("getIDFV")
      .Static<&OC::getMobileModel>("getMobileModel")
      .Static<&OC::getSysVer>("getSysVer")
      .Static<&OC::getCarrier>("getCarrier")
      .Static<&OC::getNetworktype>("getNetworktype")
      .Static<&OC::jumpToAppStoreUpdate>("jumpToAppStoreUpdate")
      .Static<&OC::chooseImage>("chooseImage")
      .Static<&OC::saveImageToGallery>("saveImageToGallery")
      .Static<&OC::initOC>("initOC")
      .Static<&OC::wechatShare>("wechatShare")
      .Static<&OC::xxlogin>("xxlogin")
      .Static<&OC::xxsetLogoutCallback>("xxsetLogoutCallback")
      .Static<&OC::xxlogout>("xxlogout")
      .Static<&OC::xxswitchAccount>("xxswitchAccount")
      .Static<&OC::xxsetRoleInfo>("xxsetRoleInfo")
      .Static<&OC::xxShareImageToVX>("xxShareImageToVX")
      .Static<&OC::xxShareweChatContent>("xxShareweChatContent")
      .Static<&OC::getIsWeChatInstall>("getIsWeChatInstall")
      .Static<&OC::getChannelId>("getChannelId")
      .Static<&OC::getOritation>("getOritation")
      .Static<&OC::joinQQGroup>("joinQQGroup")
      .Static<&OC::initApp>("initApp")
      .Static<&OC::crash>("crash")
      .Static<&OC::isXXSDKInited>("isXXSDKInited")
      .Static<&OC::chooseImageWrap>("chooseImageWrap")
      .Static<&OC::xxloginWrap>("xxloginWrap")
      .Static<&OC::xxsetLogoutCallbackWrap>("xxsetLogoutCallbackWrap")
      .Static<&OC::wxshareWrap>("wxshareWrap")
      .Static<&OC::registerOriWrap>("registerOriWrap")
      .Static<&OC::xxinitCBWrap>("xxinitCBWrap")
      .CallbackType<void(std::string)>("OCFunc", "Receives the native side's string parameter");
}

void RegisterCallbackInterface(engine::TypeRegistry& r) {
  using CI = Core::Utils::CallbackInterface;
  // Tween_Tweener_On goes through a lambda that fixes its script parameters as an int, a Tween and
  // a string. Passing type 1 with id "x", for example, selects the completion event for that id.
  r.Class<CI>("Core.Utils", "CallbackInterface")
      .Constructor<>()
      .Static<&CI::Tween_Seq_AppendCallback>("Tween_Seq_AppendCallback")
      .Static<[](int type, engine::Tween* tween, std::string_view id) { CI::Tween_Tweener_On(type, tween, id); }>(
          "Tween_Tweener_On", {.doc = "1 complete, 2 kill, 3 play, 4 pause, 5 rewind, 6 start, 7 step, 8 update"})
      .Static<&CI::SetTweenCall>("SetTweenCall")
      .CallbackType<void(std::string)>("cbFunc", "Receives the callback id");
}

void RegisterAds(engine::TypeRegistry& r) {
  // Scripts reach the shared manager through getInstance(); the constructor is a separate way in
  // and does not set the singleton. The provider slots are not bound, so this binding lets scripts
  // choose a slot with switchAd but not fill one.
  r.Class<AdManager>("", "AdManager")
      .Constructor<>()
      .Static<&AdManager::getInstance>("getInstance")
      .Method<&AdManager::showRewardVideoAd>("showRewardVideoAd")
      .Method<&AdManager::PreLoadAd>("PreLoadAd")
      .Method<&AdManager::PreLoadNativeAd>("PreLoadNativeAd")
      .Method<&AdManager::PreLoadScreenAd>("PreLoadScreenAd")
      .Method<&AdManager::SetNativeAdSize>("SetNativeAdSize")
      .Method<&AdManager::SetStandHeight>("SetStandHeight")
      .Method<&AdManager::CloseNativeAdView>("CloseNativeAdView")
      .Method<&AdManager::switchAd>("switchAd")
      .Method<&AdManager::getType>("getType")
      .Method<&AdManager::showRewardVideoAdByType>("showRewardVideoAdByType")
      .Method<&AdManager::InitMSDK>("InitMSDK")
      .Method<&AdManager::haveNativeAd>("haveNativeAd")
      .CallbackType<void(bool, std::string)>("cbFunc", "Receives (success, message)");
  r.Class<CrashReportManager>("", "CrashReportManager")
      .Static<&CrashReportManager::Init>("Init")
      .Static<&CrashReportManager::SetUserID>("SetUserID")
      .Static<&CrashReportManager::AddData>("AddData")
      .Static<&CrashReportManager::TestCrash>("TestCrash");
}

void RegisterChoosePicture(engine::TypeRegistry& r) {
  // No constructor is bound for this record; scripts can reach one through ChoosePicture's
  // openFileName property and then edit its fields.
  r.Class<OpenFileName>("", "OpenFileName", {.doc = "The file dialog's request record"})
      .Field<&OpenFileName::filter>("filter")
      .Field<&OpenFileName::file>("file")
      .Field<&OpenFileName::maxFile>("maxFile")
      .Field<&OpenFileName::fileTitle>("fileTitle")
      .Field<&OpenFileName::maxFileTitle>("maxFileTitle")
      .Field<&OpenFileName::initialDir>("initialDir")
      .Field<&OpenFileName::title>("title")
      .Field<&OpenFileName::flags>("flags")
      .Field<&OpenFileName::defExt>("defExt");
  r.Class<ChoosePicture>("", "ChoosePicture")
      .Constructor<>()
      .Static<&ChoosePicture::getInstance>("getInstance")
      .Method<&ChoosePicture::OpenDirectory>("OpenDirectory")
      .Method<[](ChoosePicture&, std::string_view fileName, std::string_view savePath) {
        // The C++ function is static, but scripts call it on an instance, so the lambda accepts a
        // ChoosePicture and ignores it.
        return ChoosePicture::saveResponseData(fileName, savePath);
      }>("saveResponseData")
      .Property<[](ChoosePicture& c) { return c.openFileName.get(); },
                [](ChoosePicture& c, OpenFileName* v) { c.openFileName = engine::Ref<OpenFileName>(v); }>(
          "openFileName");
}

}  // namespace

void RegisterBridgeTypes(engine::TypeRegistry& registry) {
  // EnsureTweenTypesRegistered takes no registry, so it is called only when the global one is
  // being filled, ahead of the CallbackInterface entries that mention engine::Tween. Another
  // registry gets the bridge classes without this step.
  if (&registry == &engine::TypeRegistry::Global()) engine::EnsureTweenTypesRegistered();
  RegisterJavaInterface(registry);
  RegisterOCInterface(registry);
  RegisterCallbackInterface(registry);
  RegisterAds(registry);
  RegisterChoosePicture(registry);
  // Registered without members, so scripts can name the type but find nothing to call on it here.
  registry.Class<SdkManager>("", "SdkManager", {.doc = "Delivers the native side's messages each frame"});
}

}  // namespace Corvane
