#pragma once

namespace engine {

class LuaState;

// Opens the native Lua modules into `state`, in this order: "pb", "lpeg",
// "bit", "pack", "lfs" by their opening functions (each registers its
// global, and require of its name answers that global); then into _LOADED: "lz4", "socket.core", "mime.core", "cjson",
// "cjson.safe", "sproto.core", "crypt". Answers false when one failed
// (logged); the others are still opened.
bool OpenNativeModules(LuaState& state);

}  // namespace engine
