/*
 * Owns the Lua runtime from creation to shutdown and passes scene and quit events to its scripts.
 * Awake or Create builds the state and its file reader; InitStart then adds search paths, loads
 * the update overlay and starts the scripts, either at once or from a routine that waits for
 * packs. Starting runs the entry script, calls its main function and attaches a per-frame driver.
 * The script source and binding step sit in static slots shared by all managers. Close undoes the
 * work and acts only after InitStart.
 */
#include "host/luahost/LuaManager.h"

#include <array>
#include <chrono>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/lua/LuaLooper.h"
#include "engine/lua/LuaNativeModules.h"
#include "engine/lua/LuaState.h"
#include "host/boot/AppConst.h"
#include "host/boot/KaConfig.h"
#include "host/boot/LuaConst.h"
#include "host/luahost/LuaLoader.h"
#include "host/luahost/LuaScriptContract.h"
#include "host/luahost/LuaTimingLog.h"
#include "host/luahost/SearchPathScriptSource.h"

namespace Corvane {
namespace {

using Clock = LuaManager::Clock;

// Created on first use, so a provider can be installed before a manager exists and regardless of
// static initialisation order.
LuaManager::SourceProvider& SourceSlot() {
  static LuaManager::SourceProvider provider;
  return provider;
}

// Read while a runtime is being built; a step installed later takes effect at the next build.
LuaManager::BindingStep& BindingSlot() {
  static LuaManager::BindingStep step;
  return step;
}

// More entries than this means the package's own packs were read.
constexpr std::size_t kBuiltInPackEntries = 100;

// More than 100 entries from the built-in read: the package carries the
// whole game and no pack is asked of the asset manager.
bool BuiltInPacksSuffice(ILuaScriptSource& source) {
  // The limit itself does not count as enough: 100 entries go on to the packs, 101 stop here.
  if (source.LuaCacheCount() <= kBuiltInPackEntries) return false;
  engine::Debug::Log("AddressablesManager.Instance.luaCaching=" + std::to_string(source.LuaCacheCount()));
  return true;
}

}  // namespace

LuaManager::LuaManager()
    : looseSource_(std::make_unique<SearchPathScriptSource>([this] {
        // The runtime does not exist yet at construction, so the paths are asked for when needed,
        // and are empty until then.
        return lua ? lua->searchPaths() : std::vector<std::string>{};
      })) {}

LuaManager::~LuaManager() {
  // Zero means not subscribed. The handler captures `this`, so it must not stay registered after
  // the manager is gone.
  if (sceneLoadedToken_ != 0) engine::SceneManager::sceneLoaded().Remove(sceneLoadedToken_);
  if (loop) loop->Stop();
}

void LuaManager::SetScriptSource(ILuaScriptSource* source) {
  SourceSlot() = source != nullptr ? SourceProvider([source] { return source; }) : SourceProvider();
}

void LuaManager::SetScriptSourceProvider(SourceProvider provider) { SourceSlot() = std::move(provider); }

void LuaManager::SetBindingStep(BindingStep step) { BindingSlot() = std::move(step); }

// Resolved afresh on each call, so a provider may return null at first and a real source later;
// until then the loose files answer.
ILuaScriptSource& LuaManager::ScriptSource() {
  ILuaScriptSource* installed = SourceSlot() ? SourceSlot()() : nullptr;
  return installed != nullptr ? *installed : *looseSource_;
}

void LuaManager::Awake() {
  const Clock::time_point delegates = BuildRuntime(true);
  sceneLoadedToken_ = engine::SceneManager::sceneLoaded().Add(
      [this](engine::Scene scene, engine::LoadSceneMode) { OnSceneLoaded(scene); });
  LuaTimingLog::Elapsed("lua Awake耗时：", delegates);
  fristSceneName = engine::SceneManager::GetActiveScene().name();
}

void LuaManager::OnDestroy() {
  if (sceneLoadedToken_ != 0) engine::SceneManager::sceneLoaded().Remove(sceneLoadedToken_);
  // Keeps the destructor from removing the same token again.
  sceneLoadedToken_ = 0;
}

void LuaManager::Create() { BuildRuntime(false); }

// Leaves a state with libraries and bindings but no script run; that waits for LuaVmStart. Returns
// the time its last step began, from which Awake measures.
LuaManager::Clock::time_point LuaManager::BuildRuntime(bool timed) {
  // A second Create replaces the runtime; the driver follows the new one.
  if (lua) lua->Dispose();
  // Both references belong to the runtime just disposed. They are fetched again by getTextKeyTable
  // and StartMain.
  textKeyTable.Release();
  levelLoaded.Release();
  vmStarted_ = false;

  const Clock::time_point start = Clock::now();
  loader.reset();
  // Made before the state, so it is already the current file reader when the state is constructed.
  // It asks ScriptSource at each read and so follows a later change of source.
  loader = std::make_unique<LuaLoader>([this]() -> ILuaScriptSource& { return ScriptSource(); });
  loader->SetLooseReader([this](std::string_view name) { return looseSource_->ReadLoose(name); });
  lua = std::make_unique<engine::LuaState>();
  // Points into the new state's own list, so it has to be set again for each runtime.
  loader->SetSearchPaths(&lua->searchPaths());
  engine::OpenNativeModules(*lua);
  lua->setTop(0);
  if (timed) LuaTimingLog::Elapsed("lua Awake OpenLibs耗时：", start);

  const Clock::time_point bind = Clock::now();
  // The inner `bind` is the step and hides the start time for this statement only; an empty slot
  // tests false and is skipped.
  if (const BindingStep& bind = BindingSlot()) bind(*lua);
  if (timed) LuaTimingLog::Elapsed("lua Awake Bind耗时：", bind);

  // Callback wrapping needs no delegate factories in this binding layer, and
  // script routines come with the runtime's startup scripts (Routine.Start),
  // driven by the per-frame driver; both steps are kept for their timing.
  const Clock::time_point delegates = Clock::now();
  if (timed) LuaTimingLog::Elapsed("lua Awake DelegateFactory耗时：", delegates);
  if (loop) loop->SetState(lua.get());
  return delegates;
}

// Needs a runtime from Awake or Create: without one the source is still loaded, but LuaVmStart
// does nothing.
void LuaManager::InitStart() {
  const Clock::time_point start = Clock::now();
  isInit_ = true;
  if (lua) {
    if (KaConfig::isDebugMode()) {
      lua->AddSearchPath(engine::Application::dataPath() + "/Lua");
      lua->AddSearchPath(LuaConst::bindingLuaDir());
    } else {
      lua->AddSearchPath(AppConst::FrameworkDataPath() + "lua");
    }
  }
  ILuaScriptSource& source = ScriptSource();
  source.LoadLuaUpdateData();
  // Debug mode starts at once from loose files. Otherwise an immediate start needs both a non-UGUI
  // check and a small-pack device; if either fails, the routine reads the packs first.
  if (KaConfig::isDebugMode() || (!CheckIsUgui() && source.IsMinLuaData())) {
    LuaVmStart();
  } else {
    StartRoutine(InitLuaAddressable());
  }
  // On the routine path, later waits inside the routine are not part of this figure.
  LuaTimingLog::Elapsed("lua InitStart耗时：", start);
}

// The order matters: the state starts before the entry script runs, and the driver is attached
// after the main function has had its turn.
void LuaManager::LuaVmStart() {
  if (!lua) return;
  lua->Start();
  StartMain();
  StartLooper();
}

void LuaManager::StartMain() {
  // Has to precede the lookups below, since running the script is what defines those functions.
  lua->RunFile(LuaScriptContract::kEntryScript);
  engine::LuaFunctionRef main = lua->GetFunction(LuaScriptContract::kMain);
  levelLoaded = lua->GetFunction(LuaScriptContract::kOnLevelWasLoaded);
  // Set before the check for the main function, so a missing one still counts as started and the
  // entry script is not run again by the pack routine.
  vmStarted_ = true;
  // "Main" must exist; a missing one is the scripts' fault, reported as such.
  if (!main.IsAlive()) {
    engine::Debug::LogError(std::string("lua function ") + LuaScriptContract::kMain + " not found");
    return;
  }
  const std::array<engine::Value, 1> args{engine::Value(engine::SceneManager::GetActiveScene().name())};
  main.PCall(args);
  main.Release();
}

void LuaManager::StartLooper() {
  // A driver that is still alive is reused, so a restart does not add a second component; either
  // way it is pointed at the current state.
  if (!loop || !loop->IsAlive()) loop = engine::Ref<engine::LuaLooper>(gameObject()->AddComponent<engine::LuaLooper>());
  loop->SetState(lua.get());
}

// A null operation ends the wait at once. The reference is held by value, which keeps the
// operation alive across frames. Success is left for the caller to check.
engine::Routine LuaManager::WaitFor(engine::Ref<LuaPackOperation> op) {
  while (op && !op->isDone()) co_await engine::NextFrame{};
}

// A failed or absent read starts nothing and reports nothing here; callers go on to judge by the
// cache size.
engine::Routine LuaManager::BuiltInRead() {
  engine::Ref<LuaPackOperation> op = ScriptSource().ReadBuiltInPacks();
  co_await WaitFor(op);
  if (op && op->succeeded()) LuaVmStart();
}

void LuaManager::getTestLua() { StartRoutine(BuiltInRead()); }

engine::Routine LuaManager::InitLuaAddressable() {
  co_await BuiltInRead();
  // Resolved after the wait, since the installed source may have changed meanwhile. The reference
  // is then used across further waits, so the source must stay alive until the routine ends.
  ILuaScriptSource& source = ScriptSource();
  if (BuiltInPacksSuffice(source)) co_return;
  const Clock::time_point start = Clock::now();
  if (source.IsMinLuaData()) {
    co_await WaitFor(source.LoadLuaDataAsync());
    LuaTimingLog::Elapsed("lua KaConfig.LoadLuaDataAsync min, 耗时：", start);
    // Checked again because Close can drop the runtime while the packs load. A missing callback is
    // normal here: the scripts that define it may not have run yet.
    if (lua) {
      engine::LuaFunctionRef callback = lua->GetFunction(LuaScriptContract::kInitLuaAddressableCB);
      if (callback.IsAlive()) callback.PCall();
    }
  } else {
    co_await WaitFor(source.LoadLuaDataAsyncByOld());
    LuaTimingLog::Elapsed("lua KaConfig.LoadLuaDataAsync, 耗时：", start);
  }
  // The built-in read may already have started the runtime on a small
  // package; starting it twice would run the entry script and add a driver
  // twice, so the packs only refill the cache then.
  if (!vmStarted_) LuaVmStart();
}

// Refills the cache for a runtime that is already going: apart from the built-in read it never
// starts one, and it takes the small packs without asking IsMinLuaData.
engine::Routine LuaManager::InitMinLuaAddressable() {
  co_await BuiltInRead();
  ILuaScriptSource& source = ScriptSource();
  if (BuiltInPacksSuffice(source)) co_return;
  const Clock::time_point start = Clock::now();
  co_await WaitFor(source.LoadLuaDataAsync());
  LuaTimingLog::Elapsed("lua InitMinLuaAddressable min, 耗时：", start);
  if (!lua) co_return;
  // Required on this path: a missing callback is reported, not skipped silently.
  engine::LuaFunctionRef callback = lua->GetFunction(LuaScriptContract::kInitLuaAddressableCB);
  if (!callback.IsAlive()) {
    engine::Debug::LogError(std::string("lua function ") + LuaScriptContract::kInitLuaAddressableCB + " not found");
    co_return;
  }
  callback.PCall();
}

void LuaManager::StartInitMinLuaAddressable() { StartRoutine(InitMinLuaAddressable()); }

bool LuaManager::DoFile(std::string_view filename) { return lua && lua->RunFile(filename); }

// An empty optional means there was no runtime or no such function. A function that ran and
// returned nothing gives an empty vector instead.
std::optional<std::vector<engine::Value>> LuaManager::CallFunction(std::string_view funcName,
                                                                    std::span<const engine::Value> args) {
  if (!lua) return std::nullopt;
  engine::LuaFunctionRef func = lua->GetFunction(funcName);
  if (!func.IsAlive()) return std::nullopt;
  std::vector<engine::Value> results;
  func.PCall(args, &results);
  return results;
}

void LuaManager::CallLuaFunction(std::string_view funName, std::span<const engine::Value> params) {
  if (!lua) return;
  engine::LuaFunctionRef func = lua->GetFunction(funName);
  if (!func.IsAlive()) return;
  // The script function receives nine arguments whatever was passed: with two, the other seven are
  // default values; with twelve, the last three are dropped.
  std::array<engine::Value, 9> args{};
  for (std::size_t i = 0; i < params.size() && i < args.size(); ++i) args[i] = params[i];
  func.PCall(args);
  func.Release();
}

void LuaManager::LuaGC() {
  if (lua) lua->FullGC();
}

// Looked up once and then reused until released, so scripts that replace the table need
// RemoveTextKeyTable before the new one is seen.
engine::LuaTableRef LuaManager::getTextKeyTable() {
  if (!textKeyTable.IsAlive() && lua) textKeyTable = lua->GetTable(LuaScriptContract::kTextTable);
  return textKeyTable;
}

void LuaManager::RemoveTextKeyTable() { textKeyTable.Release(); }

void LuaManager::OnSceneLoaded(const engine::Scene& scene) { OnLevelLoaded(scene.name(), scene.buildIndex()); }

void LuaManager::OnLevelLoaded(std::string_view name, int level) {
  // Filled by StartMain, so scenes loaded before the scripts start are not announced to them.
  if (levelLoaded.IsAlive()) {
    const std::array<engine::Value, 2> args{engine::Value(name), engine::Value(static_cast<std::int32_t>(level))};
    levelLoaded.PCall(args);
  }
  // Runs on every scene load, with or without a script callback.
  if (lua) lua->RefreshDelegates();
}

void LuaManager::OnQuit() {
  if (!lua) return;
  engine::LuaFunctionRef quit = lua->GetFunction(LuaScriptContract::kOnApplicationQuit);
  if (!quit.IsAlive()) return;
  quit.PCall();
  quit.Release();
}

void LuaManager::Close() {
  if (!isInit_) return;
  // Cleared before the quit callback runs, so a second Close, even one made from that callback,
  // returns at once.
  isInit_ = false;
  // Comes first because the quit function needs a live runtime.
  OnQuit();
  if (loop) {
    // The driver is stopped and let go before the state it drives is disposed.
    loop->Stop();
    if (loop->IsAlive()) {
      if (engine::Application::isPlaying()) {
        engine::Object::Destroy(loop.get());
      } else {
        engine::Object::DestroyImmediate(loop.get());
      }
    }
    loop.Reset();
  }
  // Script references are given up while their state still exists; Dispose follows.
  textKeyTable.Release();
  levelLoaded.Release();
  if (lua) lua->Dispose();
  lua.reset();
  vmStarted_ = false;
  // Goes last, so the file reader outlives the runtime that reads through it.
  loader.reset();
}

}  // namespace Corvane
