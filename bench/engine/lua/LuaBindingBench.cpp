// Bound calls against bare lua_CFunctions doing the same work, measured in
// the same run; each benchmark reports `ratio` = bound time / bare time.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>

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

Probe* BareSelf(lua_State* L) { return *static_cast<Probe**>(lua_touserdata(L, 1)); }

int BareAdd(lua_State* L) {
  Probe* p = BareSelf(L);
  lua_pushinteger(L, p->Add(static_cast<int>(luaL_checknumber(L, 2))));
  return 1;
}

int BareIndex(lua_State* L) {
  const char* key = lua_tostring(L, 2);
  if (key != nullptr && std::strcmp(key, "speed") == 0) {
    lua_pushnumber(L, BareSelf(L)->speed);
    return 1;
  }
  lua_pushvalue(L, 2);
  lua_rawget(L, lua_upvalueindex(1));
  return 1;
}

int BareNewIndex(lua_State* L) {
  const char* key = lua_tostring(L, 2);
  if (key != nullptr && std::strcmp(key, "speed") == 0) BareSelf(L)->speed = static_cast<float>(luaL_checknumber(L, 3));
  return 0;
}

int BareNew(lua_State* L) {
  auto** box = static_cast<Probe**>(lua_newuserdata(L, sizeof(Probe*)));
  *box = nullptr;
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_setmetatable(L, -2);
  return 1;
}

// A state holding `bound` (a bound Probe) and `bare` (a userdata over the
// same Probe with a hand-written metatable) and `BareNew`.
struct Fixture {
  Ref<Probe> probe = MakeRef<Probe>();
  LuaState state;

  Fixture() {
    Register();
    state.Bind(TypeRegistry::Global());
    state.Push(Value(probe.get()));
    lua_setglobal(state.L(), "bound");
    lua_State* L = state.L();
    auto** box = static_cast<Probe**>(lua_newuserdata(L, sizeof(Probe*)));
    *box = probe.get();
    lua_newtable(L);                  // metatable
    lua_newtable(L);                  // methods
    lua_pushcfunction(L, &BareAdd);
    lua_setfield(L, -2, "Add");
    lua_pushcclosure(L, &BareIndex, 1);
    lua_setfield(L, -2, "__index");
    lua_pushcfunction(L, &BareNewIndex);
    lua_setfield(L, -2, "__newindex");
    lua_pushvalue(L, -1);
    lua_pushcclosure(L, &BareNew, 1);
    lua_setglobal(L, "BareNew");
    lua_setmetatable(L, -2);
    lua_setglobal(L, "bare");
  }

  LuaFunctionRef Loop(const char* body) {
    std::string code = "return function(n) local o, bare, New = bound, bare, Bench.Probe.Make; for i = 1, n do ";
    code += body;
    code += " end end";
    luaL_loadstring(state.L(), code.c_str());
    lua_call(state.L(), 0, 1);
    LuaFunctionRef f = LuaFunctionRef::FromStack(state.context(), -1);
    lua_pop(state.L(), 1);
    return f;
  }
};

void Compare(benchmark::State& st, const char* boundBody, const char* bareBody) {
  Fixture fx;
  LuaFunctionRef bound = fx.Loop(boundBody);
  LuaFunctionRef bare = fx.Loop(bareBody);
  const Value n[] = {Value(1000)};
  double boundSeconds = 0, bareSeconds = 0;
  for (auto _ : st) {
    auto t0 = std::chrono::steady_clock::now();
    bare.PCall(n);
    auto t1 = std::chrono::steady_clock::now();
    bound.PCall(n);
    auto t2 = std::chrono::steady_clock::now();
    bareSeconds += std::chrono::duration<double>(t1 - t0).count();
    boundSeconds += std::chrono::duration<double>(t2 - t1).count();
    fx.state.FullGC();
  }
  st.counters["ratio"] = bareSeconds > 0 ? boundSeconds / bareSeconds : 0;
  st.counters["bound_ns"] = boundSeconds * 1e9 / (1000.0 * static_cast<double>(st.iterations()));
  st.counters["bare_ns"] = bareSeconds * 1e9 / (1000.0 * static_cast<double>(st.iterations()));
}

void BM_MethodCall(benchmark::State& st) { Compare(st, "o:Add(i)", "bare:Add(i)"); }
void BM_PropertyGet(benchmark::State& st) { Compare(st, "local s = o.speed", "local s = bare.speed"); }
void BM_PropertySet(benchmark::State& st) { Compare(st, "o.speed = i", "bare.speed = i"); }
void BM_NewHostObject(benchmark::State& st) { Compare(st, "local p = New()", "local p = BareNew()"); }

BENCHMARK(BM_MethodCall);
BENCHMARK(BM_PropertyGet);
BENCHMARK(BM_PropertySet);
BENCHMARK(BM_NewHostObject);

}  // namespace
}  // namespace engine

BENCHMARK_MAIN();
