// sproto.core encode, decode, pack and unpack of a game-sized message
// (LuaJIT), each against a raw floor measured in the same run:
// - encode: walking the same table with the plain Lua C API and returning a
//   string of the encoded size;
// - decode: building the same table with the plain Lua C API;
// - pack / unpack: copying the output bytes and returning them as a string.
// The final table prints how far each call is from its floor.

#include <benchmark/benchmark.h>

#include <lua.hpp>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/common/RunRecorder.h"
#include "luamodules/sproto/Sproto.h"

namespace {

const char kSetup[] = R"lua(
package.path = SOURCE_DIR .. "/luamodules/sproto/lua/?.lua;" .. package.path
core = require "sproto.core"
local parser = require "sprotoparser"
cobj = assert(core.newproto(parser.parse([[
.Item { id 0 : integer  name 1 : string  count 2 : integer  rare 3 : boolean  price 4 : integer(2) }
.Player {
  name 0 : string  id 1 : integer  gold 2 : integer  level 3 : integer  online 4 : boolean
  path 5 : *integer  items 6 : *Item  tags 7 : *string  score 8 : double  account 9 : integer
}
]])))
player = core.querytype(cobj, "Player")
message = { name = "benchmark hero", id = -5000000000, gold = 123456, level = 12, online = true,
  path = {}, items = {}, tags = {}, score = 2.5, account = 77 }
for i = 1, 64 do message.path[i] = i * 37 - 1000 end
for i = 1, 48 do
  message.items[i] = { id = i, name = "item number " .. i, count = i % 7, rare = i % 5 == 0, price = i * 1.25 }
end
for i = 1, 16 do message.tags[i] = "tag " .. i end
bytes = core.encode(player, message)
packed = core.pack(bytes)
unpacked = core.unpack(packed)
)lua";

// Encode floor: reads every value of the table tree (as an encoder must) and
// returns a string of `size` bytes built in a reused buffer.
void WalkTable(lua_State* L, int table, std::vector<char>& out, size_t& at) {
  lua_pushnil(L);
  while (lua_next(L, table) != 0) {
    const int type = lua_type(L, -1);
    if (type == LUA_TTABLE) {
      WalkTable(L, lua_gettop(L), out, at);
    } else if (type == LUA_TSTRING) {
      size_t length = 0;
      const char* s = lua_tolstring(L, -1, &length);
      if (at + length <= out.size()) std::memcpy(out.data() + at, s, length);
      at += length;
    } else if (type == LUA_TNUMBER) {
      const lua_Number n = lua_tonumber(L, -1);
      if (at + sizeof n <= out.size()) std::memcpy(out.data() + at, &n, sizeof n);
      at += sizeof n;
    } else {
      at += static_cast<size_t>(lua_toboolean(L, -1));
    }
    lua_pop(L, 1);
  }
}

int RawEncode(lua_State* L) {
  static std::vector<char> out;
  const size_t size = static_cast<size_t>(lua_tointeger(L, 2));
  if (out.size() < size) out.resize(size);
  size_t at = 0;
  WalkTable(L, 1, out, at);
  lua_pushlstring(L, out.data(), size);
  return 1;
}

// Decode floor: a new table tree of the same shape, keys and values.
void CopyTable(lua_State* L, int from) {
  lua_newtable(L);
  const int to = lua_gettop(L);
  lua_pushnil(L);
  while (lua_next(L, from) != 0) {
    lua_pushvalue(L, -2);
    if (lua_type(L, -2) == LUA_TTABLE) {
      CopyTable(L, lua_gettop(L) - 1);
    } else if (lua_type(L, -2) == LUA_TSTRING) {
      size_t length = 0;
      const char* s = lua_tolstring(L, -2, &length);
      lua_pushlstring(L, s, length);
    } else {
      lua_pushvalue(L, -2);
    }
    lua_rawset(L, to);
    lua_pop(L, 1);
  }
}

int RawDecode(lua_State* L) {
  CopyTable(L, 1);
  return 1;
}

// Pack / unpack floor: the result bytes copied and returned as a string.
int RawCopy(lua_State* L) {
  static std::vector<char> out;
  size_t length = 0;
  const char* s = lua_tolstring(L, 1, &length);
  if (out.size() < length) out.resize(length);
  std::memcpy(out.data(), s, length);
  lua_pushlstring(L, out.data(), length);
  return 1;
}

