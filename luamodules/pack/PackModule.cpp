// string.pack / string.unpack of the "pack" module and its opening function.

#include "luamodules/pack/Pack.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

#include "luamodules/pack/PackFormat.h"

namespace corvane::luamod {
namespace {

// Positions beyond this cannot be told apart as doubles anyway.
constexpr lua_Number kMaxPosition = 9007199254740992.0;

int RaiseBadCode(lua_State* L, int formatArg, char letter) {
  lua_pushfstring(L, "bad code `%c'", letter);
  return luaL_argerror(L, formatArg, lua_tostring(L, -1));
}

bool SetOrder(char letter, ByteOrder* order) {
  switch (letter) {
    case '<': *order = ByteOrder::kLittle; return true;
    case '>': *order = ByteOrder::kBig; return true;
    case '=': *order = ByteOrder::kNative; return true;
    default: return false;
  }
}

// Width of the length prefix of p, P and a; 0 for other letters.
size_t PrefixWidth(char letter) {
  switch (letter) {
    case 'p': return 1;
    case 'P': return sizeof(unsigned short);
    case 'a': return sizeof(size_t);
    default: return 0;
  }
}

void PackString(luaL_Buffer* b, char letter, const char* s, size_t length, ByteOrder order) {
  if (const size_t width = PrefixWidth(letter); width != 0) {
    // The prefix keeps only its low bytes; the whole string follows anyway.
    unsigned char prefix[8];
    StoreBits(length, width, order, prefix);
    luaL_addlstring(b, reinterpret_cast<const char*>(prefix), width);
  }
  luaL_addlstring(b, s, length);
  if (letter == 'z') luaL_addchar(b, '\0');
}

bool IsStringLetter(char letter) {
  return letter == 'z' || letter == 'A' || PrefixWidth(letter) != 0;
}

int Pack(lua_State* L) {
  size_t formatLength = 0;
  const char* format = luaL_checklstring(L, 1, &formatLength);
  luaL_Buffer b;
  luaL_buffinit(L, &b);
  ByteOrder order = ByteOrder::kNative;
  int arg = 2;
  PackFormat items(format, formatLength);
  PackItem item;
  while (items.Next(&item)) {
    if (SetOrder(item.letter, &order)) continue;
    if (const size_t width = NumberWidth(item.letter); width != 0) {
      for (size_t k = 0; k < item.count; ++k) {
        unsigned char bytes[8];
        EncodeNumber(item.letter, luaL_checknumber(L, arg++), order, bytes);
        luaL_addlstring(&b, reinterpret_cast<const char*>(bytes), width);
      }
    } else if (IsStringLetter(item.letter)) {
      for (size_t k = 0; k < item.count; ++k) {
        size_t length = 0;
        const char* s = luaL_checklstring(L, arg++, &length);
        PackString(&b, item.letter, s, length, order);
      }
    } else {
      return RaiseBadCode(L, 1, item.letter);
    }
  }
  luaL_pushresult(&b);
  return 1;
}

// Reads one value of `letter` at *at; false (and nothing pushed) when the
// data runs out.
bool UnpackOne(lua_State* L, const unsigned char* s, size_t length, size_t* at, const PackItem& item,
               ByteOrder order) {
  const size_t pos = *at;
  const char* chars = reinterpret_cast<const char*>(s);
  if (const size_t width = NumberWidth(item.letter); width != 0) {
    if (pos > length || length - pos < width) return false;
    lua_pushnumber(L, DecodeNumber(item.letter, s + pos, order));
    *at = pos + width;
    return true;
  }
  if (item.letter == 'z') {
    if (pos >= length) return false;
    const void* nul = std::memchr(s + pos, '\0', length - pos);
    const size_t size = nul != nullptr ? static_cast<size_t>(static_cast<const unsigned char*>(nul) - (s + pos))
                                       : length - pos;
    lua_pushlstring(L, chars + pos, size);
    *at = pos + size + 1;  // past the NUL, or one past the end when there is none
    return true;
  }
  const size_t width = PrefixWidth(item.letter);
  if (pos > length || length - pos < width) return false;
  const uint64_t size = LoadBits(s + pos, width, order);
  if (size > length - pos - width) return false;
  lua_pushlstring(L, chars + pos + width, static_cast<size_t>(size));
  *at = pos + width + static_cast<size_t>(size);
  return true;
}

int Unpack(lua_State* L) {
  size_t length = 0;
  const auto* s = reinterpret_cast<const unsigned char*>(luaL_checklstring(L, 1, &length));
  size_t formatLength = 0;
  const char* format = luaL_checklstring(L, 2, &formatLength);
  const lua_Number init = std::trunc(luaL_optnumber(L, 3, 1));
  if (!(init >= 1)) luaL_argerror(L, 3, "initial position out of range");
  size_t at = static_cast<size_t>(init < kMaxPosition ? init : kMaxPosition) - 1;

  lua_settop(L, 2);
  lua_pushnil(L);  // slot 3: the next position, filled in at the end
  int results = 1;
  ByteOrder order = ByteOrder::kNative;
  PackFormat items(format, formatLength);
  PackItem item;
  bool more = true;
  while (more && items.Next(&item)) {
    if (SetOrder(item.letter, &order)) continue;
    if (item.letter == 'A') {
      // The count of A is a byte count: one string of that many bytes.
      const size_t size = item.count;
      if (at > length || length - at < size) break;
      luaL_checkstack(L, 1, "too many results");
      lua_pushlstring(L, reinterpret_cast<const char*>(s) + at, size);
      at += size;
      ++results;
      continue;
    }
    if (NumberWidth(item.letter) == 0 && !IsStringLetter(item.letter)) return RaiseBadCode(L, 2, item.letter);
    for (size_t k = 0; k < item.count && more; ++k) {
      luaL_checkstack(L, 1, "too many results");
      more = UnpackOne(L, s, length, &at, item, order);
      if (more) ++results;
    }
  }
  lua_pushnumber(L, static_cast<lua_Number>(at) + 1);
  lua_replace(L, 3);
  return results;
}

}  // namespace
}  // namespace corvane::luamod

extern "C" int luaopen_pack(lua_State* L) {
  using namespace corvane::luamod;
  lua_createtable(L, 0, 2);
  lua_pushcfunction(L, Pack);
  lua_setfield(L, -2, "pack");
  lua_pushcfunction(L, Unpack);
  lua_setfield(L, -2, "unpack");
  // A runtime with its own string.pack (Lua 5.3 and later) keeps it; ours
  // stays reachable through the returned table.
  lua_getglobal(L, "string");
  if (lua_istable(L, -1)) {
    for (const char* name : {"pack", "unpack"}) {
      lua_getfield(L, -1, name);
      const bool present = !lua_isnil(L, -1);
      lua_pop(L, 1);
      if (present) continue;
      lua_getfield(L, -2, name);
      lua_setfield(L, -2, name);
    }
  }
  lua_pop(L, 1);
  return 1;
}
