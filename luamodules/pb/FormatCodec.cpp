#include "luamodules/pb/FormatCodec.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "luamodules/pb/Integer64.h"
#include "luamodules/pb/LuaSupport.h"
#include "luamodules/pb/Wire.h"

namespace corvane::luapb {

namespace {

constexpr int kMaxParens = 100;

// The text is itself a printf format with at most one int argument, as in the '%c' messages. The
// constant false result lets callers report and return in one statement.
bool SetError(FormatError& error, const char* text, int value = 0) {
  std::snprintf(error.text, sizeof error.text, text, value);
  return false;
}

bool IntegerArg(lua_State* L, int arg, uint64_t* out, FormatError& error) {
  switch (ToInteger(L, arg, out)) {
    case IntegerStatus::kOk:
      return true;
    case IntegerStatus::kOutOfRange:
      return SetError(error, "number has no integer representation");
    case IntegerStatus::kFormatError:
      // This status arises only for string arguments, so lua_tostring returns the text that failed
      // to parse and converts nothing.
      std::snprintf(error.text, sizeof error.text, "integer format error: '%s'", lua_tostring(L, arg));
      return false;
    default:
      std::snprintf(error.text, sizeof error.text, "bad argument #%d (number expected, got %s)", arg,
                    luaL_typename(L, arg));
      return false;
  }
}

bool NumberArg(lua_State* L, int arg, double* out, FormatError& error) {
  // lua_isnumber also accepts strings that convert to a number, so "1.5" works for f and F.
  if (!lua_isnumber(L, arg)) {
    std::snprintf(error.text, sizeof error.text, "bad argument #%d (number expected, got %s)", arg,
                  luaL_typename(L, arg));
    return false;
  }
  *out = lua_tonumber(L, arg);
  return true;
}

bool BytesArg(lua_State* L, int arg, const char** data, size_t* size, FormatError& error) {
  if (ToBytes(L, arg, data, size)) return true;
  std::snprintf(error.text, sizeof error.text, "bad argument #%d (string expected, got %s)", arg,
                luaL_typename(L, arg));
  return false;
}

// Packs one value letter; false on a bad argument or out of memory.
bool PackValue(lua_State* L, ByteBuffer& out, char letter, int arg, FormatError& error) {
  uint64_t bits = 0;
  double number = 0;
  const char* data = nullptr;
  size_t size = 0;
  bool ok = true;
  switch (letter) {
    case 'b':
      ok = out.AppendVarint(lua_toboolean(L, arg) ? 1 : 0);
      break;
    case 'f':
      ok = NumberArg(L, arg, &number, error) && out.AppendFixed32(FloatBits(float(number)));
      break;
    case 'F':
      ok = NumberArg(L, arg, &number, error) && out.AppendFixed64(DoubleBits(number));
      break;
    case 's':
    case 't':
    case 'S':
      ok = BytesArg(L, arg, &data, &size, error) && out.AppendVarint(size) && out.Append(data, size);
      break;
    case 'c':
      ok = BytesArg(L, arg, &data, &size, error) && out.Append(data, size);
      break;
    default: {
      if (!IntegerArg(L, arg, &bits, error)) return false;
      switch (letter) {
        case 'v':
        case 'I':
        case 'U':
          ok = out.AppendVarint(bits);
          break;
        case 'i':
        case 'e':
          // Keeps the low 32 bits and sign-extends them, as protobuf does for negative int32 and
          // enum values: -1 becomes 64 set bits and takes ten varint bytes.
          ok = out.AppendVarint(uint64_t(int64_t(int32_t(uint32_t(bits)))));
          break;
        case 'u':
          ok = out.AppendVarint(uint32_t(bits));
          break;
        case 'j':
          // ZigZag keeps small negative numbers short: -1 is written as 1 and 1 as 2, one byte
          // each.
          ok = out.AppendVarint(ZigZagEncode32(int32_t(uint32_t(bits))));
          break;
        case 'J':
          ok = out.AppendVarint(ZigZagEncode64(int64_t(bits)));
          break;
        case 'd':
        case 'x':
        case 'y':
          ok = out.AppendFixed32(uint32_t(bits));
          break;
        default:  // q X Y
          ok = out.AppendFixed64(bits);
          break;
      }
    }
  }
  return ok || SetError(error, "out of memory");
}

// A varint cut short or longer than ten bytes is malformed data, unlike an
// exhausted view (which reads as nil).
int BadVarint(const ByteSlice::View& view, size_t at, FormatError& error) {
  std::snprintf(error.text, sizeof error.text, "invalid varint value at offset %zu", at - view.start + 1);
  return -1;
}

// strchr also finds the terminating NUL of its search string, so '\0' has to be ruled out first.
bool IsValueLetter(char c) { return c != '\0' && std::strchr("vdqscbfFijuxyIJUXYtSe", c) != nullptr; }

}  // namespace

// Output goes straight into out, and a failure does not roll it back: bytes packed by earlier
// letters stay in the buffer.
bool PackFormat(lua_State* L, ByteBuffer& out, const char* format, int arg, FormatError& error) {
  size_t marks[kMaxParens];
  int depth = 0;
  for (const char* f = format; *f != '\0'; ++f) {
    const char c = *f;
    if (std::isspace(uint8_t(c))) continue;
    if (c == '(') {
      if (depth == kMaxParens) return SetError(error, "format level overflow");
      marks[depth++] = out.size;
    } else if (c == ')') {
      if (depth == 0) return SetError(error, "unexpected ')' in format");
      const size_t mark = marks[--depth];
      // The length is known only now, so it is inserted in front of the group. If '(' was met at
      // size 3 and the size is now 8, a varint 5 goes in at offset 3. Inner groups close first, so
      // the outer length counts their prefixes too.
      if (!out.InsertVarint(mark, out.size - mark)) return SetError(error, "out of memory");
    } else if (c == '#') {
      uint64_t offset = 0;
      if (!IntegerArg(L, arg++, &offset, error)) return false;
      // The offset is 0-based, and everything from there to the end becomes the prefixed block:
      // with 7 bytes and offset 2, a varint 5 is inserted at 2. A negative argument is a huge
      // unsigned value and fails this test.
      if (offset > out.size) return SetError(error, "offset out of range");
      if (!out.InsertVarint(size_t(offset), out.size - size_t(offset))) return SetError(error, "out of memory");
    } else if (IsValueLetter(c)) {
      if (!PackValue(L, out, c, arg++, error)) return false;
    } else {
      return SetError(error, "invalid formater: '%c'", c);
    }
  }
  if (depth != 0) return SetError(error, "unmatch '(' in format");
  return true;
}

int UnpackFormat(lua_State* L, ByteSlice& slice, const char* format, int arg, Int64Mode mode, FormatError& error) {
  int pushed = 0;
  ByteSlice::View& view = slice.current();
  const char* base = slice.data == nullptr ? "" : slice.data;
  for (const char* f = format; *f != '\0'; ++f) {
    const char c = *f;
    if (std::isspace(uint8_t(c))) continue;
    if (!lua_checkstack(L, 4)) {
      SetError(error, "too many results to unpack");
      return -1;
    }
    if (c == '@') {
      lua_pushnumber(L, double(view.pos - view.start + 1));
      ++pushed;
      continue;
    }
    if (c == '*' || c == '+') {
      uint64_t bits = 0;
      if (!IntegerArg(L, arg++, &bits, error)) return -1;
      const int64_t n = int64_t(bits);
      int64_t target = c == '*' ? int64_t(view.start) + n - 1 : int64_t(view.pos) + n;
      if (target < int64_t(view.start)) target = int64_t(view.start);
      if (target > int64_t(view.end)) target = int64_t(view.end);
      view.pos = size_t(target);
      continue;
    }
    if (!IsValueLetter(c)) {
      SetError(error, "invalid formater: '%c'", c);
      return -1;
    }
    const char* p = base + view.pos;
    const char* end = base + view.end;
    const char* next = nullptr;
    uint64_t bits = 0;
    if (c == 'c') {
      uint64_t count = 0;
      if (!IntegerArg(L, arg++, &count, error)) return -1;
      if (count <= uint64_t(end - p)) {
        lua_pushlstring(L, p, size_t(count));
        next = p + count;
      }
    } else if (c == 's' || c == 't' || c == 'S') {
      const size_t n = ReadVarint(p, end, &bits);
      if (n == 0 && p < end) return BadVarint(view, size_t(p - base), error);
      if (n != 0 && bits <= uint64_t(end - p) - n) {
        lua_pushlstring(L, p + n, size_t(bits));
        next = p + n + bits;
      }
    } else if (std::strchr("dxyf", c) != nullptr) {
      if (end - p >= 4) {
        const uint32_t u = ReadLE32(p);
        if (c == 'f') lua_pushnumber(L, BitsFloat(u));
        else if (c == 'y') lua_pushnumber(L, int32_t(u));
        else lua_pushnumber(L, u);
        next = p + 4;
      }
    } else if (std::strchr("qXYF", c) != nullptr) {
      if (end - p >= 8) {
        const uint64_t u = ReadLE64(p);
        if (c == 'F') lua_pushnumber(L, BitsDouble(u));
        else PushInteger64(L, u, c == 'X', mode);
        next = p + 8;
      }
    } else {
      const size_t n = ReadVarint(p, end, &bits);
      if (n == 0 && p < end) return BadVarint(view, size_t(p - base), error);
      if (n != 0) {
        next = p + n;
        switch (c) {
          case 'b':
            lua_pushboolean(L, bits != 0);
            break;
          case 'i':
          case 'e':
            lua_pushnumber(L, int32_t(uint32_t(bits)));
            break;
          case 'u':
            lua_pushnumber(L, uint32_t(bits));
            break;
          case 'j':
            lua_pushnumber(L, ZigZagDecode32(uint32_t(bits)));
            break;
          case 'J':
            PushInteger64(L, uint64_t(ZigZagDecode64(bits)), false, mode);
            break;
          case 'U':
            PushInteger64(L, bits, true, mode);
            break;
          default:  // v I
            PushInteger64(L, bits, false, mode);
            break;
        }
      }
    }
    if (next == nullptr) {
      lua_pushnil(L);
      return pushed + 1;
    }
    view.pos = size_t(next - base);
    ++pushed;
  }
  return pushed;
}

}  // namespace corvane::luapb
