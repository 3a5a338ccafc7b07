#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/TypeIds.h"
#include "engine/lua/LuaApi.h"
#include "engine/reflect/ValueKind.h"

namespace engine {

class TypeRegistry;
class FieldInfo;
class MethodInfo;
struct OverloadInfo;
struct LuaContext;

// A field or property as its class's member table holds it (light userdata).
struct LuaFieldBinding {
  LuaContext* context = nullptr;
  const FieldInfo* field = nullptr;
  TypeId memberClass = kNoType;  // class whose member table holds it
};

// What a bound method closure needs on every call, behind its one upvalue.
struct LuaMethodBinding {
  LuaContext* context = nullptr;
  const MethodInfo* method = nullptr;
  const OverloadInfo* direct = nullptr;  // the single overload when it may skip matching
  TypeId owner = kNoType;                // class an instance overload's self must be
  // Trusted closures (in a member table): the class whose __index answers
  // them; kNoType for the closures of class tables, which always check self.
  TypeId memberClass = kNoType;
  int arity = 0;    // parameter count of `direct`
  int results = 0;  // values `direct` writes: 0 for void, else 1
};

// What outlives a state for the objects that refer into it (function and
// table references, wrapped callbacks): `L` turns null when the state is
// disposed, so late releases know not to touch it.
struct LuaStateHandle {
  lua_State* L = nullptr;
  LuaContext* context = nullptr;
};

// Binding data of one Lua state, reached from C functions through a light
// userdata upvalue. All lookups on a bound call's path are integer-indexed
// or pointer-keyed; nothing here allocates once the tables are built.
struct LuaContext {
  static constexpr int kMathKinds =
      static_cast<int>(ValueKind::Color32) - static_cast<int>(ValueKind::Vector2) + 1;

  explicit LuaContext(lua_State* state);
  ~LuaContext();
  LuaContext(const LuaContext&) = delete;
  LuaContext& operator=(const LuaContext&) = delete;

  // The thread running now: the main state, or the coroutine whose bound
  // call is in progress (each Lua C function entry sets and restores it).
  lua_State* L;
  lua_State* mainL;
  std::shared_ptr<LuaStateHandle> handle;
  const TypeRegistry* registry = nullptr;

  // Registry references (LUA_NOREF until made).
  int objectCache = LUA_NOREF;   // weak-valued: light userdata (Object*) -> userdata
  int functionIds = LUA_NOREF;   // weak-keyed: function -> stable integer id
  int genericObjectMeta = LUA_NOREF;
  int mathMeta[kMathKinds];
  int nextFunctionId = 1;

  // Instance metatable per TypeId (LUA_NOREF: not computed yet) and the
  // bound class it belongs to (kNoType: the generic one).
  std::vector<int> objectMetaByType;
  std::vector<TypeId> metaClassByType;
  // Classes whose tables are built (by TypeId).
  std::vector<bool> boundTypes;
  // Per enumeration (by ValueType::cppKey): its value metatable and the
  // cache of value objects (integer -> value), as registry references.
  struct EnumRefs {
    int valueMeta = LUA_NOREF;
    int cache = LUA_NOREF;
  };
  std::unordered_map<const void*, EnumRefs> enums;
  // One entry per bound method closure (stable addresses).
  std::deque<LuaMethodBinding> methodBindings;
  std::deque<LuaFieldBinding> fieldBindings;

  int& MathMeta(ValueKind kind) {
    return mathMeta[static_cast<int>(kind) - static_cast<int>(ValueKind::Vector2)];
  }
  void PushRef(int ref) const { lua_rawgeti(L, LUA_REGISTRYINDEX, ref); }
  // Pops the top value into a new registry reference.
  int MakeRef() const { return luaL_ref(L, LUA_REGISTRYINDEX); }

  // Calls the function below `nargs` arguments in protected mode with a
  // traceback handler. On failure logs the error and traceback through
  // Debug::LogError, pops it and returns false (the host continues).
  bool ProtectedCall(int nargs, int nresults);
  // Stable id of the function at `index` (the same function always answers the same id).
  int FunctionId(int index);

  // The context stored as upvalue `index` of the running C function.
  static LuaContext& FromUpvalue(lua_State* L, int index) {
    return *static_cast<LuaContext*>(lua_touserdata(L, lua_upvalueindex(index)));
  }
};

}  // namespace engine
