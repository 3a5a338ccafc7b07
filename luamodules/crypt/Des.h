#pragma once

// Single DES (FIPS 46-3) in ECB mode with the module's two padding schemes.
// Table-driven: the permutations are nibble lookups and each round is eight
// SP-box lookups, all tables built at compile time from the FIPS tables.
// Written here because OpenSSL 3 keeps DES in its legacy provider, which a
// runtime may not load.

#include <cstddef>
#include <cstdint>

namespace corvane::luamod {

enum class DesPadding { kIso7816_4 = 0, kPkcs7 = 1 };

class Des {
 public:
  explicit Des(const unsigned char key[8]);

  void EncryptBlock(const unsigned char in[8], unsigned char out[8]) const;
  void DecryptBlock(const unsigned char in[8], unsigned char out[8]) const;

  // Size of the padded cipher text for `length` bytes of plain text: always
  // at least one byte of padding.
  static size_t PaddedSize(size_t length) { return (length + 8) & ~size_t{7}; }

  // Pads and encrypts `length` bytes into `out` (PaddedSize(length) bytes).
  void EncryptPadded(const unsigned char* in, size_t length, DesPadding padding, unsigned char* out) const;

  // Decrypts `length` bytes (a non-zero multiple of 8) into `out` and returns
  // the plain length without padding, or -1 when the padding is invalid.
  long DecryptPadded(const unsigned char* in, size_t length, DesPadding padding, unsigned char* out) const;

 private:
  uint64_t Crypt(uint64_t block, bool decrypt) const;

  // Round keys in the layout the table-driven round function reads.
  uint64_t roundKeys_[16];
};

}  // namespace corvane::luamod
