#include "luamodules/crypt/Des.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstring>
#include <utility>

namespace corvane::luamod {
namespace {

// Bit positions count from 1 at the most significant bit, as in FIPS 46-3.
constexpr unsigned char kInitialPermutation[64] = {
    58, 50, 42, 34, 26, 18, 10, 2, 60, 52, 44, 36, 28, 20, 12, 4, 62, 54, 46, 38, 30, 22,
    14, 6,  64, 56, 48, 40, 32, 24, 16, 8, 57, 49, 41, 33, 25, 17, 9,  1,  59, 51, 43, 35,
    27, 19, 11, 3,  61, 53, 45, 37, 29, 21, 13, 5, 63, 55, 47, 39, 31, 23, 15, 7};
constexpr unsigned char kFinalPermutation[64] = {
    40, 8, 48, 16, 56, 24, 64, 32, 39, 7, 47, 15, 55, 23, 63, 31, 38, 6, 46, 14, 54, 22,
    62, 30, 37, 5, 45, 13, 53, 21, 61, 29, 36, 4, 44, 12, 52, 20, 60, 28, 35, 3, 43, 11,
    51, 19, 59, 27, 34, 2, 42, 10, 50, 18, 58, 26, 33, 1, 41, 9, 49, 17, 57, 25};
constexpr unsigned char kExpansion[48] = {32, 1,  2,  3,  4,  5,  4,  5,  6,  7,  8,  9,  8,  9,  10, 11,
                                          12, 13, 12, 13, 14, 15, 16, 17, 16, 17, 18, 19, 20, 21, 20, 21,
                                          22, 23, 24, 25, 24, 25, 26, 27, 28, 29, 28, 29, 30, 31, 32, 1};
constexpr unsigned char kRoundPermutation[32] = {16, 7, 20, 21, 29, 12, 28, 17, 1,  15, 23, 26, 5,  18, 31, 10,
                                                 2,  8, 24, 14, 32, 27, 3,  9,  19, 13, 30, 6,  22, 11, 4,  25};
constexpr unsigned char kPermutedChoice1[56] = {57, 49, 41, 33, 25, 17, 9,  1,  58, 50, 42, 34, 26, 18,
                                                10, 2,  59, 51, 43, 35, 27, 19, 11, 3,  60, 52, 44, 36,
                                                63, 55, 47, 39, 31, 23, 15, 7,  62, 54, 46, 38, 30, 22,
                                                14, 6,  61, 53, 45, 37, 29, 21, 13, 5,  28, 20, 12, 4};
constexpr unsigned char kPermutedChoice2[48] = {14, 17, 11, 24, 1,  5,  3,  28, 15, 6,  21, 10,
                                                23, 19, 12, 4,  26, 8,  16, 7,  27, 20, 13, 2,
                                                41, 52, 31, 37, 47, 55, 30, 40, 51, 45, 33, 48,
                                                44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32};
constexpr unsigned char kRotations[16] = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};
constexpr unsigned char kSBoxes[8][64] = {
    {14, 4, 13, 1, 2, 15, 11, 8, 3, 10, 6, 12, 5, 9, 0, 7, 0, 15, 7, 4, 14, 2, 13, 1, 10, 6, 12, 11,
     9, 5, 3, 8, 4, 1, 14, 8, 13, 6, 2, 11, 15, 12, 9, 7, 3, 10, 5, 0, 15, 12, 8, 2, 4, 9, 1, 7,
     5, 11, 3, 14, 10, 0, 6, 13},
    {15, 1, 8, 14, 6, 11, 3, 4, 9, 7, 2, 13, 12, 0, 5, 10, 3, 13, 4, 7, 15, 2, 8, 14, 12, 0, 1, 10,
     6, 9, 11, 5, 0, 14, 7, 11, 10, 4, 13, 1, 5, 8, 12, 6, 9, 3, 2, 15, 13, 8, 10, 1, 3, 15, 4, 2,
     11, 6, 7, 12, 0, 5, 14, 9},
    {10, 0, 9, 14, 6, 3, 15, 5, 1, 13, 12, 7, 11, 4, 2, 8, 13, 7, 0, 9, 3, 4, 6, 10, 2, 8, 5, 14,
     12, 11, 15, 1, 13, 6, 4, 9, 8, 15, 3, 0, 11, 1, 2, 12, 5, 10, 14, 7, 1, 10, 13, 0, 6, 9, 8, 7,
     4, 15, 14, 3, 11, 5, 2, 12},
    {7, 13, 14, 3, 0, 6, 9, 10, 1, 2, 8, 5, 11, 12, 4, 15, 13, 8, 11, 5, 6, 15, 0, 3, 4, 7, 2, 12,
     1, 10, 14, 9, 10, 6, 9, 0, 12, 11, 7, 13, 15, 1, 3, 14, 5, 2, 8, 4, 3, 15, 0, 6, 10, 1, 13, 8,
     9, 4, 5, 11, 12, 7, 2, 14},
    {2, 12, 4, 1, 7, 10, 11, 6, 8, 5, 3, 15, 13, 0, 14, 9, 14, 11, 2, 12, 4, 7, 13, 1, 5, 0, 15, 10,
     3, 9, 8, 6, 4, 2, 1, 11, 10, 13, 7, 8, 15, 9, 12, 5, 6, 3, 0, 14, 11, 8, 12, 7, 1, 14, 2, 13,
     6, 15, 0, 9, 10, 4, 5, 3},
    {12, 1, 10, 15, 9, 2, 6, 8, 0, 13, 3, 4, 14, 7, 5, 11, 10, 15, 4, 2, 7, 12, 9, 5, 6, 1, 13, 14,
     0, 11, 3, 8, 9, 14, 15, 5, 2, 8, 12, 3, 7, 0, 4, 10, 1, 13, 11, 6, 4, 3, 2, 12, 9, 5, 15, 10,
     11, 14, 1, 7, 6, 0, 8, 13},
    {4, 11, 2, 14, 15, 0, 8, 13, 3, 12, 9, 7, 5, 10, 6, 1, 13, 0, 11, 7, 4, 9, 1, 10, 14, 3, 5, 12,
     2, 15, 8, 6, 1, 4, 11, 13, 12, 3, 7, 14, 10, 15, 6, 8, 0, 5, 9, 2, 6, 11, 13, 8, 1, 4, 10, 7,
     9, 5, 0, 15, 14, 2, 3, 12},
    {13, 2, 8, 4, 6, 15, 11, 1, 10, 9, 3, 14, 5, 0, 12, 7, 1, 15, 13, 8, 10, 3, 7, 4, 12, 5, 6, 11,
     0, 14, 9, 2, 7, 11, 4, 1, 9, 12, 14, 2, 0, 6, 10, 13, 15, 3, 5, 8, 2, 1, 14, 7, 4, 10, 8, 13,
     15, 12, 9, 0, 3, 5, 6, 11},
};

// Picks bits of the `width`-bit value `in` in table order. Slow; only used
// to build the lookup tables below at compile time.
template <size_t N>
constexpr uint64_t Permute(uint64_t in, const unsigned char (&table)[N], int width) {
  uint64_t out = 0;
  for (unsigned char position : table) out = (out << 1) | ((in >> (width - position)) & 1);
  return out;
}

// A bit permutation as one table per input chunk of `Bits` bits, chunk n
// starting at bit Stride * n (bits between chunks are ignored): entry [n][v]
// holds the output bits that chunk n contributes when it has value v.
// Applying it is one lookup per chunk instead of a loop per bit.
template <size_t Chunks, unsigned Bits, unsigned Stride = Bits>
struct ChunkPermutation {
  static constexpr uint64_t kMask = (uint64_t{1} << Bits) - 1;
  uint64_t entries[Chunks][kMask + 1];

