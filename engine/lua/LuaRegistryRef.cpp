/*
 * Anchors one Lua value in the registry for as long as the host needs it. The shared state handle
 * outlives the Lua state and tells whether it still exists, so both Push and Release check it
 * before touching Lua.
 */
#include "engine/lua/LuaRegistryRef.h"

namespace engine {

LuaRegistryRef::LuaRegistryRef(LuaContext& ctx, int index) : handle_(ctx.handle) {
  // A copy is pushed for MakeRef to take, which leaves the caller's value at `index` in place.
  lua_pushvalue(ctx.L, index);
  ref_ = ctx.MakeRef();
}

bool LuaRegistryRef::Push() const {
  LuaContext* ctx = context();
  if (ctx == nullptr) return false;
  ctx->PushRef(ref_);
  return true;
}

// Can be repeated: the first call resets ref_ and later ones, including the destructor's, return
// at once.
void LuaRegistryRef::Release() {
  if (ref_ == LUA_NOREF) return;
  // Once the state is closed its registry is gone too, so there is nothing to unreference and the
  // context must not be used.
  if (handle_->L != nullptr) luaL_unref(handle_->context->L, LUA_REGISTRYINDEX, ref_);
  ref_ = LUA_NOREF;
}

}  // namespace engine
