/*
 * Steps over a field the caller does not want, moving p by the size its wire type implies and
 * recursing only for groups.
 */
#include "luamodules/pb/Wire.h"

namespace corvane::luapb {

const char* SkipValue(const char* p, const char* end, uint32_t wire, uint32_t number, int depth) {
  uint64_t v = 0;
  switch (wire) {
    case kWireVarint: {
      const size_t n = ReadVarint(p, end, &v);
      return n == 0 ? nullptr : p + n;
    }
    case kWireFixed64:
      return end - p < 8 ? nullptr : p + 8;
    case kWireFixed32:
      return end - p < 4 ? nullptr : p + 4;
    case kWireBytes: {
      const size_t n = ReadVarint(p, end, &v);
      // Compares the length with the bytes left instead of adding it to p, so a huge length cannot
      // wrap the pointer.
      if (n == 0 || v > uint64_t(end - p - n)) return nullptr;
      return p + n + v;
    }
    case kWireGroupStart: {
      if (depth > kMaxNestingDepth) return nullptr;
      while (p < end) {
        const size_t n = ReadVarint(p, end, &v);
        if (n == 0 || v > UINT32_MAX) return nullptr;
        p += n;
        const uint32_t innerWire = uint32_t(v & 7);
        const uint32_t innerNumber = uint32_t(v >> 3);
        // An end tag must carry the number that opened this group; inner groups consume their own.
        if (innerWire == kWireGroupEnd) return innerNumber == number ? p : nullptr;
        p = SkipValue(p, end, innerWire, innerNumber, depth + 1);
        if (p == nullptr) return nullptr;
      }
      return nullptr;
    }
    default:
      return nullptr;
  }
}

}  // namespace corvane::luapb
