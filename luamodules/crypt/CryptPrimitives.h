#pragma once

// The handshake primitives of the crypt module on plain bytes: the text
// hash key, the MD5-based 64-bit MACs and the 64-bit Diffie-Hellman group.

#include <cstddef>
#include <cstdint>

namespace corvane::luamod {

// djb and js hashes of the bytes, each as 4 little-endian bytes.
void HashKey(const unsigned char* text, size_t length, unsigned char out[8]);

// One MD5 compression of a block built from x and y (no padding, no final
// IV addition), folded to 8 bytes.
void Hmac64(const unsigned char x[8], const unsigned char y[8], unsigned char out[8]);

// Makes a random key usable: when its bytes XOR to 0, flips the low bit of
// byte 0 so they XOR to 1. The key is then never all zero either.
void AvoidZeroXorKey(unsigned char key[8]);

// The 64-bit group: generator 5, modulus 2^64 - 59.
constexpr uint64_t kDhGenerator = 5;
constexpr uint64_t kDhModulus = 0xFFFFFFFFFFFFFFC5ULL;
uint64_t DhPowMod(uint64_t base, uint64_t exponent);

uint64_t LoadLittle64(const unsigned char in[8]);
void StoreLittle64(uint64_t value, unsigned char out[8]);

}  // namespace corvane::luamod