  uint64_t Apply(uint64_t in) const { return ApplyChunks(in, std::make_index_sequence<Chunks>{}); }

 private:
  // Spelled out per chunk: the compiler does not unroll a loop here by itself.
  template <size_t... N>
  uint64_t ApplyChunks(uint64_t in, std::index_sequence<N...>) const {
    return (entries[N][(in >> (Stride * N)) & kMask] | ...);
  }
};

template <size_t Chunks, unsigned Bits, unsigned Stride = Bits, typename Mapping>
constexpr ChunkPermutation<Chunks, Bits, Stride> BuildChunkPermutation(Mapping map) {
  ChunkPermutation<Chunks, Bits, Stride> table{};
  for (size_t n = 0; n < Chunks; ++n) {
    for (uint64_t v = 0; v <= table.kMask; ++v) table.entries[n][v] = map(v << (Stride * n));
  }
  return table;
}

constexpr uint32_t RotateRight(uint32_t v, int by) { return (v >> by) | (v << (32 - by)); }
constexpr uint32_t RotateLeft(uint32_t v, int by) { return (v << by) | (v >> (32 - by)); }

// The round function works on two words: the even expansion chunks (0, 2, 4,
// 6 of the eight 6-bit chunks of E(R), most significant first) sit in the low
// 6 bits of the bytes of R rotated right by 3, the odd ones in R rotated left
// by 1. A round key is laid out the same way: even chunks in the high word,
// odd chunks in the low word, so one XOR per word mixes the key in.
constexpr uint64_t ArrangeRoundKey(uint64_t key48) {
  uint64_t even = 0;
  uint64_t odd = 0;
  for (int chunk = 0; chunk < 8; ++chunk) {
    const uint64_t bits = (key48 >> (42 - 6 * chunk)) & 63;
    const int shift = 24 - 8 * (chunk / 2);
    if (chunk % 2 == 0) {
      even |= bits << shift;
    } else {
      odd |= bits << shift;
    }
  }
  return (even << 32) | odd;
}

// SP-boxes: S-box `box` applied to a 6-bit chunk, its 4 bits placed where the
// box writes them and then moved by the round permutation P.
constexpr std::array<std::array<uint32_t, 64>, 8> BuildSpBoxes() {
  std::array<std::array<uint32_t, 64>, 8> sp{};
  for (int box = 0; box < 8; ++box) {
    for (unsigned six = 0; six < 64; ++six) {
      const unsigned row = ((six >> 4) & 2) | (six & 1);
      const unsigned column = (six >> 1) & 15;
      const uint64_t substituted = uint64_t{kSBoxes[box][row * 16 + column]} << (28 - 4 * box);
      sp[box][six] = static_cast<uint32_t>(Permute(substituted, kRoundPermutation, 32));
    }
  }
  return sp;
}

constexpr auto kInitial =
    BuildChunkPermutation<16, 4>([](uint64_t x) { return Permute(x, kInitialPermutation, 64); });
constexpr auto kFinal = BuildChunkPermutation<16, 4>([](uint64_t x) { return Permute(x, kFinalPermutation, 64); });
// PC1 drops the low (parity) bit of every key byte: it is applied to the key
// shifted right by one, as the seven high bits of each byte.
constexpr auto kChoice1 =
    BuildChunkPermutation<8, 7, 8>([](uint64_t x) { return Permute(x << 1, kPermutedChoice1, 64); });
// PC2 takes its first 24 bits from C only and its last 24 from D only, so
// each 28-bit half has its own table, in 7-bit chunks: 8 lookups a round.
constexpr bool ChoiceTwoKeepsHalvesApart() {
  for (size_t i = 0; i < 48; ++i) {
    if ((kPermutedChoice2[i] <= 28) != (i < 24)) return false;
  }
  return true;
}
static_assert(ChoiceTwoKeepsHalvesApart());
constexpr auto kChoice2C = BuildChunkPermutation<4, 7>(
    [](uint64_t x) { return ArrangeRoundKey(Permute(x << 28, kPermutedChoice2, 56)); });
constexpr auto kChoice2D =
    BuildChunkPermutation<4, 7>([](uint64_t x) { return ArrangeRoundKey(Permute(x, kPermutedChoice2, 56)); });
constexpr auto kSp = BuildSpBoxes();

// The two rotated words hold exactly the expansion E, chunk for chunk; E is
// linear, so checking every single bit of R proves it for all R.
constexpr bool RotationsMatchExpansion() {
  for (int bit = 0; bit < 32; ++bit) {
    const uint32_t half = uint32_t{1} << bit;
    const uint64_t expected = ArrangeRoundKey(Permute(half, kExpansion, 32));
    const uint64_t even = RotateRight(half, 3) & 0x3F3F3F3F;
    const uint64_t odd = RotateLeft(half, 1) & 0x3F3F3F3F;
    if (((even << 32) | odd) != expected) return false;
  }
  return true;
}
static_assert(RotationsMatchExpansion());

// Inlined: a call per round costs as much as the lookups.
[[gnu::always_inline]] inline uint32_t Feistel(uint32_t half, uint64_t roundKey) {
  const uint32_t even = RotateRight(half, 3) ^ static_cast<uint32_t>(roundKey >> 32);
  const uint32_t odd = RotateLeft(half, 1) ^ static_cast<uint32_t>(roundKey);
  return kSp[0][(even >> 24) & 63] ^ kSp[2][(even >> 16) & 63] ^ kSp[4][(even >> 8) & 63] ^ kSp[6][even & 63] ^
         kSp[1][(odd >> 24) & 63] ^ kSp[3][(odd >> 16) & 63] ^ kSp[5][(odd >> 8) & 63] ^ kSp[7][odd & 63];
}

uint64_t LoadBigEndian(const unsigned char in[8]) {
  uint64_t v = 0;
  std::memcpy(&v, in, 8);
  return std::endian::native == std::endian::little ? __builtin_bswap64(v) : v;
}

void StoreBigEndian(uint64_t v, unsigned char out[8]) {
  if (std::endian::native == std::endian::little) v = __builtin_bswap64(v);
  std::memcpy(out, &v, 8);
}

uint32_t Rotate28(uint32_t half, int by) { return ((half << by) | (half >> (28 - by))) & 0x0FFFFFFF; }

}  // namespace

