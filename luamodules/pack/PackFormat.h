#pragma once

// Reading pack formats and the fixed-size encodings of their letters; plain
// data, no Lua.

#include <cstddef>
#include <cstdint>

namespace corvane::luamod {

enum class ByteOrder { kNative, kLittle, kBig };

// One item of a format: a letter and its count (1 when absent). Spaces and
// commas between items are skipped.
struct PackItem {
  char letter;
  size_t count;
  bool hasCount;
};

class PackFormat {
 public:
  PackFormat(const char* format, size_t length) : at_(format), end_(format + length) {}

  // Reads the next item; false at the end of the format.
  bool Next(PackItem* item);

 private:
  const char* at_;
  const char* end_;
};

// Width in bytes of a numeric letter, 0 for anything else.
size_t NumberWidth(char letter);
bool IsSignedLetter(char letter);

// Writes the low `width` bytes of `bits` in `order`.
void StoreBits(uint64_t bits, size_t width, ByteOrder order, unsigned char* out);
uint64_t LoadBits(const unsigned char* in, size_t width, ByteOrder order);

// A double turned into the bits of an integer letter: truncated toward zero,
// wrapped modulo 2^64 when out of range (NaN gives 0).
uint64_t WrapToBits(double value);

// Encodes `value` for numeric `letter` (width NumberWidth(letter)).
void EncodeNumber(char letter, double value, ByteOrder order, unsigned char* out);
double DecodeNumber(char letter, const unsigned char* in, ByteOrder order);

}  // namespace corvane::luamod
