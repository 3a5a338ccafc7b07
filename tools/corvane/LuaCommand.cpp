#include "tools/corvane/LuaCommand.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string_view>
#include <system_error>
#include <unistd.h>

#include "engine/io/Prefs.h"
#include "engine/lua/InputPrefsTypes.h"
#include "engine/lua/LuaAllocator.h"
#include "engine/lua/LuaNativeModules.h"
#include "engine/lua/LuaState.h"
#include "engine/reflect/TypeRegistry.h"
#include "host/binding/HostBindings.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;

constexpr const char* kUsage =
    "usage: corvane lua FILE [ARGS...]\n"
    "Runs a Lua script with every module and binding of the host opened.\n"
    "arg[0] is FILE, arg[1..n] the ARGS, arg[-1] this program; the ARGS are also the script's `...`.\n"
    "Exit status: 0 when the script ends, 1 when it raises (error and traceback on stderr),\n"
    "or the status the script passes to os.exit.\n"
    "Preferences are kept in $CORVANE_DATA_DIR, or in a temporary folder for the run.\n";

// Message handler: the error followed by the Lua traceback.
int Traceback(lua_State* L) {
  // Only strings and numbers can carry a traceback as text, so any other value is swapped for a
  // description: error({}) becomes "(error object is a table value)".
  if (lua_type(L, 1) != LUA_TSTRING && lua_type(L, 1) != LUA_TNUMBER) {
    lua_pushfstring(L, "(error object is a %s value)", luaL_typename(L, 1));
    lua_replace(L, 1);
  }
  // The debug table is looked up when the error happens, and a script may have removed or replaced
  // it. Without a usable traceback function the bare message is returned.
  lua_getglobal(L, "debug");
  if (lua_istable(L, -1)) {
    lua_getfield(L, -1, "traceback");
    if (lua_isfunction(L, -1)) {
      lua_pushvalue(L, 1);
      // Level 2 leaves this handler out of the trace, which then begins where the error was
      // raised.
      lua_pushinteger(L, 2);
      lua_call(L, 2, 1);
      return 1;
    }
  }
  lua_settop(L, 1);
  return 1;
}

// A folder opens as a stream but its first read throws: only regular files are scripts.
std::optional<std::string> ReadScript(const std::string& path) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string code(static_cast<std::size_t>(fs::file_size(path, ec)), '\0');
  if (ec || (!code.empty() && !in.read(code.data(), static_cast<std::streamsize>(code.size())))) return std::nullopt;
  return code;
}

void PushArgTable(lua_State* L, const LuaCommandOptions& options) {
  // Room for the ARGS in the array part, plus two other slots for the keys -1 and 0. With the ARGS
  // "a" and "b", arg[1] is "a" and arg[2] is "b".
  lua_createtable(L, static_cast<int>(options.args.size()), 2);
  lua_pushlstring(L, options.interpreter.data(), options.interpreter.size());
  lua_rawseti(L, -2, -1);
  lua_pushlstring(L, options.script.data(), options.script.size());
  lua_rawseti(L, -2, 0);
  int i = 1;
  for (const std::string& a : options.args) {
    lua_pushlstring(L, a.data(), a.size());
    lua_rawseti(L, -2, i++);
  }
  lua_setglobal(L, "arg");
}

// The preference store for the run: $CORVANE_DATA_DIR, or a temporary
// folder that goes away afterwards (so a script never touches a game's prefs by accident).
class PrefsFolder {
 public:
  PrefsFolder() {
    const char* configured = std::getenv("CORVANE_DATA_DIR");
    // A variable that is set but empty counts as unset.
    if (configured != nullptr && *configured != '\0') {
      folder_ = configured;
    } else {
      // The process id keeps simultaneous runs apart: process 4321 uses corvane-lua-4321.
      folder_ = fs::temp_directory_path() / ("corvane-lua-" + std::to_string(::getpid()));
      temporary_ = true;
    }
    std::error_code ec;
    fs::create_directories(folder_, ec);
    engine::Prefs::Open(folder_ / engine::Prefs::kDefaultFileName);
  }
  ~PrefsFolder() { Finish(); }
  // Closes the store (saving it) and removes a temporary folder; idempotent.
  void Finish() {
    // The store is closed before its folder is removed, since closing saves into that folder.
    engine::Prefs::Close();
    std::error_code ec;
    // A folder named by CORVANE_DATA_DIR is never removed; clearing the flag afterwards keeps a
    // second call from removing anything.
    if (temporary_) fs::remove_all(folder_, ec);
    temporary_ = false;
  }
  PrefsFolder(const PrefsFolder&) = delete;
  PrefsFolder& operator=(const PrefsFolder&) = delete;

