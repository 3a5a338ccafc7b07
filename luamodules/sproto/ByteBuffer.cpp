/*
 * Keeps the encoder's output bytes in memory that Lua's collector releases, growing by doubling up
 * to a fixed cap.
 */
#include "luamodules/sproto/ByteBuffer.h"

#include <lua.hpp>

#include <cstdlib>

namespace corvane::sproto {

namespace {

constexpr const char* kMetatable = "sproto.core.buffer";
constexpr std::size_t kInitialCapacity = 256;

int CollectBuffer(lua_State* L) {
  auto* buffer = static_cast<ByteBuffer*>(lua_touserdata(L, 1));
  std::free(buffer->data);
  buffer->data = nullptr;
  buffer->size = buffer->capacity = 0;
  return 0;
}

}  // namespace

ByteBuffer* PushByteBuffer(lua_State* L) {
  auto* buffer = static_cast<ByteBuffer*>(lua_newuserdata(L, sizeof(ByteBuffer)));
  // Userdata memory starts uninitialised, so the fields are cleared before the metatable makes
  // CollectBuffer reachable.
  buffer->data = nullptr;
  buffer->size = buffer->capacity = 0;
  if (luaL_newmetatable(L, kMetatable)) {
    lua_pushcfunction(L, CollectBuffer);
    lua_setfield(L, -2, "__gc");
  }
  lua_setmetatable(L, -2);
  return buffer;
}

bool Reserve(ByteBuffer& buffer, std::size_t extra) {
  // Testing extra alone first keeps the sum below from wrapping.
  if (extra > kMaxEncodedSize || buffer.size + extra > kMaxEncodedSize) return false;
  const std::size_t needed = buffer.size + extra;
  if (needed <= buffer.capacity) return true;
  std::size_t capacity = buffer.capacity == 0 ? kInitialCapacity : buffer.capacity;
  while (capacity < needed) capacity *= 2;
  // On failure realloc leaves the old block valid and still owned by the buffer; on success,
  // earlier pointers into data may dangle.
  auto* data = static_cast<std::uint8_t*>(std::realloc(buffer.data, capacity));
  if (data == nullptr) return false;
  buffer.data = data;
  buffer.capacity = capacity;
  return true;
}

}  // namespace corvane::sproto
