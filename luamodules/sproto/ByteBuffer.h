#pragma once

// Growable output for the encoder. The struct is plain data kept inside a
// Lua full userdata whose __gc frees the bytes, so a Lua error raised midway
// (a metamethod failing, a bad value) leaks nothing.

#include <cstddef>
#include <cstdint>

struct lua_State;

namespace corvane::sproto {

// Encoded objects beyond this size are refused.
constexpr std::size_t kMaxEncodedSize = 16 * 1024 * 1024;

struct ByteBuffer {
  std::uint8_t* data;
  std::size_t size;
  std::size_t capacity;
};

// Pushes a new empty buffer userdata onto the stack and returns it.
ByteBuffer* PushByteBuffer(lua_State* L);

// Makes room for `extra` more bytes; false when the result would exceed
// kMaxEncodedSize or memory runs out.
bool Reserve(ByteBuffer& buffer, std::size_t extra);

}  // namespace corvane::sproto
