/*
 * Describes the host's classes to the engine's type registry and then binds that registry to a Lua
 * state. BindHostTypes drives it: it fills the global registry through RegisterHostTypes, which
 * works once per registry and seals it at the end, and only then hands it to the state. Most
 * members are registered by pointer or lambda; the few calls with a varying argument list go
 * through hand-written thunks that read the arguments, call the host and write the results back.
 */
#include "host/binding/HostBindings.h"

#include <chrono>
#include <set>

#include "engine/core/Debug.h"
#include "engine/lua/InputPrefsTypes.h"
#include "engine/animation/AnimationTypes.h"
#include "engine/audio/AudioTypes.h"
#include "engine/content/ContentTypes.h"
#include "engine/lua/LuaState.h"
#include "engine/native/NativeTypes.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/reflect/ArgReader.h"
#include "engine/reflect/EngineTypes.h"
#include "engine/reflect/ResultWriter.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/physics2d/Physics2DTypes.h"
#include "engine/render/RenderTypes.h"
#include "engine/tween/TweenTypes.h"
#include "engine/ui/UITypes.h"
#include "engine/web/WebTypes.h"
#include "host/binding/LuaHelper.h"
#include "host/luaservices/Util.h"
#include "host/assets/AssetLoaderTypes.h"
#include "host/boot/Base.h"
#include "host/bridges/BridgeTypes.h"
#include "host/isometric/colliders/ColliderTypes.h"
#include "host/isometric/map/MapTypes.h"
#include "host/isometric/sorting/SortingTypes.h"
#include "host/isometric/tiles/TileSetTypes.h"
#include "host/isometric/tiles/TileTypes.h"
#include "host/movement/MovementTypes.h"
#include "host/scene_utils/AnimationCurveSetTypes.h"
#include "host/scene_utils/SceneUtilTypes.h"
#include "host/fx/FxTypes.h"
#include "host/level/PropSelectTypes.h"
#include "host/util/CoreUtilsTypes.h"
#include "host/boot/GameManager.h"
#include "host/boot/KaBuild.h"
#include "host/boot/KaConfig.h"
#include "host/boot/Main.h"
#include "host/boot/Manager.h"
#include "host/luahost/LuaManager.h"
#include "host/luaservices/BehaviourTypes.h"
#include "host/luaservices/UtilityServiceTypes.h"

