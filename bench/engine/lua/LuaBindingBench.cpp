// Bound calls against baselines measured in the same run:
//  - "minimal": a hand-written binding doing the same lookup and checks
//    (a C __index finding the member by one raw lookup in a member table,
//    class tag on self, alive check, integral argument): what a careful hand
//    binding pays when its objects have both methods and properties;
//  - "table" (method calls only): the same checks with the methods in a
//    plain __index table, possible only for objects without properties;
//  - "bare": a bare lua_CFunction called as a local function, the floor.
// Reported: ratio = bound / minimal, ratio_table = bound / table,
// ratio_bare = bound / bare.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <string>

#include "engine/lua/LuaState.h"
#include "engine/reflect/EngineTypes.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/reflect/Value.h"

namespace engine {
namespace {

class Probe : public Object {
  ENGINE_OBJECT(Probe, Object)

 public:
  float speed = 1.0f;
  int Add(int a) { return a + 1; }
};

void Register() {
  static const bool once = [] {
    EnsureEngineTypesRegistered();
    TypeRegistry::Global()
        .Class<Probe>("Bench", "Probe")
        .Field<&Probe::speed>("speed")
        .Method<&Probe::Add>("Add")
        .Static<[]() { return MakeRef<Probe>(); }>("Make");
    TypeRegistry::Global().Seal();
    return true;
  }();
  (void)once;
}

// --- bare: no lookup, no checks ---------------------------------------------

Probe* BareSelf(lua_State* L) { return *static_cast<Probe**>(lua_touserdata(L, 1)); }

int BareAdd(lua_State* L) {
  lua_pushinteger(L, BareSelf(L)->Add(static_cast<int>(lua_tonumber(L, 2))));
  return 1;
}

int BareGet(lua_State* L) {
  lua_pushnumber(L, BareSelf(L)->speed);
  return 1;
}

int BareSet(lua_State* L) {
  BareSelf(L)->speed = static_cast<float>(lua_tonumber(L, 2));
  return 0;
}

int BareNew(lua_State* L) {
  auto** box = static_cast<Probe**>(lua_newuserdata(L, sizeof(Probe*)));
  *box = nullptr;
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_setmetatable(L, -2);
  return 1;
}

// --- minimal: what a careful hand-written binding does ----------------------
// `minimal` finds members through a C __index / __newindex with one raw
// lookup in its member table (methods as functions, properties as light
// userdata); `minimalTable` has its methods in a plain __index table. Self
// is checked by the tag in its metatable and for being alive.

const char kMinimalTag = 0;

Probe* MinimalSelf(lua_State* L) {
  if (!lua_getmetatable(L, 1)) return nullptr;
  lua_rawgeti(L, -1, 1);
  const bool ours = lua_touserdata(L, -1) == &kMinimalTag;
  lua_pop(L, 2);
  if (!ours) return nullptr;
  Probe* p = *static_cast<Probe**>(lua_touserdata(L, 1));
  return p != nullptr && p->IsAlive() ? p : nullptr;
}

bool MinimalInt(lua_State* L, int slot, int& out) {
  if (lua_type(L, slot) != LUA_TNUMBER) return false;
  const lua_Number n = lua_tonumber(L, slot);
  if (std::floor(n) != n || n < -2147483648.0 || n > 2147483647.0) return false;
  out = static_cast<int>(n);
  return true;
}

int MinimalAdd(lua_State* L) {
  Probe* p = MinimalSelf(L);
  int a = 0;
  if (p == nullptr || lua_gettop(L) != 2 || !MinimalInt(L, 2, a)) return luaL_error(L, "invalid arguments");
  lua_pushinteger(L, p->Add(a));
  return 1;
}

// Upvalue 1: member table (name -> light userdata marking a property).
int MinimalIndex(lua_State* L) {
  lua_pushvalue(L, 2);
  lua_rawget(L, lua_upvalueindex(1));
  if (lua_type(L, -1) != LUA_TLIGHTUSERDATA) return 1;
  Probe* p = MinimalSelf(L);
  if (p == nullptr) return luaL_error(L, "dead");
  lua_pushnumber(L, p->speed);
  return 1;
}

int MinimalNewIndex(lua_State* L) {
  lua_pushvalue(L, 2);
  lua_rawget(L, lua_upvalueindex(1));
  Probe* p = MinimalSelf(L);
  if (lua_type(L, -1) != LUA_TLIGHTUSERDATA || p == nullptr || lua_type(L, 3) != LUA_TNUMBER)
    return luaL_error(L, "bad assignment");
  p->speed = static_cast<float>(lua_tonumber(L, 3));
  return 0;
}

void PushBox(lua_State* L, Probe* p) {
  auto** box = static_cast<Probe**>(lua_newuserdata(L, sizeof(Probe*)));
  *box = p;
}

// A state holding `bound` (a bound Probe), `minimal` and `minimalTable`
// (hand-written bindings of the same Probe), `bare` (a userdata over it) and
// the globals BareAdd, BareGet, BareSet, BareNew.
struct Fixture {
  Ref<Probe> probe = MakeRef<Probe>();
  LuaState state;

