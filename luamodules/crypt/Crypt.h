#pragma once

// The "crypt" Lua module: hashes, HMACs, DES, hex and Base64 codecs, the
// 64-bit Diffie-Hellman exchange and key helpers used by login handshakes. The
// opening function returns the module table; the host stores it into
// package.loaded["crypt"].

#include <lua.hpp>

extern "C" int luaopen_crypt(lua_State* L);
