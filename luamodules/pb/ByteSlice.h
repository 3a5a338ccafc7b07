#pragma once

// Read cursor behind pb.Slice: a private copy of the bytes plus a stack of
// nested views (enter/leave). Trivially destructible; lives in Lua userdata.

#include <cstddef>

namespace corvane::luapb {

struct ByteSlice {
  static constexpr int kMaxLevels = 100;
  // Offsets into data, 0-based; end is exclusive.
  struct View {
    size_t pos;
    size_t start;
    size_t end;
  };

  char* data;
  size_t size;
  View views[kMaxLevels];
  int depth;  // number of views in use, at least 1

  void Init() {
    data = nullptr;
    size = 0;
    depth = 1;
    views[0] = View{0, 0, 0};
  }
  void Free();
  // Replaces the contents with a copy of bytes[start, end); false when out of memory.
  bool Reset(const char* bytes, size_t start, size_t end);
  View& current() { return views[depth - 1]; }
  const char* cursor() { return data + current().pos; }
  const char* limit() { return data + current().end; }
  size_t remaining() { return current().end - current().pos; }
};

}  // namespace corvane::luapb
