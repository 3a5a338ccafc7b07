#pragma once

// A bare Lua state for module suites: standard libraries open, helpers to run
// chunks and read results. Works with either runtime the module is linked to.

#include <lua.hpp>

#include <string>
#include <string_view>

namespace corvane_test {

// Registers a module's opening function in package.preload[name], so that
// `require(name)` runs it.
inline void PreloadModule(lua_State* L, const char* name, lua_CFunction open) {
  lua_getglobal(L, "package");
  lua_getfield(L, -1, "preload");
  lua_pushcfunction(L, open);
  lua_setfield(L, -2, name);
  lua_pop(L, 2);
}

// Lua globals several suites share: hex (uppercase digits, no separators),
// unhex (ignores white space and '|') and try (the error text of a call that
// must fail, without its position prefix).
inline constexpr const char* kLuaTestHelpers = R"lua(
function hex(s) return (s:gsub(".", function(c) return string.format("%02X", c:byte()) end)) end
function unhex(h)
  return (h:gsub("[%s|]", ""):gsub("..", function(x) return string.char(tonumber(x, 16)) end))
end
function try(f, ...)
  local ok, err = pcall(f, ...)
  assert(not ok, "accepted")
  return (tostring(err):gsub("^[^:]*:%d+: ", ""))
end
)lua";

class LuaTestState {
 public:
  LuaTestState() : L_(luaL_newstate()) { luaL_openlibs(L_); }
  ~LuaTestState() { lua_close(L_); }
  LuaTestState(const LuaTestState&) = delete;
  LuaTestState& operator=(const LuaTestState&) = delete;

  lua_State* get() const { return L_; }

  // Makes `require(name)` run the module's opening function.
  void Preload(const char* name, lua_CFunction open) { PreloadModule(L_, name, open); }

  // Runs `code`; returns "" on success, else the error message. Results stay
  // on the stack (use Pop / ToString to read them).
  std::string Run(std::string_view code) {
    const int base = lua_gettop(L_);
    if (luaL_loadbuffer(L_, code.data(), code.size(), "=test") != 0 ||
        lua_pcall(L_, 0, LUA_MULTRET, 0) != 0) {
      std::string message = lua_isstring(L_, -1) ? lua_tostring(L_, -1) : "(non-string error)";
      lua_settop(L_, base);
      return message.empty() ? "(empty error)" : message;
    }
    return "";
  }

  // Runs `code` and returns its first result as a byte string ("" if none).
  std::string Eval(std::string_view code) {
    const int base = lua_gettop(L_);
    std::string error = Run(code);
    if (!error.empty()) return "ERROR: " + error;
    std::string out;
    if (lua_gettop(L_) > base) {
      size_t len = 0;
      const char* s = lua_tolstring(L_, base + 1, &len);
      if (s != nullptr) out.assign(s, len);
    }
    lua_settop(L_, base);
    return out;
  }

  void SetGlobalString(const char* name, std::string_view value) {
    lua_pushlstring(L_, value.data(), value.size());
    lua_setglobal(L_, name);
  }

 private:
  lua_State* L_;
};

}  // namespace corvane_test
