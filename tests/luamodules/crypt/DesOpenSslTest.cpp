// The DES class against OpenSSL's own DES on random keys and blocks.

#include <gtest/gtest.h>

// The low-level DES calls are deprecated in OpenSSL 3 but remain the plainest
// reference for single blocks.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <openssl/des.h>

#include <cstring>
#include <random>
#include <string>

#include "luamodules/crypt/Des.h"

namespace {

// High nibble first, two lowercase digits per byte (0x0A gives 0a), so a failed comparison prints
// readable blocks.
std::string Hex(const unsigned char* bytes, size_t length) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < length; ++i) {
    out += kDigits[bytes[i] >> 4];
    out += kDigits[bytes[i] & 15];
  }
  return out;
}

TEST(DesOpenSsl, BlocksMatchOnRandomKeys) {
  // The fixed seed makes mt19937_64 yield the same keys and blocks on each run, so a reported
  // mismatch can be reproduced.
  std::mt19937_64 random(20270101);
  for (int k = 0; k < 2000; ++k) {
    unsigned char key[8];
    const uint64_t keyBits = random();
    std::memcpy(key, &keyBits, 8);
    const corvane::luamod::Des des(key);
    DES_cblock theirKey;
    std::memcpy(theirKey, key, 8);
    DES_key_schedule schedule;
    // The unchecked call skips the parity and weak-key tests, and eight random bytes rarely have
    // odd parity throughout.
    DES_set_key_unchecked(&theirKey, &schedule);
    for (int b = 0; b < 8; ++b) {
      unsigned char plain[8];
      const uint64_t plainBits = random();
      std::memcpy(plain, &plainBits, 8);
      DES_cblock in;
      DES_cblock expected;
      std::memcpy(in, plain, 8);
      DES_ecb_encrypt(&in, &expected, &schedule, DES_ENCRYPT);
      unsigned char ours[8];
      des.EncryptBlock(plain, ours);
      ASSERT_EQ(Hex(ours, 8), Hex(expected, 8)) << "key " << Hex(key, 8) << " block " << Hex(plain, 8);
      unsigned char back[8];
      // The input already equals OpenSSL's ciphertext, so getting the plain block back ties
      // decryption to the reference too.
      des.DecryptBlock(ours, back);
      ASSERT_EQ(Hex(back, 8), Hex(plain, 8)) << "key " << Hex(key, 8);
    }
  }
}

}  // namespace

#pragma GCC diagnostic pop
