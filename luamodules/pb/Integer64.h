#pragma once

// 64-bit integers between Lua 5.1 values (doubles or "#"-prefixed strings)
// and wire values. Values travel as two's complement bits in a uint64_t.

#include <lua.hpp>

#include <cstddef>
#include <cstdint>

#include "luamodules/pb/Options.h"

namespace corvane::luapb {

enum class IntegerStatus { kOk, kNotInteger, kFormatError, kOutOfRange };

// Parses a decimal or 0x-hex integer; any number of leading '#', '+' and '-'
// is allowed and each '-' flips the sign.
bool ParseInteger(const char* text, size_t length, uint64_t* out);

// Reads the Lua value at idx: a number (truncated toward zero, within
// [-2^63, 2^64)) or an integer string.
IntegerStatus ToInteger(lua_State* L, int idx, uint64_t* out);

// Pushes a 64-bit value following the int64 option.
void PushInteger64(lua_State* L, uint64_t bits, bool isUnsigned, Int64Mode mode);

}  // namespace corvane::luapb
