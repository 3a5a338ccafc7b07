#pragma once

#include <cstddef>
#include <cstring>
#include <exception>
#include <new>

#include "engine/lua/LuaApi.h"

namespace engine {

// The one place where a C++ failure inside a Lua C function becomes a Lua
// error. `inner` holds every C++ object of the call and answers its result
// count, or -1 with the message pushed. An exception it lets out (a reader
// that throws, std::filesystem, bad_alloc, a converter) becomes that message
// here, so none crosses into the runtime: PUC Lua is C and would let it
// terminate the process. The error is raised only after `inner` returned,
// so no destructor is skipped by the longjmp.
class LuaBoundary {
 public:
  static constexpr const char* kOutOfMemory = "not enough memory";

  template <class Inner>
  static int Call(lua_State* L, Inner&& inner) {
    const int results = Guard(L, inner);
    if (results < 0) return lua_error(L);
    return results;
  }

  // As Call without raising: -1 with the message pushed.
  template <class Inner>
  static int Guard(lua_State* L, Inner& inner) {
    // The text is copied out of the exception so nothing with a destructor
    // is alive when the push below runs (it may raise on a full heap).
    char message[512];
    try {
      return inner();
    } catch (const std::bad_alloc&) {
      Copy(message, kOutOfMemory);
    } catch (const std::exception& e) {
      Copy(message, e.what());
#if !CORVANE_LUAJIT
    } catch (...) {
      // LuaJIT raises its own errors as foreign exceptions; catching
      // everything there would swallow them (its pcall turns any other
      // exception into a Lua error itself).
      Copy(message, "unknown host error");
#endif
    }
    lua_pushstring(L, message);
    return -1;
  }

 private:
  static void Copy(char (&to)[512], const char* text) {
    std::strncpy(to, text != nullptr ? text : "", sizeof to - 1);
    to[sizeof to - 1] = '\0';
  }
};

}  // namespace engine