Des::Des(const unsigned char key[8]) {
  const uint64_t choice = kChoice1.Apply(LoadBigEndian(key) >> 1);
  uint32_t c = static_cast<uint32_t>(choice >> 28) & 0x0FFFFFFF;
  uint32_t d = static_cast<uint32_t>(choice) & 0x0FFFFFFF;
  for (int round = 0; round < 16; ++round) {
    c = Rotate28(c, kRotations[round]);
    d = Rotate28(d, kRotations[round]);
    roundKeys_[round] = kChoice2C.Apply(c) | kChoice2D.Apply(d);
  }
}

uint64_t Des::Crypt(uint64_t block, bool decrypt) const {
  const uint64_t permuted = kInitial.Apply(block);
  uint32_t left = static_cast<uint32_t>(permuted >> 32);
  uint32_t right = static_cast<uint32_t>(permuted);
  const uint64_t* key = decrypt ? roundKeys_ + 15 : roundKeys_;
  const std::ptrdiff_t step = decrypt ? -1 : 1;
  // Two rounds per pass, so the halves trade places without a copy.
  for (int round = 0; round < 16; round += 2, key += 2 * step) {
    left ^= Feistel(right, key[0]);
    right ^= Feistel(left, key[step]);
  }
  return kFinal.Apply((uint64_t{right} << 32) | left);
}

