/*
 * Replaces or releases the slice's byte copy and resets its view stack to one level.
 */
#include "luamodules/pb/ByteSlice.h"

#include <cstdlib>
#include <cstring>

namespace corvane::luapb {

void ByteSlice::Free() {
  std::free(data);
  Init();
}

bool ByteSlice::Reset(const char* bytes, size_t start, size_t end) {
  const size_t count = end > start ? end - start : 0;
  // At least one byte is requested, so null means failure; the old copy is freed only after bytes
  // has been read.
  char* copy = static_cast<char*>(std::malloc(count == 0 ? 1 : count));
  if (copy == nullptr) return false;
  if (count > 0) std::memcpy(copy, bytes + start, count);
  std::free(data);
  data = copy;
  size = count;
  depth = 1;
  views[0] = View{0, 0, count};
  return true;
}

}  // namespace corvane::luapb
