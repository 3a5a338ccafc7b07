#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/lua/LuaAllocator.h"
#include "engine/lua/LuaApi.h"
#include "engine/lua/LuaContext.h"
#include "engine/lua/LuaFileReader.h"
#include "engine/lua/LuaFunctionRef.h"
#include "engine/lua/LuaTableRef.h"

namespace engine {

class TypeRegistry;
class Value;

// One Lua runtime with the binding layer. Construction opens the standard
// libraries and routes every script load (require, dofile, loadfile,
// RunFile) through the current LuaFileReader; Bind() builds the script side
// of the type registry; Start() runs the layer's startup scripts (frame
// events and routines). Errors of protected calls are logged through
// Debug::LogError with the Lua traceback and answered with false. The state
// holds at most memoryLimit() bytes: past it, allocations fail and the
// script gets the error "not enough memory". Main thread only.
class LuaState {
 public:
  // The limit new states start with: 1 GiB, far above what a game's scripts
  // hold, far below what a runaway script would take.
  static constexpr std::size_t kDefaultMemoryLimit = std::size_t{1} << 30;
  // Bytes; 0 means no limit. Applies to states created afterwards.
  static void SetDefaultMemoryLimit(std::size_t bytes);
  static std::size_t DefaultMemoryLimit();

  LuaState();
  ~LuaState();
  LuaState(const LuaState&) = delete;
  LuaState& operator=(const LuaState&) = delete;

  lua_State* L() const noexcept { return L_; }
  LuaContext& context() noexcept { return *context_; }
  bool disposed() const noexcept { return L_ == nullptr; }

  // Runs `opener` (which registers its own global) with `name` as argument;
  // when the opener only returns its module, the global `name` is set to it.
  bool OpenLibrary(lua_CFunction opener, const char* name = nullptr);
  // Runs `opener` and stores its result in the registry's _LOADED table
  // under `moduleName`, so that require finds it.
  bool PreloadIntoLoaded(const char* moduleName, lua_CFunction opener);

  int top() const { return lua_gettop(L_); }
  void setTop(int top) { lua_settop(L_, top); }
  // Raw field access on the table at `index` (no metamethods, never raises).
  void GetField(int index, const char* key);
  void SetField(int index, const char* key);

  // Adds a folder to the search paths (front or back). A path already
  // present moves to the requested end instead of appearing twice.
  void AddSearchPath(std::string path, bool front = false);
  void RemoveSearchPath(std::string_view path);
  const std::vector<std::string>& searchPaths() const noexcept { return searchPaths_; }

  // Builds module and class tables for every class of `registry` (again:
  // only the ones registered since).
  void Bind(const TypeRegistry& registry);
  // Runs the startup scripts once: FrameEvents and Routine.
  bool Start();
  bool started() const noexcept { return started_; }

  // Reads `name` (".lua" added when missing) through the reader and runs it.
  bool RunFile(std::string_view name);
  bool DoString(std::string_view code, std::string_view chunkName = "=string");

  // Function or table at a dotted global path ("Main", "Game.Net.OnMessage");
  // a dead reference when there is none.
  LuaFunctionRef GetFunction(std::string_view path);
  LuaTableRef GetTable(std::string_view path);

  // Calls the function below `nargs` pushed arguments. PCall is protected
  // (errors logged, false); Call is plain and must only run where an
  // enclosing protected call catches errors.
  bool PCall(int nargs, int nresults);
  void Call(int nargs, int nresults) { lua_call(L_, nargs, nresults); }
  void Push(const Value& value);
  bool ToValue(int index, Value& out);

  // Raises a frame event ("Update", "LateUpdate", "FixedUpdate") and
  // advances the script routines (the per-frame driver calls these).
  void RaiseFrameEvent(const char* name, float argument);
  void TickRoutines(int frame, double time);

  void FullGC() { lua_gc(L_, LUA_GCCOLLECT, 0); }
  int memoryKilobytes() const { return lua_gc(L_, LUA_GCCOUNT, 0); }
  // Bytes; 0 means no limit. May be changed at any time.
  void SetMemoryLimit(std::size_t bytes) noexcept { allocator_.SetLimit(bytes); }
  std::size_t memoryLimit() const noexcept { return allocator_.limit(); }
  // Callback wrappers are released as soon as their holder lets them go,
  // so there is no delegate map to rebuild; this only collects garbage
  // left by released wrappers.
  void RefreshDelegates() { lua_gc(L_, LUA_GCSTEP, 0); }

  // Closes the runtime; references into it turn dead. Idempotent.
  void Dispose();

  // The reader in use: LuaFileReader::Current() or the search-path reader.
  LuaFileReader& reader();
  // Pushes the loaded chunk or logs why it failed (false, nothing pushed).
  bool LoadChunk(std::string_view name);

 private:
  void InstallLoaders();
  void SyncPackagePath();

  LuaAllocator allocator_;  // outlives L_: lua_close frees through it
  lua_State* L_ = nullptr;
  std::unique_ptr<LuaContext> context_;
  std::vector<std::string> searchPaths_;
  SearchPathReader defaultReader_{searchPaths_};
  LuaFunctionRef raise_;
  LuaFunctionRef tick_;
  bool started_ = false;
};

}  // namespace engine
