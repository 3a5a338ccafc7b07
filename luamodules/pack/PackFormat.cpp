/*
 * Splits pack format strings into items and converts numbers to and from their byte encodings. A
 * caller steps through a format with PackFormat::Next, asks NumberWidth how many bytes a letter
 * takes, and passes buffers of at least that size to EncodeNumber or DecodeNumber. Both go through
 * a 64-bit integer, so byte order is handled only in StoreBits and LoadBits.
 */
#include "luamodules/pack/PackFormat.h"

#include <cmath>
#include <cstring>

namespace corvane::luamod {
namespace {

// Counts saturate here; no format can use more than that anyway.
constexpr size_t kMaxCount = size_t{1} << 40;

bool IsLittleEndianHost() {
  const uint16_t probe = 1;
  unsigned char first = 0;
  std::memcpy(&first, &probe, 1);
  return first == 1;
}

bool IsLittle(ByteOrder order) {
  return order == ByteOrder::kLittle || (order == ByteOrder::kNative && IsLittleEndianHost());
}

}  // namespace

// Digits must follow their letter directly: "i4" is one item with count 4, but "i 4" gives 'i' and
// then an item whose letter is '4'. Letters are not validated here, and `item` is untouched at the
// end.
bool PackFormat::Next(PackItem* item) {
  while (at_ < end_ && (*at_ == ' ' || *at_ == ',')) ++at_;
  if (at_ == end_) return false;
  item->letter = *at_++;
  item->count = 1;
  item->hasCount = false;
  if (at_ < end_ && *at_ >= '0' && *at_ <= '9') {
    size_t count = 0;
    while (at_ < end_ && *at_ >= '0' && *at_ <= '9') {
      count = count * 10 + static_cast<size_t>(*at_++ - '0');
      // Clamping after each digit keeps the next multiplication by ten from overflowing, while all
      // digits are still consumed.
      if (count > kMaxCount) count = kMaxCount;
    }
    item->count = count;
    item->hasCount = true;
  }
  return true;
}

size_t NumberWidth(char letter) {
  switch (letter) {
    case 'c': case 'b': return 1;
    case 'h': case 'H': return sizeof(short);
    case 'i': case 'I': return sizeof(int);
    // The width of long depends on the platform, so 'l' and 'L' data is not portable between all
    // systems.
    case 'l': case 'L': return sizeof(long);
    case 'f': return sizeof(float);
    case 'd': case 'n': return sizeof(double);
    default: return 0;
  }
}

bool IsSignedLetter(char letter) {
  return letter == 'c' || letter == 'h' || letter == 'i' || letter == 'l';
}

void StoreBits(uint64_t bits, size_t width, ByteOrder order, unsigned char* out) {
  const bool little = IsLittle(order);
  for (size_t i = 0; i < width; ++i) {
    // `i` counts from the low byte: 0x0102 in two big-endian bytes puts 0x02 at out[1], then 0x01
    // at out[0].
    out[little ? i : width - 1 - i] = static_cast<unsigned char>(bits >> (8 * i));
  }
}

uint64_t LoadBits(const unsigned char* in, size_t width, ByteOrder order) {
  const bool little = IsLittle(order);
  uint64_t bits = 0;
  for (size_t i = 0; i < width; ++i) bits |= uint64_t{in[little ? i : width - 1 - i]} << (8 * i);
  return bits;
}

uint64_t WrapToBits(double value) {
  if (std::isnan(value)) return 0;
  const double truncated = std::trunc(value);
  if (truncated >= -9223372036854775808.0 && truncated < 9223372036854775808.0) {
    // Goes through int64_t because converting a negative double straight to unsigned is undefined.
    // -1 becomes all ones, and 300 stored as 'b' keeps its low byte, 44.
    return static_cast<uint64_t>(static_cast<int64_t>(truncated));
  }
  // fmod of an infinity is NaN, which must not reach the casts below.
  if (std::isinf(truncated)) return 0;
  // Beyond 2^63 every double is a multiple of 2^11, so fmod is exact.
  const double wrapped = std::fmod(truncated, 18446744073709551616.0);
  if (wrapped >= 0) return static_cast<uint64_t>(wrapped);
  // Negates in unsigned arithmetic: a remainder of -4096 becomes 2^64 - 4096.
  return uint64_t{0} - static_cast<uint64_t>(-wrapped);
}

void EncodeNumber(char letter, double value, ByteOrder order, unsigned char* out) {
  uint64_t bits = 0;
  if (letter == 'f') {
    const float narrow = static_cast<float>(value);
    uint32_t raw = 0;
    std::memcpy(&raw, &narrow, sizeof(raw));
    bits = raw;
  } else if (letter == 'd' || letter == 'n') {
    std::memcpy(&bits, &value, sizeof(bits));
  } else {
    bits = WrapToBits(value);
  }
  StoreBits(bits, NumberWidth(letter), order, out);
}

double DecodeNumber(char letter, const unsigned char* in, ByteOrder order) {
  const size_t width = NumberWidth(letter);
  const uint64_t bits = LoadBits(in, width, order);
  if (letter == 'f') {
    const uint32_t raw = static_cast<uint32_t>(bits);
    float narrow = 0;
    std::memcpy(&narrow, &raw, sizeof(narrow));
    return narrow;
  }
  if (letter == 'd' || letter == 'n') {
    double wide = 0;
    std::memcpy(&wide, &bits, sizeof(wide));
    return wide;
  }
  if (IsSignedLetter(letter) && width < 8) {
    const uint64_t sign = uint64_t{1} << (8 * width - 1);
    // Sign extension: for the byte 0xFF, `sign` is 0x80, and 0x7F - 0x80 gives -1; 0x05 becomes
    // 0x85 - 0x80, which is 5.
    return static_cast<double>(static_cast<int64_t>((bits ^ sign) - sign));
  }
  // Eight-byte integers beyond 2^53 may be rounded, since the result is a double.
  if (IsSignedLetter(letter)) return static_cast<double>(static_cast<int64_t>(bits));
  return static_cast<double>(bits);
}

}  // namespace corvane::luamod
