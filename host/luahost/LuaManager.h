#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/lua/LuaFunctionRef.h"
#include "engine/lua/LuaTableRef.h"
#include "engine/reflect/Value.h"
#include "host/boot/Manager.h"

namespace engine {
class LuaLooper;
class LuaState;
class Scene;
}  // namespace engine

namespace Corvane {

class ILuaScriptSource;
class LuaLoader;
class SearchPathScriptSource;

// The Lua host: owns the one Lua runtime, opens its libraries and bindings
// on creation, chooses where scripts come from, runs "mainEx.lua", calls
// "Main", forwards scene loads and the shutdown to Lua and drives the
// scripts' frame events.
class LuaManager : public Manager {
  ENGINE_OBJECT(Corvane::LuaManager, Corvane::Manager)

 public:
  LuaManager();
  ~LuaManager() override;

  void Awake() override;
  void OnDestroy() override;

  void InitStart();
  void LuaVmStart();
  engine::Routine InitLuaAddressable();
  engine::Routine InitMinLuaAddressable();
  void StartInitMinLuaAddressable();
  // Starts the built-in pack read on its own (it starts the runtime when it succeeds).
  void getTestLua();

  bool CheckIsUgui() const { return fristSceneName != "update"; }
  bool DoFile(std::string_view filename);
  // The results of the global function, or none when it does not exist.
  std::optional<std::vector<engine::Value>> CallFunction(std::string_view funcName,
                                                         std::span<const engine::Value> args = {});
  // Calls the global function with nine values (missing ones nil) when it exists.
  void CallLuaFunction(std::string_view funName, std::span<const engine::Value> params = {});
  void LuaGC();
  engine::LuaState* getLuaState() const noexcept { return lua.get(); }
  engine::LuaTableRef getTextKeyTable();
  void RemoveTextKeyTable();
  // A fresh loader and runtime with libraries and bindings (no logs, no scene subscription).
  void Create();
  void Close();
  void OnLevelLoaded(std::string_view name, int level);
  void OnQuit();

  bool isInit() const noexcept { return isInit_; }
  const std::string& firstSceneName() const noexcept { return fristSceneName; }
  // True once "mainEx.lua" ran and "Main" was called on the current runtime.
  bool started() const noexcept { return vmStarted_; }

  // Where scripts come from; nullptr restores the loose-file source.
  static void SetScriptSource(ILuaScriptSource* source);
  // The same, asked each time a source is needed (the asset manager comes
  // into being on first use); a provider answering nullptr, or none, means
  // the loose-file source.
  using SourceProvider = std::function<ILuaScriptSource*()>;
  static void SetScriptSourceProvider(SourceProvider provider);

  // Builds the host's script side in a new runtime (the bindings, which sit
  // above this library; Corvane::InstallHost hands them in). Without one the
  // runtime has the native modules only.
  using BindingStep = std::function<void(engine::LuaState&)>;
  static void SetBindingStep(BindingStep step);

  std::uint32_t UsedHooks() const override { return 0; }

  using Clock = std::chrono::steady_clock;

 private:
  ILuaScriptSource& ScriptSource();
  // Answers when the delegate-factory step began (the start of the last timing).
  Clock::time_point BuildRuntime(bool timed);
  void StartMain();
  void StartLooper();
  engine::Routine BuiltInRead();
  engine::Routine WaitFor(engine::Ref<class LuaPackOperation> op);
  void OnSceneLoaded(const engine::Scene& scene);

  std::unique_ptr<engine::LuaState> lua;
  engine::LuaTableRef textKeyTable;
  std::unique_ptr<LuaLoader> loader;
  engine::Ref<engine::LuaLooper> loop;
  engine::LuaFunctionRef levelLoaded;
  engine::LuaFunctionRef eventNotice;
  bool isInit_ = true;
  std::string fristSceneName;

  std::unique_ptr<SearchPathScriptSource> looseSource_;
  std::uint64_t sceneLoadedToken_ = 0;
  bool vmStarted_ = false;
};

}  // namespace Corvane