 private:
  fs::path folder_;
  bool temporary_ = false;
};

// What os.exit tears down before the process ends: the process exits from
// inside the script, so nothing below it on the C stack unwinds.
struct ExitScope {
  // Both pointers are borrowed from Run's locals, which stay valid while the script runs because
  // Run is still on the stack.
  engine::LuaState* lua = nullptr;
  PrefsFolder* prefs = nullptr;
};

// os.exit([code]): a number, or true (0) / false (1), as the interpreters
// accept. The state is closed first so finalizers run and the store is
// saved, as when the script ends normally.
int Exit(lua_State* L) {
  // No argument, or one of another type, means success; os.exit(3) gives 3 and os.exit(false)
  // gives 1.
  int code = EXIT_SUCCESS;
  if (lua_type(L, 1) == LUA_TBOOLEAN) {
    code = lua_toboolean(L, 1) ? EXIT_SUCCESS : EXIT_FAILURE;
  } else if (lua_type(L, 1) == LUA_TNUMBER) {
    code = static_cast<int>(lua_tointeger(L, 1));
  }
  // The code and the scope are both read before Dispose, because L must not be used once its state
  // is closed.
  auto* scope = static_cast<ExitScope*>(lua_touserdata(L, lua_upvalueindex(1)));
  std::fflush(nullptr);
  scope->lua->Dispose();
  scope->prefs->Finish();
  std::exit(code);
}

void InstallExit(lua_State* L, ExitScope* scope) {
  lua_getglobal(L, "os");
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    return;
  }
  // A light userdata is a bare pointer that Lua neither owns nor collects, so ownership stays with
  // Run.
  lua_pushlightuserdata(L, scope);
  lua_pushcclosure(L, &Exit, 1);
  lua_setfield(L, -2, "exit");
  lua_pop(L, 1);
}

}  // namespace

int LuaCommand::Run() {
  const std::optional<std::string> code = ReadScript(options_.script);
  if (!code) {
    std::fprintf(stderr, "corvane lua: cannot open %s\n", options_.script.c_str());
    return 1;
  }
  PrefsFolder prefs;
  engine::EnsureInputPrefsTypesRegistered();
  engine::TypeRegistry& registry = engine::TypeRegistry::Global();
  Corvane::RegisterHostTypes(registry);

  engine::LuaState lua;
  engine::OpenNativeModules(lua);
  lua.AddSearchPath(".");
  const fs::path folder = fs::path(options_.script).parent_path();
  if (!folder.empty()) lua.AddSearchPath(folder.string(), true);
  lua.Bind(registry);
  lua.Start();

  lua_State* L = lua.L();
  ExitScope exitScope{&lua, &prefs};
  InstallExit(L, &exitScope);
  PushArgTable(L, options_);
  lua_pushcfunction(L, &Traceback);
  const std::string chunkName = "@" + options_.script;
  int status = luaL_loadbuffer(L, code->data(), code->size(), chunkName.c_str());
  if (status == 0) {
    for (const std::string& a : options_.args) lua_pushlstring(L, a.data(), a.size());
    engine::LuaAllocator::Enforce limit(engine::LuaAllocator::Of(L));
    status = lua_pcall(L, static_cast<int>(options_.args.size()), 0, -2 - static_cast<int>(options_.args.size()));
  }
  if (status != 0) {
    const char* message = lua_tostring(L, -1);
    std::fprintf(stderr, "corvane lua: %s\n", message != nullptr ? message : "(error object is not a string)");
    lua_settop(L, 0);
    return 1;
  }
  lua_settop(L, 0);
  return 0;
}

int LuaCommand::Main(int argc, char** argv) {
  // argv: [program, "lua", FILE, ARGS...]; everything after FILE belongs to the script.
  if (argc < 3) {
    std::fputs(kUsage, stderr);
    // Status 2 tells wrong usage apart from a script that failed with 1.
    return 2;
  }
  const std::string_view first = argv[2];
  // Only the word right after "lua" is checked, so in "corvane lua a.lua --help" the option goes
  // to the script.
  if (first == "--help" || first == "-h") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  LuaCommandOptions options;
  options.interpreter = argv[0];
  options.script = argv[2];
  for (int i = 3; i < argc; ++i) options.args.emplace_back(argv[i]);
  return LuaCommand(std::move(options)).Run();
}

}  // namespace corvane