  Fixture() {
    Register();
    state.Bind(TypeRegistry::Global());
    state.Push(Value(probe.get()));
    lua_setglobal(state.L(), "bound");
    lua_State* L = state.L();

    PushBox(L, probe.get());
    lua_newtable(L);  // metatable: methods in a plain __index table
    lua_pushlightuserdata(L, const_cast<char*>(&kMinimalTag));
    lua_rawseti(L, -2, 1);
    lua_newtable(L);
    lua_pushcfunction(L, &MinimalAdd);
    lua_setfield(L, -2, "Add");
    lua_setfield(L, -2, "__index");
    lua_setmetatable(L, -2);
    lua_setglobal(L, "minimalTable");

    PushBox(L, probe.get());
    lua_newtable(L);  // metatable: properties through C __index / __newindex
    lua_pushlightuserdata(L, const_cast<char*>(&kMinimalTag));
    lua_rawseti(L, -2, 1);
    lua_newtable(L);
    lua_pushlightuserdata(L, &probe->speed);
    lua_setfield(L, -2, "speed");
    lua_pushcfunction(L, &MinimalAdd);
    lua_setfield(L, -2, "Add");
    lua_pushvalue(L, -1);
    lua_pushcclosure(L, &MinimalIndex, 1);
    lua_setfield(L, -3, "__index");
    lua_pushcclosure(L, &MinimalNewIndex, 1);
    lua_setfield(L, -2, "__newindex");
    lua_pushvalue(L, -1);
    lua_pushcclosure(L, &BareNew, 1);
    lua_setglobal(L, "BareNew");
    lua_setmetatable(L, -2);
    lua_setglobal(L, "minimal");

    PushBox(L, probe.get());
    lua_setglobal(L, "bare");
    for (auto [name, fn] : {std::pair{"BareAdd", &BareAdd}, std::pair{"BareGet", &BareGet},
                            std::pair{"BareSet", &BareSet}}) {
      lua_pushcfunction(L, fn);
      lua_setglobal(L, name);
    }
  }

  LuaFunctionRef Loop(const char* body) {
    std::string code =
        "return function(n) local o, minimal, minimalTable, bare = bound, minimal, minimalTable, bare; "
        "local New, BareNew, BareAdd, BareGet, BareSet = Bench.Probe.Make, BareNew, BareAdd, BareGet, BareSet; "
        "for i = 1, n do ";
    code += body;
    code += " end end";
    luaL_loadstring(state.L(), code.c_str());
    lua_call(state.L(), 0, 1);
    LuaFunctionRef f = LuaFunctionRef::FromStack(state.context(), -1);
    lua_pop(state.L(), 1);
    return f;
  }
};

struct Bodies {
  const char* bound;
  const char* minimal;
  const char* bare;
  const char* table = nullptr;
};

void Compare(benchmark::State& st, const Bodies& bodies) {
  Fixture fx;
  const char* texts[] = {bodies.bound, bodies.minimal, bodies.bare, bodies.table};
  const int loopCount = bodies.table != nullptr ? 4 : 3;
  LuaFunctionRef loops[4];
  for (int k = 0; k < loopCount; ++k) loops[k] = fx.Loop(texts[k]);
  const Value n[] = {Value(1000)};
  double seconds[4] = {0, 0, 0, 0};
  int start = 0;
  for (auto _ : st) {
    // The loop that runs first after a collection pays for it; rotating the
    // order spreads that evenly.
    start = (start + 1) % loopCount;
    for (int step = 0; step < loopCount; ++step) {
      const int k = (start + step) % loopCount;
      const auto t0 = std::chrono::steady_clock::now();
      loops[k].PCall(n);
      seconds[k] += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      fx.state.FullGC();  // every loop starts from the same collector state
    }
  }
  const double calls = 1000.0 * static_cast<double>(st.iterations());
  st.counters["ratio"] = seconds[1] > 0 ? seconds[0] / seconds[1] : 0;
  st.counters["ratio_bare"] = seconds[2] > 0 ? seconds[0] / seconds[2] : 0;
  st.counters["bound_ns"] = seconds[0] * 1e9 / calls;
  st.counters["minimal_ns"] = seconds[1] * 1e9 / calls;
  st.counters["bare_ns"] = seconds[2] * 1e9 / calls;
  if (loopCount == 4) st.counters["ratio_table"] = seconds[3] > 0 ? seconds[0] / seconds[3] : 0;
}

void BM_MethodCall(benchmark::State& st) { Compare(st, {"o:Add(i)", "minimal:Add(i)", "BareAdd(bare, i)", "minimalTable:Add(i)"}); }
void BM_PropertyGet(benchmark::State& st) {
  Compare(st, {"local s = o.speed", "local s = minimal.speed", "local s = BareGet(bare)"});
}
void BM_PropertySet(benchmark::State& st) {
  Compare(st, {"o.speed = i", "minimal.speed = i", "BareSet(bare, i)"});
}
// A new host object against a bare userdata with a metatable (both
// minimal and bare baselines are that userdata).
void BM_NewHostObject(benchmark::State& st) {
  Compare(st, {"local p = New()", "local p = BareNew()", "local p = BareNew()"});
}

BENCHMARK(BM_MethodCall);
BENCHMARK(BM_PropertyGet);
BENCHMARK(BM_PropertySet);
BENCHMARK(BM_NewHostObject);

}  // namespace
}  // namespace engine

BENCHMARK_MAIN();