struct Fixture {
  lua_State* L = luaL_newstate();

  Fixture() {
    luaL_openlibs(L);
    lua_getglobal(L, "package");
    lua_getfield(L, -1, "preload");
    lua_pushcfunction(L, luaopen_sproto_core);
    lua_setfield(L, -2, "sproto.core");
    lua_pop(L, 2);
    lua_pushstring(L, CORVANE_SOURCE_DIR);
    lua_setglobal(L, "SOURCE_DIR");
    if (luaL_dostring(L, kSetup) != 0) {
      std::fprintf(stderr, "%s\n", lua_tostring(L, -1));
      std::abort();
    }
  }

  size_t Length(const char* global) {
    lua_getglobal(L, global);
    const size_t length = lua_objlen(L, -1);
    lua_pop(L, 1);
    return length;
  }
};

Fixture& Shared() {
  static Fixture fixture;
  return fixture;
}

// Pushes core.<name> or a C function, then the named globals as arguments.
void PushCoreFunction(lua_State* L, const char* name) {
  lua_getglobal(L, "core");
  lua_getfield(L, -1, name);
  lua_remove(L, -2);
}

void RunCall(benchmark::State& state, lua_CFunction raw, const char* coreName, std::vector<const char*> args,
             const char* bytesGlobal) {
  Fixture& f = Shared();
  lua_State* L = f.L;
  const int base = lua_gettop(L);
  if (raw != nullptr) {
    lua_pushcfunction(L, raw);
  } else {
    PushCoreFunction(L, coreName);
  }
  for (const char* arg : args) {
    if (std::strcmp(arg, "#bytes") == 0) {
      lua_pushinteger(L, static_cast<lua_Integer>(f.Length("bytes")));
    } else {
      lua_getglobal(L, arg);
    }
  }
  const int count = static_cast<int>(args.size());
  for (auto _ : state) {
    for (int i = 0; i <= count; ++i) lua_pushvalue(L, base + 1 + i);
    if (lua_pcall(L, count, 1, 0) != 0) {
      state.SkipWithError(lua_tostring(L, -1));
      break;
    }
    lua_pop(L, 1);
  }
  lua_settop(L, base);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.Length(bytesGlobal)));
}

void RawEncodeFloor(benchmark::State& s) { RunCall(s, RawEncode, nullptr, {"message", "#bytes"}, "bytes"); }
void SprotoEncode(benchmark::State& s) { RunCall(s, nullptr, "encode", {"player", "message"}, "bytes"); }
void RawDecodeFloor(benchmark::State& s) { RunCall(s, RawDecode, nullptr, {"message"}, "bytes"); }
void SprotoDecode(benchmark::State& s) { RunCall(s, nullptr, "decode", {"player", "bytes"}, "bytes"); }
void RawPackFloor(benchmark::State& s) { RunCall(s, RawCopy, nullptr, {"packed"}, "bytes"); }
void SprotoPack(benchmark::State& s) { RunCall(s, nullptr, "pack", {"bytes"}, "bytes"); }
void RawUnpackFloor(benchmark::State& s) { RunCall(s, RawCopy, nullptr, {"unpacked"}, "unpacked"); }
void SprotoUnpack(benchmark::State& s) { RunCall(s, nullptr, "unpack", {"packed"}, "unpacked"); }

BENCHMARK(RawEncodeFloor);
BENCHMARK(SprotoEncode);
BENCHMARK(RawDecodeFloor);
BENCHMARK(SprotoDecode);
BENCHMARK(RawPackFloor);
BENCHMARK(SprotoPack);
BENCHMARK(RawUnpackFloor);
BENCHMARK(SprotoUnpack);

}  // namespace

int main(int argc, char** argv) {
  bench::RunRecorder recorder;
  if (!recorder.RunAll(argc, argv)) return 1;
  Fixture& f = Shared();
  std::printf("\nmessage: %zu bytes encoded, %zu packed, %zu unpacked\n", f.Length("bytes"), f.Length("packed"),
              f.Length("unpacked"));
  std::printf("time as a multiple of the raw floor (lower is better)\n");
  for (const char* op : {"Encode", "Decode", "Pack", "Unpack"}) {
    std::printf("  %-7s %6.2fx\n", op,
                recorder.Ratio(std::string("Sproto") + op, std::string("Raw") + op + "Floor"));
  }
  benchmark::Shutdown();
  return 0;
}