void Des::EncryptBlock(const unsigned char in[8], unsigned char out[8]) const {
  StoreBigEndian(Crypt(LoadBigEndian(in), false), out);
}

void Des::DecryptBlock(const unsigned char in[8], unsigned char out[8]) const {
  StoreBigEndian(Crypt(LoadBigEndian(in), true), out);
}

void Des::EncryptPadded(const unsigned char* in, size_t length, DesPadding padding, unsigned char* out) const {
  const size_t full = length & ~size_t{7};
  for (size_t at = 0; at < full; at += 8) EncryptBlock(in + at, out + at);
  unsigned char last[8];
  const size_t rest = length - full;
  std::memcpy(last, in + full, rest);
  if (padding == DesPadding::kPkcs7) {
    std::memset(last + rest, static_cast<int>(8 - rest), 8 - rest);
  } else {
    last[rest] = 0x80;
    std::memset(last + rest + 1, 0, 7 - rest);
  }
  EncryptBlock(last, out + full);
}

long Des::DecryptPadded(const unsigned char* in, size_t length, DesPadding padding, unsigned char* out) const {
  for (size_t at = 0; at < length; at += 8) DecryptBlock(in + at, out + at);
  if (padding == DesPadding::kPkcs7) {
    const unsigned pad = out[length - 1];
    if (pad < 1 || pad > 8) return -1;
    for (size_t i = length - pad; i < length - 1; ++i) {
      if (out[i] != pad) return -1;
    }
    return static_cast<long>(length - pad);
  }
  for (size_t i = length; i-- > length - 8;) {
    if (out[i] == 0x80) return static_cast<long>(i);
    if (out[i] != 0) return -1;
  }
  return -1;
}

}  // namespace corvane::luamod