namespace Corvane {
namespace {

using engine::ArgReader;
using engine::Object;
using engine::ResultWriter;
using engine::Value;
using engine::ValueKind;
using engine::ValueType;

// Results of a Lua call go back as one list (nil when nothing was called).
void WriteResults(ResultWriter& out, const std::optional<std::vector<Value>>& results) {
  // Nil is kept for a missing result. A call that ran and returned nothing has an empty vector,
  // which goes back as an empty list, so a script can tell the two apart.
  if (!results) {
    out.WriteNil();
    return;
  }
  out.WriteValue(Value(Value::List(*results)));
}

// Appends the arguments from index `from` to the end. With from 1 and a count of 3 it reads
// indexes 1 and 2; with a count of 1 it reads nothing and succeeds. On failure the error is
// already written, so a caller just returns false, and values may hold the arguments read before
// the bad one.
bool ReadValues(ArgReader& in, int from, std::vector<Value>& values, ResultWriter& out, const char* where) {
  for (int i = from; i < in.Count(); ++i) {
    Value v;
    if (!in.ReadValue(i, v)) {
      out.Error(std::string("invalid arguments to method: ") + where);
      return false;
    }
    values.push_back(std::move(v));
  }
  return true;
}

// Corvane.LuaManager.CallLuaFunction(self, funName, p1 .. p9)
bool CallLuaFunctionThunk(Object* self, ArgReader& in, ResultWriter& out) {
  LuaManager* manager = engine::detail::CheckSelf<LuaManager>(self, out);
  if (manager == nullptr) return false;
  constexpr const char* kWhere = "Corvane.LuaManager.CallLuaFunction";
  std::string_view name;
  // Self is not among the counted arguments: index 0 is the function name, so a count of 10 means
  // the name and nine parameters, and an eleventh argument is refused.
  if (in.Count() > 10 || !in.ReadString(0, name)) {
    out.Error(std::string("invalid arguments to method: ") + kWhere);
    return false;
  }
  std::vector<Value> params;
  if (!ReadValues(in, 1, params, out, kWhere)) return false;
  // Whatever the Lua function returns is not passed back; the entry in RegisterLuaManager has an
  // empty result type to match. Use CallFunction where the script needs the results.
  manager->CallLuaFunction(name, params);
  return true;
}

// Corvane.LuaManager.CallFunction(self, funcName [, args])
bool CallFunctionThunk(Object* self, ArgReader& in, ResultWriter& out) {
  LuaManager* manager = engine::detail::CheckSelf<LuaManager>(self, out);
  if (manager == nullptr) return false;
  std::string_view name;
  Value args;
  // The count is tested before index 1 is read, so a call with the name alone is valid and leaves
  // args empty.
  if (in.Count() > 2 || !in.ReadString(0, name) || (in.Count() == 2 && !in.ReadValue(1, args))) {
    out.Error("invalid arguments to method: Corvane.LuaManager.CallFunction");
    return false;
  }
  std::vector<Value> list;
  // Only a list is unpacked into parameters. If args is absent or holds another kind of value, the
  // function is called with no parameters; a single value therefore has to be wrapped in a list by
  // the script.
  if (const Value::List* given = args.Get<Value::List>()) list = *given;
  WriteResults(out, manager->CallFunction(name, list));
  return true;
}

// Corvane.Util.CallMethod(module, func, ...)
bool CallMethodThunk(Object* /*self*/, ArgReader& in, ResultWriter& out) {
  constexpr const char* kWhere = "Corvane.Util.CallMethod";
  std::string_view module;
  std::string_view func;
  if (!in.ReadString(0, module) || !in.ReadString(1, func)) {
    out.Error(std::string("invalid arguments to method: ") + kWhere);
    return false;
  }
  std::vector<Value> args;
  // Module and function name take indexes 0 and 1, so the parameters start at 2. Unlike the
  // LuaManager thunks, this one sets no upper limit on the count.
  if (!ReadValues(in, 2, args, out, kWhere)) return false;
  WriteResults(out, Util::CallMethod(module, func, args));
  return true;
}

// Type descriptions for the Raw entries below. A thunk's C++ signature shows only self, reader and
// writer, so the script-side parameters and result have to be spelled out by hand.
const ValueType kString = ValueType::Of(ValueKind::String);
const ValueType kAny = ValueType::Of(ValueKind::Variant);

// A Property with a second lambda can be written from scripts; those with a getter alone are
// read-only, which covers the fixed names. The setters assign through the reference the accessor
// returns, so a script's write changes the setting the host itself reads. The two vector
// properties are replaced as a whole: to add one name, a script must assign the complete list. The
// string constants are wrapped in string_view to give the getter a string result.
void RegisterKaConfig(engine::TypeRegistry& r) {
  r.Class<KaConfig>("", "KaConfig")
      .Constructor<>()
      .Static<&KaConfig::isDebugMode>("isDebugMode")
      .Static<&KaConfig::isUICheckModo>("isUICheckModo")
      .Static<&KaConfig::isAssetBundleMode>("isAssetBundleMode")
      .Static<&KaConfig::getLuaExtName>("getLuaExtName", {.doc = "Prefix of the Lua pack names"})
      .Field<&KaConfig::REPORT_ERROR_URL>("REPORT_ERROR_URL")
      .Property<[] { return KaConfig::updateDataPath(); },
                [](std::string_view v) { KaConfig::updateDataPath() = v; }>("updateDataPath")
      .Property<[] { return KaConfig::dataPath(); }, [](std::string_view v) { KaConfig::dataPath() = v; }>(
          "dataPath")
      .Property<[] { return KaConfig::luaBundleGameName(); },
                [](std::string_view v) { KaConfig::luaBundleGameName() = v; }>("luaBundleGameName")
      .Property<[] { return KaConfig::luaGameFolder(); },
                [](std::string_view v) { KaConfig::luaGameFolder() = v; }>("luaGameFolder")
      .Property<[] { return KaConfig::luaBundleName(); },
                [](std::vector<std::string> v) { KaConfig::luaBundleName() = std::move(v); }>("luaBundleName")
      .Property<[] { return KaConfig::luaFolder(); },
                [](std::vector<std::string> v) { KaConfig::luaFolder() = std::move(v); }>("luaFolder")
      .Property<[] { return std::string_view(KaConfig::gameName); }>("gameName")
      .Property<[] { return std::string_view(KaConfig::encodeHeadKey); }>("encodeHeadKey")
      .Property<[] { return KaConfig::getLuaExtName(); }>("luaExtName")
      .Property<[] { return std::string_view(KaConfig::AssetBundlesFolderName); }>("AssetBundlesFolderName")
      .Property<[] { return std::string_view(KaConfig::AssetBundleSuffix); }>("AssetBundleSuffix")
      .Property<[] { return std::string_view(KaConfig::AssetsFolderName); }>("AssetsFolderName")
      .Property<[] { return std::string_view(KaConfig::ChannelFolderName); }>("ChannelFolderName")
      .Property<[] { return std::string_view(KaConfig::LuaMapFileName); }>("LuaMapFileName")
      .Property<[] { return std::string_view(KaConfig::LuaDataFileName); }>("LuaDataFileName")
      .Property<[] { return std::string_view(KaConfig::AssetBundleListFileName); }>("AssetBundleListFileName")
      .Property<[] { return std::string_view(KaConfig::CommonMapPattren); }>("CommonMapPattren")
      .Property<[] { return std::string_view(KaConfig::luaAssetbundleAssetName); }>("luaAssetbundleAssetName")
      .Property<[] { return std::string_view(KaConfig::ServerIndex); }>("ServerIndex");
}

// Only catalog_url and bg_url can be set from scripts; the version and the catalog paths are
// exposed as calls without a setter.
void RegisterKaBuild(engine::TypeRegistry& r) {
  r.Class<KaBuild>("", "KaBuild")
      .Constructor<>()
      .Static<&KaBuild::getVersion>("getVersion")
      .Static<&KaBuild::getCatalogURL>("getCatalogURL")
      .Static<&KaBuild::getCatalogPath>("getCatalogPath")
      .Static<&KaBuild::getAACatalogPath>("getAACatalogPath")
      .Property<[] { return KaBuild::catalog_url(); }, [](std::string_view v) { KaBuild::catalog_url() = v; }>(
          "catalog_url")
      .Property<[] { return KaBuild::bg_url(); }, [](std::string_view v) { KaBuild::bg_url() = v; }>("bg_url");
}

// Random, Child and Peer are overloaded, so a cast must pick the exact signature before an address
// can be taken. Both Random forms are registered under one name, integer and float; for Child and
// Peer only the form that takes a GameObject is exposed. Adding another overload of a function
// listed here without a cast makes its entry ambiguous. CallMethod is a Raw entry because its
// argument count varies, and its thunk ignores self.
void RegisterUtil(engine::TypeRegistry& r) {
  using GO = engine::GameObject*;
  r.Class<Util>("Corvane", "Util")
      .Constructor<>()
      .Static<&Util::Int>("Int")
      .Static<&Util::Float>("Float")
      .Static<&Util::Long>("Long")
      .Static<static_cast<std::int32_t (*)(std::int32_t, std::int32_t)>(&Util::Random)>("Random")
      .Static<static_cast<float (*)(float, float)>(&Util::Random)>("Random")
      .Static<&Util::Uid>("Uid")
      .Static<&Util::GetTime>("GetTime")
      .Static<static_cast<GO (*)(GO, std::string_view)>(&Util::Child)>("Child")
      .Static<static_cast<GO (*)(GO, std::string_view)>(&Util::Peer)>("Peer")
      .Static<&Util::md5>("md5")
      .Static<&Util::md5file>("md5file")
      .Static<&Util::ClearChild>("ClearChild")
      .Static<&Util::ClearMemory>("ClearMemory")
      .Static<&Util::GetRelativePath>("GetRelativePath")
      .Static<&Util::GetFileText>("GetFileText")
      .Static<&Util::GetFileBytes>("GetFileBytes")
      .Static<&Util::AppContentPath>("AppContentPath")
      .Static<&Util::Log>("Log")
      .Static<&Util::LogWarning>("LogWarning")
      .Static<&Util::LogError>("LogError")
      .Static<&Util::CheckRuntimeFile>("CheckRuntimeFile")
      .Raw("CallMethod", &CallMethodThunk, {{kString, "module"}, {kString, "func"}}, kAny, true, true)
      .Static<&Util::CheckEnvironment>("CheckEnvironment")
      .Property<&Util::DataPath>("DataPath")
      .Property<&Util::NetAvailable>("NetAvailable")
      .Property<&Util::IsWifi>("IsWifi");
}

// No constructor is registered here, unlike for Util, KaConfig and KaBuild: the class offers
// scripts static functions only.
void RegisterLuaHelper(engine::TypeRegistry& r) {
  r.Class<LuaHelper>("Corvane", "LuaHelper")
      .Static<&LuaHelper::GetType>("GetType")
      .Static<&LuaHelper::OnCallLuaFunc>("OnCallLuaFunc")
      .Static<&LuaHelper::OnJsonCallFunc>("OnJsonCallFunc");
}

// The names and parameter lists given to the two Raw entries must be kept in step with their
// thunks by hand, since the compiler cannot compare them. The lambdas that start a routine return
// nothing, so a script gets no handle to wait on and carries on while the routine runs. The lambda
// entries for getLuaState and getTextKeyTable answer a boolean, whatever their names suggest.
void RegisterLuaManager(engine::TypeRegistry& r) {
  r.Class<GameManager>("Corvane", "GameManager");
  r.Class<LuaManager>("Corvane", "LuaManager")
      .Method<&LuaManager::CheckIsUgui>("CheckIsUgui")
      .Method<&LuaManager::InitStart>("InitStart")
      .Method<&LuaManager::LuaVmStart>("LuaVmStart")
      .Method<&LuaManager::StartInitMinLuaAddressable>("StartInitMinLuaAddressable")
      // A host routine has no script form: from Lua these start the routine on the host.
      .Method<[](LuaManager& m) { m.StartRoutine(m.InitMinLuaAddressable()); }>("InitMinLuaAddressable")
      .Method<[](LuaManager& m) { m.StartRoutine(m.InitLuaAddressable()); }>("InitLuaAddressable")
      .Method<&LuaManager::DoFile>("DoFile")
      .Raw("CallFunction", &CallFunctionThunk, {{kString, "funcName"}}, kAny, false, true)
      .Raw("CallLuaFunction", &CallLuaFunctionThunk, {{kString, "funName"}}, ValueType(), false, true)
      .Method<&LuaManager::LuaGC>("LuaGC")
      .Method<&LuaManager::Close>("Close")
      // The state and Lua tables have no host value form: scripts learn whether
      // the runtime is open / "TEXT" is cached and read TEXT themselves.
      .Method<[](LuaManager& m) { return m.getLuaState() != nullptr; }>("getLuaState")
      .Method<[](LuaManager& m) { return m.getTextKeyTable().IsAlive(); }>("getTextKeyTable")
      .Method<&LuaManager::RemoveTextKeyTable>("RemoveTextKeyTable")
      .Method<&LuaManager::Create>("Create")
      .Method<&LuaManager::getTestLua>("getTestLua");
}

// The isometric world and its scene utilities: maps are scenes, so every
// component of a map must be nameable in a scene document.
void RegisterWorldKit(engine::TypeRegistry& registry) {
  Velmora::Isometric::RegisterMapTypes(registry);
  Velmora::Isometric::RegisterColliderTypes(registry);
  Velmora::Isometric::RegisterSortingTypes(registry);
  Velmora::Isometric::RegisterTileSetTypes(registry);
  Velmora::Isometric::RegisterTileTypes(registry);
  Velmora::Isometric::RegisterMovementTypes(registry);
  Velmora::Util::RegisterSceneUtilTypes(registry);
  // The Ensure form takes no registry argument, so it can serve only the global one. Another
  // registry needs the plain Register form, which is told where to write. A component set that
  // content loaders may also register should follow this same split.
  if (&registry == &engine::TypeRegistry::Global()) {
    EnsureAnimationCurveSetTypesRegistered();  // content loaders may have registered them already
  } else {
    RegisterAnimationCurveSetTypes(registry);
  }
}

}  // namespace

void RegisterHostTypes(engine::TypeRegistry& registry) {
  // Remembers each registry by address. The insert comes before the work, so a repeated call, even
  // one made during registration, returns at once and neither registers a class twice nor seals
  // the registry again.
  static std::set<engine::TypeRegistry*> done;
  if (!done.insert(&registry).second) return;
  // Only the global registry receives the engine's types. One created separately gets just the
  // host classes registered below, so code that looks up an engine class there must register it
  // itself.
  if (&registry == &engine::TypeRegistry::Global()) {
    // Every engine type scripts and scenes may name, then the host's own.
    engine::EnsureEngineTypesRegistered();
    engine::EnsureInputPrefsTypesRegistered();
    engine::EnsurePhysicsTypesRegistered();
    engine::EnsureRenderTypesRegistered();
    engine::EnsureNativeTypesRegistered();
    engine::EnsureTweenTypesRegistered();
    engine::EnsureAnimationTypesRegistered();
    engine::EnsureUITypesRegistered();
    engine::EnsurePhysics2DTypesRegistered();
    engine::EnsureAudioTypesRegistered();
    engine::EnsureWebTypesRegistered();
    engine::EnsureContentTypesRegistered();
  }
  // From here on the host's classes go into whichever registry was passed in. A new group of host
  // types belongs between this point and the Seal call.
  RegisterKaConfig(registry);
  RegisterKaBuild(registry);
  registry.Class<Manager>("", "Manager");
  registry.Class<Base>("", "Base");
  RegisterUtil(registry);
  RegisterLuaHelper(registry);
  RegisterLuaManager(registry);
  RegisterWorldKit(registry);
  RegisterBehaviourTypes(registry);
  RegisterUtilityServiceTypes(registry);
  VeViruzirudo::RegisterAssetLoaderTypes(registry);
  Core::Utils::RegisterCoreUtilsTypes(registry);
  // The same split as in RegisterWorldKit: the once-only form for the global registry, the direct
  // form for any other.
  if (&registry == &engine::TypeRegistry::Global()) {
    Level::PropSelect::EnsurePropSelectTypesRegistered();
    EnsureFxTypesRegistered();
  } else {
    Level::PropSelect::RegisterPropSelectTypes(registry);
    RegisterFxTypes(registry);
  }
  RegisterBridgeTypes(registry);
  // Seal comes last, so it sees the complete set of classes. The problems it returns are logged
  // one by one and do not stop the start, so a faulty entry shows up only in the log.
  for (const std::string& problem : registry.Seal()) engine::Debug::LogError(problem);
}

// Main is registered here and not in RegisterHostTypes, so a caller whose scenes name it must call
// this as well. The lookup makes repeated calls harmless, and it asks the registry itself instead
// of keeping a list of those already served.
void RegisterSceneComponents(engine::TypeRegistry& registry) {
  if (registry.FindClass(Main::StaticTypeId()) == nullptr) registry.Class<Main>("Corvane", "Main");
}

void BindHostTypes(engine::LuaState& lua) {
  // The steady clock cannot jump when the system time is changed, so the difference is never
  // negative.
  const auto start = std::chrono::steady_clock::now();
  engine::TypeRegistry& registry = engine::TypeRegistry::Global();
  // Registration must come before Bind, which takes the registry as it stands. For a second Lua
  // state this call returns at once, but Bind still runs, since each state needs its own binding.
  RegisterHostTypes(registry);
  lua.Bind(registry);
  // The time covers registration and binding together, so a later state logs little more than its
  // Bind. The cast drops fractions: 12.9 ms is logged as 12, and anything under one millisecond as
  // 0.
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  engine::Debug::Log("Register lua type cost time: " + std::to_string(ms));
}

}  // namespace Corvane
