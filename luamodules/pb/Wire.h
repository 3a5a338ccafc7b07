#pragma once

// Protocol buffer wire primitives shared by the encoder, the decoder and the
// buffer/slice format letters. Plain functions over raw pointers.

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace corvane::luapb {

enum WireType : uint32_t {
  kWireVarint = 0,
  kWireFixed64 = 1,
  kWireBytes = 2,
  kWireGroupStart = 3,
  kWireGroupEnd = 4,
  kWireFixed32 = 5,
};

inline const char* WireTypeName(uint32_t wire) {
  static const char* const kNames[] = {"varint", "64bit", "bytes", "gstart", "gend", "32bit"};
  return wire < 6 ? kNames[wire] : "unknown";
}

inline uint64_t ZigZagEncode64(int64_t v) { return (uint64_t(v) << 1) ^ uint64_t(v >> 63); }
inline int64_t ZigZagDecode64(uint64_t v) { return int64_t(v >> 1) ^ -int64_t(v & 1); }
inline uint32_t ZigZagEncode32(int32_t v) { return (uint32_t(v) << 1) ^ uint32_t(v >> 31); }
inline int32_t ZigZagDecode32(uint32_t v) { return int32_t(v >> 1) ^ -int32_t(v & 1); }

inline uint32_t FloatBits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  return u;
}
inline float BitsFloat(uint32_t u) {
  float f;
  std::memcpy(&f, &u, 4);
  return f;
}
inline uint64_t DoubleBits(double d) {
  uint64_t u;
  std::memcpy(&u, &d, 8);
  return u;
}
inline double BitsDouble(uint64_t u) {
  double d;
  std::memcpy(&d, &u, 8);
  return d;
}

// Reads one varint; returns the bytes used, or 0 when truncated or longer than 10 bytes.
inline size_t ReadVarint(const char* p, const char* end, uint64_t* out) {
  uint64_t value = 0;
  for (size_t i = 0; i < 10; ++i) {
    if (p + i >= end) return 0;
    const uint8_t byte = uint8_t(p[i]);
    value |= uint64_t(byte & 0x7F) << (7 * i);
    if ((byte & 0x80) == 0) {
      *out = value;
      return i + 1;
    }
  }
  return 0;
}

inline size_t VarintSize(uint64_t v) {
  size_t n = 1;
  while (v >= 0x80) {
    v >>= 7;
    ++n;
  }
  return n;
}

inline char* WriteVarint(char* p, uint64_t v) {
  while (v >= 0x80) {
    *p++ = char(uint8_t(v) | 0x80);
    v >>= 7;
  }
  *p++ = char(uint8_t(v));
  return p;
}

inline uint32_t ReadLE32(const char* p) {
  const auto* b = reinterpret_cast<const uint8_t*>(p);
  return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}
inline uint64_t ReadLE64(const char* p) {
  return uint64_t(ReadLE32(p)) | uint64_t(ReadLE32(p + 4)) << 32;
}
inline void WriteLE32(char* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = char(uint8_t(v >> (8 * i)));
}
inline void WriteLE64(char* p, uint64_t v) {
  for (int i = 0; i < 8; ++i) p[i] = char(uint8_t(v >> (8 * i)));
}

// Deepest nesting of messages and groups the codecs follow.
inline constexpr int kMaxNestingDepth = 100;

// Skips one value of `wire` type starting at p (after its tag). Groups are
// skipped up to their matching end tag. Returns the position after it or
// nullptr when the bytes are malformed.
const char* SkipValue(const char* p, const char* end, uint32_t wire, uint32_t number, int depth);

}  // namespace corvane::luapb
