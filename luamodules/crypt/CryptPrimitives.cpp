#include "luamodules/crypt/CryptPrimitives.h"

namespace corvane::luamod {
namespace {

constexpr uint32_t kMd5Sines[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};
constexpr unsigned kMd5Shifts[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

// `by` must be 1 to 31, since shifting a 32-bit value by 32 is undefined; the shifts in kMd5Shifts
// run from 4 to 23.
uint32_t RotateLeft(uint32_t v, unsigned by) { return (v << by) | (v >> (32 - by)); }

uint32_t LoadLittle32(const unsigned char* in) {
  return uint32_t{in[0]} | (uint32_t{in[1]} << 8) | (uint32_t{in[2]} << 16) | (uint32_t{in[3]} << 24);
}

void StoreLittle32(uint32_t v, unsigned char* out) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<unsigned char>(v >> (8 * i));
}

// The 64 MD5 steps over one block from the standard IV, without adding the
// IV back at the end.
void Md5Steps(const uint32_t block[16], uint32_t state[4]) {
  uint32_t a = 0x67452301, b = 0xefcdab89, c = 0x98badcfe, d = 0x10325476;
  for (unsigned i = 0; i < 64; ++i) {
    const unsigned round = i / 16;
    uint32_t f = 0;
    unsigned word = 0;
    // Each round reads all 16 words in its own order: step 17 is in round 1 and takes word (5 * 17
    // + 1) % 16 = 6.
    switch (round) {
      case 0: f = (b & c) | (~b & d); word = i; break;
      case 1: f = (d & b) | (~d & c); word = (5 * i + 1) % 16; break;
      case 2: f = b ^ c ^ d; word = (3 * i + 5) % 16; break;
      default: f = c ^ (b | ~d); word = (7 * i) % 16; break;
    }
    const uint32_t next = b + RotateLeft(a + f + kMd5Sines[i] + block[word], kMd5Shifts[round][i % 4]);
    a = d;
    d = c;
    c = b;
    b = next;
  }
  state[0] = a;
  state[1] = b;
  state[2] = c;
  state[3] = d;
}

uint64_t MulMod(uint64_t a, uint64_t b) {
  // The product needs up to 128 bits, so it is widened before the remainder is taken.
  return static_cast<uint64_t>((static_cast<unsigned __int128>(a) * b) % kDhModulus);
}

}  // namespace

void AvoidZeroXorKey(unsigned char key[8]) {
  unsigned char folded = 0;
  for (int i = 0; i < 8; ++i) folded = static_cast<unsigned char>(folded ^ key[i]);
  // Setting the bit would do nothing when it is already set; flipping it
  // always changes the XOR.
  if (folded == 0) key[0] = static_cast<unsigned char>(key[0] ^ 1);
}

void HashKey(const unsigned char* text, size_t length, unsigned char out[8]) {
  uint32_t djb = 5381;
  uint32_t js = 1315423911;
  for (size_t i = 0; i < length; ++i) {
    const uint32_t c = text[i];
    // Multiplies by 33 and adds the byte, modulo 2^32: \"a\" gives 5381 * 33 + 97 = 177670, stored
    // as 06 B6 02 00. Empty text leaves both start values.
    djb += (djb << 5) + c;
    js ^= (js << 5) + c + (js >> 2);
  }
  StoreLittle32(djb, out);
  StoreLittle32(js, out + 4);
}

void Hmac64(const unsigned char x[8], const unsigned char y[8], unsigned char out[8]) {
  // The upper half of each input comes before its lower half, and the four words then repeat four
  // times to fill the block. Peers must use the same order to get the same MAC.
  const uint32_t pattern[4] = {LoadLittle32(x + 4), LoadLittle32(x), LoadLittle32(y + 4), LoadLittle32(y)};
  uint32_t block[16];
  for (int i = 0; i < 16; ++i) block[i] = pattern[i % 4];
  uint32_t state[4];
  Md5Steps(block, state);
  StoreLittle32(state[2] ^ state[3], out);
  StoreLittle32(state[0] ^ state[1], out + 4);
}

uint64_t DhPowMod(uint64_t base, uint64_t exponent) {
  if (base > kDhModulus) base %= kDhModulus;
  uint64_t result = 1;
  while (exponent != 0) {
    // Square-and-multiply from the lowest bit: exponent 5 is binary 101, so the result takes base
    // and base^4 and skips base^2. Exponent 0 returns 1.
    if (exponent & 1) result = MulMod(result, base);
    base = MulMod(base, base);
    exponent >>= 1;
  }
  return result;
}

uint64_t LoadLittle64(const unsigned char in[8]) {
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | in[i];
  return v;
}

void StoreLittle64(uint64_t value, unsigned char out[8]) {
  for (int i = 0; i < 8; ++i) out[i] = static_cast<unsigned char>(value >> (8 * i));
}

}  // namespace corvane::luamod
