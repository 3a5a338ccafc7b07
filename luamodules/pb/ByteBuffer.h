#pragma once

// Growable byte buffer behind pb.Buffer and the encoder's output. Trivially
// destructible on purpose: it lives inside Lua userdata (freed by __gc) or on
// a C stack frame that a Lua error may longjmp over.

#include <cstddef>
#include <cstdint>

namespace corvane::luapb {

struct ByteBuffer {
  char* data;
  size_t size;
  size_t capacity;

  void Init() {
    data = nullptr;
    size = capacity = 0;
  }
  void Free();
  // Every append returns false when memory runs out; the buffer is unchanged then.
  bool Reserve(size_t extra);
  bool Append(const void* bytes, size_t count);
  bool AppendByte(uint8_t byte);
  bool AppendVarint(uint64_t value);
  bool AppendFixed32(uint32_t value);
  bool AppendFixed64(uint64_t value);
  // Inserts a varint at `offset`, moving the bytes after it.
  bool InsertVarint(size_t offset, uint64_t value);
};

}  // namespace corvane::luapb
