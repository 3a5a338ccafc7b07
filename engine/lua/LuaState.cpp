#include "engine/lua/LuaState.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "engine/core/Debug.h"
#include "engine/lua/LuaArgReader.h"
#include "engine/lua/LuaBoundary.h"
#include "engine/lua/LuaClassBinder.h"
#include "engine/lua/LuaObjects.h"
#include "engine/lua/LuaResultWriter.h"
#include "engine/lua/LuaStartupScripts.h"
#include "engine/lua/LuaValueTypes.h"
#include "engine/reflect/Value.h"

namespace engine {
namespace {

// Upvalue 1 is the light userdata InstallLoaders stored, a bare pointer, so the closures rely on
// the LuaState staying at one address.
LuaState& StateUpvalue(lua_State* L) { return *static_cast<LuaState*>(lua_touserdata(L, lua_upvalueindex(1))); }

// "main" becomes "main.lua" and "main.lua" stays as it is. The size test keeps size() - 4 from
// wrapping around on names shorter than four characters.
std::string ScriptFileName(std::string_view name) {
  std::string file(name);
  if (file.size() < 4 || file.compare(file.size() - 4, 4, ".lua") != 0) file += ".lua";
  return file;
}

// Reads `file` through the reader and loads it; answers the luaL_loadbuffer
// status, or -1 when the reader has no such file. The bytes and names end
// with this function, before any caller pushes or raises.
int ReadAndLoad(LuaState& state, std::string_view file) {
  auto bytes = state.reader().ReadFile(file);
  if (!bytes) return -1;
  const std::string chunkName = "@" + std::string(file);
  return luaL_loadbuffer(state.L(), reinterpret_cast<const char*>(bytes->data()), bytes->size(),
                         chunkName.c_str());
}

std::string_view TopString(lua_State* L) {
  std::size_t len = 0;
  const char* s = lua_tolstring(L, -1, &len);
  return {s, len};
}

// Loads the file whose name is on top (a Lua string, so nothing of ours is
// alive when the pushes below raise) and replaces the name with the chunk
// (0), or with the message (1, or -1 for a syntax error).
int LoadNamedOnTop(lua_State* L, LuaState& state, const char* missingFormat) {
  const int status = ReadAndLoad(state, TopString(L));
  if (status == -1) {
    lua_pushfstring(L, missingFormat, lua_tostring(L, -1));
    lua_remove(L, -2);
    return 1;
  }
  lua_remove(L, -2);
  return status == 0 ? 0 : -1;
}

// package.loaders entry: module "a.b" is the file "a/b.lua".
int SearcherInner(lua_State* L, LuaState& state) {
  luaL_gsub(L, lua_tostring(L, 1), ".", "/");
  lua_pushliteral(L, ".lua");
  lua_concat(L, 2);
  const int status = LoadNamedOnTop(L, state, "\n\tno script '%s' from the file reader");
  return status < 0 ? -1 : 1;  // the chunk, the "no script" text, or the syntax error
}

int Searcher(lua_State* L) {
  luaL_checkstring(L, 1);
  LuaState& state = StateUpvalue(L);
  auto inner = [L, &state] { return SearcherInner(L, state); };
  if (const int results = LuaBoundary::Guard(L, inner); results >= 0) return results;
  lua_pushfstring(L, "error loading module '%s':\n\t%s", lua_tostring(L, 1), lua_tostring(L, -1));
  return lua_error(L);
}

// 0: chunk pushed; 1: message pushed (missing file or syntax error).
int LoadFileInner(lua_State* L, LuaState& state, const char* name) {
  lua_pushstring(L, name);
  const std::size_t len = std::char_traits<char>::length(name);
  if (len < 4 || std::char_traits<char>::compare(name + len - 4, ".lua", 4) != 0) {
    lua_pushliteral(L, ".lua");
    lua_concat(L, 2);
  }
  return LoadNamedOnTop(L, state, "cannot open %s") == 0 ? 0 : 1;
}

int DoFile(lua_State* L) {
  const char* name = luaL_checkstring(L, 1);
  lua_settop(L, 1);
  LuaState& state = StateUpvalue(L);
  LuaBoundary::Call(L, [L, &state, name] { return LoadFileInner(L, state, name) == 0 ? 0 : -1; });
  lua_call(L, 0, LUA_MULTRET);
  return lua_gettop(L) - 1;
}

int LoadFile(lua_State* L) {
  const char* name = luaL_checkstring(L, 1);
  LuaState& state = StateUpvalue(L);
  auto inner = [L, &state, name] { return LoadFileInner(L, state, name) == 0 ? 0 : -1; };
  if (LuaBoundary::Guard(L, inner) < 0) {
    lua_pushnil(L);
    lua_insert(L, -2);
    return 2;
  }
  return 1;
}

// An error outside any protected call. lua_newstate installs no panic
// function (luaL_newstate does, one that prints); without one the runtime
// would end the process silently.
int Panic(lua_State* L) {
  const char* text = lua_tostring(L, -1);
  std::fprintf(stderr, "Lua: unprotected error: %s\n", text != nullptr ? text : "(non-string error)");
  std::fflush(stderr);
  std::abort();
}

// True for nil, for no argument, and for an object that is no longer alive. A value that
// LuaObjects::To does not resolve to an object answers false.
int IsNull(lua_State* L) {
  if (lua_isnoneornil(L, 1)) {
    lua_pushboolean(L, 1);
    return 1;
  }
  Object* o = LuaObjects::To(L, 1);
  lua_pushboolean(L, o != nullptr && !o->IsAlive());
  return 1;
}

int Report(lua_State* L) {
  std::size_t len = 0;
  const char* text = lua_tolstring(L, 1, &len);
  return LuaBoundary::Call(L, [text, len] {
    Debug::LogError(text != nullptr ? std::string_view(text, len) : std::string_view("(non-string error)"));
    return 0;
  });
}

// Runs `code` with `argCount` arguments already pushed; the chunk's first
// result (if `keepResult`) stays on the stack.
bool RunEmbedded(LuaState& state, const char* code, const char* name, int argCount, bool keepResult) {
  lua_State* L = state.L();
  if (luaL_loadbuffer(L, code, std::char_traits<char>::length(code), name) != 0) {
    Debug::LogError(lua_tostring(L, -1));
    lua_pop(L, 1 + argCount);
    return false;
  }
  // Moves the chunk below its arguments, as a call expects: with two arguments, [a, b, chunk]
  // becomes [chunk, a, b].
  lua_insert(L, -(argCount + 1));
  return state.PCall(argCount, keepResult ? 1 : 0);
}

}  // namespace

namespace {
std::size_t gDefaultMemoryLimit = LuaState::kDefaultMemoryLimit;
}  // namespace

void LuaState::SetDefaultMemoryLimit(std::size_t bytes) { gDefaultMemoryLimit = bytes; }

std::size_t LuaState::DefaultMemoryLimit() { return gDefaultMemoryLimit; }

LuaState::LuaState() {
  allocator_.SetLimit(gDefaultMemoryLimit);
  L_ = lua_newstate(&LuaAllocator::Allocate, &allocator_);
  if (L_ == nullptr) {
    // A 64-bit LuaJIT built without GC64 takes no allocator of ours.
    Debug::LogWarning("Lua: this runtime refuses a custom allocator; the memory limit is not enforced");
    L_ = luaL_newstate();
  }
  lua_atpanic(L_, &Panic);
  context_ = std::make_unique<LuaContext>(L_);
  luaL_openlibs(L_);
  LuaObjects::Init(*context_);
  LuaValueTypes::Init(*context_);
  InstallLoaders();
  lua_pushcfunction(L_, &IsNull);
  lua_setglobal(L_, "IsNull");
  lua_settop(L_, 0);
}

LuaState::~LuaState() { Dispose(); }

void LuaState::InstallLoaders() {
  // Only the preload searcher and ours: every Lua file goes through the
  // reader, and native modules are linked in, never loaded from disk.
  lua_getglobal(L_, "package");
  // The stack is now package, old loaders. A fresh table takes the old entry 1 (the preload
  // searcher) and ours as entry 2, then replaces package.loaders; the remaining stock searchers
  // are dropped.
  lua_getfield(L_, -1, "loaders");
  lua_newtable(L_);
  lua_rawgeti(L_, -2, 1);
  lua_rawseti(L_, -2, 1);
  lua_pushlightuserdata(L_, this);
  lua_pushcclosure(L_, &Searcher, 1);
  lua_rawseti(L_, -2, 2);
  lua_setfield(L_, -3, "loaders");
  lua_pop(L_, 2);
  lua_pushlightuserdata(L_, this);
  lua_pushcclosure(L_, &DoFile, 1);
  lua_setglobal(L_, "dofile");
  lua_pushlightuserdata(L_, this);
  lua_pushcclosure(L_, &LoadFile, 1);
  lua_setglobal(L_, "loadfile");
  SyncPackagePath();
}

void LuaState::SyncPackagePath() {
  // Informative for scripts; the searcher uses the reader, not this string.
  std::string path;
  // Folders "a" and "b" give "a/?.lua;b/?.lua;?.lua".
  for (const std::string& dir : searchPaths_) path += dir + "/?.lua;";
  path += "?.lua";
  lua_getglobal(L_, "package");
  lua_pushlstring(L_, path.data(), path.size());
  lua_setfield(L_, -2, "path");
  lua_pop(L_, 1);
}

// Looked up again on each load, so a reader that becomes current later applies from the next load
// on.
LuaFileReader& LuaState::reader() {
  LuaFileReader* current = LuaFileReader::Current();
  return current != nullptr ? *current : defaultReader_;
}

bool LuaState::OpenLibrary(lua_CFunction opener, const char* name) {
  lua_pushcfunction(L_, opener);
  lua_pushstring(L_, name != nullptr ? name : "");
  if (!PCall(1, 1)) return false;
  if (name != nullptr && *name != '\0' && !lua_isnil(L_, -1)) {
    // An opener that only returns its table still gets its global, and
    // require finds the same table (openers that register only the global
    // leave _LOADED empty, so require would search the disk and fail).
    lua_getglobal(L_, name);
    if (lua_isnil(L_, -1)) {
      lua_pop(L_, 1);
      lua_pushvalue(L_, -1);
      lua_setglobal(L_, name);
      lua_getglobal(L_, name);
    }
    lua_getfield(L_, LUA_REGISTRYINDEX, "_LOADED");
    lua_getfield(L_, -1, name);
    const bool loaded = !lua_isnil(L_, -1) && lua_type(L_, -1) != LUA_TBOOLEAN;
    lua_pop(L_, 1);
    if (!loaded) {
      lua_pushvalue(L_, -2);
      lua_setfield(L_, -2, name);
    }
    lua_pop(L_, 2);
  }
  lua_pop(L_, 1);
  return true;
}

bool LuaState::PreloadIntoLoaded(const char* moduleName, lua_CFunction opener) {
  const int top = lua_gettop(L_);
  lua_getfield(L_, LUA_REGISTRYINDEX, "_LOADED");
  lua_pushcfunction(L_, opener);
  lua_pushstring(L_, moduleName);
  if (!PCall(1, 1)) {
    lua_settop(L_, top);
    return false;
  }
  // require takes a nil entry as "not loaded", so an opener without a result is recorded as true.
  if (lua_isnil(L_, -1)) {
    lua_pop(L_, 1);
    lua_pushboolean(L_, 1);
  }
  lua_setfield(L_, -2, moduleName);
  lua_settop(L_, top);
  return true;
}

// A relative index must become absolute before the key is pushed, since the push shifts it: with
// top 5, -1 becomes 5. Pseudo-indices such as the registry pass through unchanged.
void LuaState::GetField(int index, const char* key) {
  index = index < 0 && index > LUA_REGISTRYINDEX ? lua_gettop(L_) + index + 1 : index;
  lua_pushstring(L_, key);
  lua_rawget(L_, index);
}

// Expects the value on top of the stack and pops it. The insert puts the key below the value, the
// order lua_rawset needs.
void LuaState::SetField(int index, const char* key) {
  index = index < 0 && index > LUA_REGISTRYINDEX ? lua_gettop(L_) + index + 1 : index;
  lua_pushstring(L_, key);
  lua_insert(L_, -2);
  lua_rawset(L_, index);
}

// Trailing separators are trimmed before comparing, so "a/b/" and "a/b" count as one folder, while
// a lone "/" survives. Removing first is what turns a repeated add into a move.
void LuaState::AddSearchPath(std::string path, bool front) {
  while (path.size() > 1 && (path.back() == '/' || path.back() == '\\')) path.pop_back();
  RemoveSearchPath(path);
  if (front) {
    searchPaths_.insert(searchPaths_.begin(), std::move(path));
  } else {
    searchPaths_.push_back(std::move(path));
  }
  if (L_ != nullptr) SyncPackagePath();
}

void LuaState::RemoveSearchPath(std::string_view path) {
  while (path.size() > 1 && (path.back() == '/' || path.back() == '\\')) path.remove_suffix(1);
  std::erase_if(searchPaths_, [path](const std::string& p) { return p == path; });
}

void LuaState::Bind(const TypeRegistry& registry) {
  // Read before the binder runs; the value type script is meant for the first Bind only.
  const bool first = context_->registry == nullptr;
  LuaClassBinder::Bind(*context_, registry);
  if (first) {
    LuaValueTypes::PushMetatables(*context_);
    LuaClassBinder::PushPath(L_, "Engine");
    RunEmbedded(*this, LuaStartupScripts::kValueTypes, "=valuetypes", 2, false);
  }
}

// A failed run leaves started_ false, so a later call tries again.
bool LuaState::Start() {
  if (started_) return true;
  lua_pushcfunction(L_, &Report);
  lua_pushcfunction(L_, &IsNull);
  if (!RunEmbedded(*this, LuaStartupScripts::kFrameEvents, "=frameevents", 2, true)) return false;
  lua_getfield(L_, -1, "raise");
  raise_ = LuaFunctionRef::FromStack(*context_, -1);
  // The script's table has moved to -2 because raise sits above it; the final pop removes the
  // table and both functions.
  lua_getfield(L_, -2, "tick");
  tick_ = LuaFunctionRef::FromStack(*context_, -1);
  lua_pop(L_, 3);
  started_ = true;
  return true;
}

bool LuaState::LoadChunk(std::string_view name) {
  int status = -1;
  try {
    status = ReadAndLoad(*this, ScriptFileName(name));
  } catch (const std::exception& e) {
    Debug::LogError("cannot read " + ScriptFileName(name) + ": " + e.what());
    return false;
  } catch (...) {
    Debug::LogError("cannot read " + ScriptFileName(name) + ": unknown host error");
    return false;
  }
  if (status == 0) return true;
  if (status == -1) {
    Debug::LogError("cannot open " + ScriptFileName(name));
  } else {
    Debug::LogError(lua_tostring(L_, -1));
    lua_pop(L_, 1);
  }
  return false;
}

bool LuaState::RunFile(std::string_view name) {
  if (L_ == nullptr || !LoadChunk(name)) return false;
  return PCall(0, 0);
}

bool LuaState::DoString(std::string_view code, std::string_view chunkName) {
  if (L_ == nullptr) return false;
  const std::string chunk(chunkName);
  if (luaL_loadbuffer(L_, code.data(), code.size(), chunk.c_str()) != 0) {
    Debug::LogError(lua_tostring(L_, -1));
    lua_pop(L_, 1);
    return false;
  }
  return PCall(0, 0);
}

namespace {

// Pushes the value at a dotted global path (raw lookups), or nil.
void PushGlobalPath(lua_State* L, std::string_view path) {
  // Starts from the globals table and swaps it for one field per round: "Game.Net.OnMessage"
  // visits Game, Net, then OnMessage. Exactly one value is left on the stack in all cases.
  lua_pushvalue(L, LUA_GLOBALSINDEX);
  while (!path.empty()) {
    const std::size_t dot = path.find('.');
    const std::string_view part = path.substr(0, dot);
    // lua_rawget needs a table, so a path that runs through another kind of value ends as nil.
    if (!lua_istable(L, -1)) {
      lua_pop(L, 1);
      lua_pushnil(L);
      return;
    }
    lua_pushlstring(L, part.data(), part.size());
    lua_rawget(L, -2);
    lua_remove(L, -2);
    path = dot == std::string_view::npos ? std::string_view() : path.substr(dot + 1);
  }
}

}  // namespace

LuaFunctionRef LuaState::GetFunction(std::string_view path) {
  if (L_ == nullptr) return {};
  PushGlobalPath(L_, path);
  LuaFunctionRef f = LuaFunctionRef::FromStack(*context_, -1);
  lua_pop(L_, 1);
  return f;
}

LuaTableRef LuaState::GetTable(std::string_view path) {
  if (L_ == nullptr) return {};
  PushGlobalPath(L_, path);
  LuaTableRef t = LuaTableRef::FromStack(*context_, -1);
  lua_pop(L_, 1);
  return t;
}

bool LuaState::PCall(int nargs, int nresults) { return context_->ProtectedCall(nargs, nresults); }

void LuaState::Push(const Value& value) { LuaResultWriter(*context_).WriteValue(value); }

bool LuaState::ToValue(int index, Value& out) { return LuaArgReader::ToValue(*context_, index, out); }

// Does nothing while raise_ is dead, as before a successful Start or after Dispose.
void LuaState::RaiseFrameEvent(const char* name, float argument) {
  if (!raise_.IsAlive()) return;
  raise_.Push();
  lua_pushstring(L_, name);
  lua_pushnumber(L_, argument);
  PCall(2, 0);
}

void LuaState::TickRoutines(int frame, double time) {
  if (!tick_.IsAlive()) return;
  tick_.Push();
  lua_pushinteger(L_, frame);
  lua_pushnumber(L_, time);
  PCall(2, 0);
}

// References are released while the state is still open. The context outlives lua_close, which
// runs the remaining finalizers, and the null L_ makes a second call return early.
void LuaState::Dispose() {
  if (L_ == nullptr) return;
  raise_.Release();
  tick_.Release();
  lua_close(L_);
  L_ = nullptr;
  context_.reset();
}

}  // namespace engine
