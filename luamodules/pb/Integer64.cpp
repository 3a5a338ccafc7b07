/*
 * Converts between Lua numbers or strings and 64-bit patterns. ToInteger reads a Lua value, using
 * ParseInteger for strings, and PushInteger64 writes one; the '#' strings it produces are in a
 * form ParseInteger accepts, so they can be passed back in.
 */
#include "luamodules/pb/Integer64.h"

#include <cinttypes>
#include <cstdio>

namespace corvane::luapb {

namespace {

int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

bool ParseInteger(const char* text, size_t length, uint64_t* out) {
  size_t i = 0;
  bool negative = false;
  for (; i < length && (text[i] == '#' || text[i] == '+' || text[i] == '-'); ++i) {
    if (text[i] == '-') negative = !negative;
  }
  unsigned base = 10;
  // More than two characters must remain, so a bare "0x" is read as decimal and fails at the x.
  if (length - i > 2 && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  if (i >= length) return false;
  uint64_t value = 0;
  for (; i < length; ++i) {
    const int digit = DigitValue(text[i]);
    if (digit < 0 || unsigned(digit) >= base) return false;
    // Tests before multiplying that value * base + digit still fits in 64 bits; afterwards the
    // wrap would be invisible.
    if (value > (UINT64_MAX - unsigned(digit)) / base) return false;
    value = value * base + unsigned(digit);
  }
  *out = negative ? uint64_t(0) - value : value;
  return true;
}

IntegerStatus ToInteger(lua_State* L, int idx, uint64_t* out) {
  switch (lua_type(L, idx)) {
    case LUA_TNUMBER: {
      const double d = lua_tonumber(L, idx);
      // Written as a negated range so that NaN, for which both comparisons are false, is rejected
      // too.
      if (!(d >= -9223372036854775808.0 && d < 18446744073709551616.0)) {
        return IntegerStatus::kOutOfRange;
      }
      // Negative doubles must go through int64_t, since converting them directly to an unsigned
      // type is undefined; values from 2^63 up fit only uint64_t.
      if (d < 9223372036854775808.0) {
        *out = uint64_t(int64_t(d));
      } else {
        *out = uint64_t(d);
      }
      return IntegerStatus::kOk;
    }
    case LUA_TSTRING: {
      size_t length = 0;
      const char* text = lua_tolstring(L, idx, &length);
      return ParseInteger(text, length, out) ? IntegerStatus::kOk : IntegerStatus::kFormatError;
    }
    default:
      return IntegerStatus::kNotInteger;
  }
}

void PushInteger64(lua_State* L, uint64_t bits, bool isUnsigned, Int64Mode mode) {
  const int64_t value = int64_t(bits);
  // Values from -2^31 to 2^32-1 are plain numbers in every mode. Beyond that, kNumber can lose
  // precision above 2^53, while the other modes give exact text: -2^32 becomes "#-0x100000000" in
  // the hexadecimal form.
  const bool small = isUnsigned ? bits <= UINT32_MAX : (value >= INT32_MIN && value <= int64_t(UINT32_MAX));
  if (mode == Int64Mode::kNumber || small) {
    lua_pushnumber(L, isUnsigned ? double(bits) : double(value));
    return;
  }
  char text[32];
  if (mode == Int64Mode::kString) {
    if (isUnsigned) {
      std::snprintf(text, sizeof text, "#%" PRIu64, bits);
    } else {
      std::snprintf(text, sizeof text, "#%" PRId64, value);
    }
  } else if (!isUnsigned && value < 0) {
    std::snprintf(text, sizeof text, "#-0x%" PRIX64, uint64_t(0) - bits);
  } else {
    std::snprintf(text, sizeof text, "#0x%" PRIX64, bits);
  }
  lua_pushstring(L, text);
}

}  // namespace corvane::luapb
