#pragma once

// Hex and Base64 on caller-owned buffers, with the module's acceptance rules.

#include <cstddef>

namespace corvane::luamod {

// Writes 2 * length lowercase hex digits.
void HexEncode(const unsigned char* in, size_t length, char* out);

// Decodes an even-length run of 0-9 / a-f (lowercase only) into length / 2
// bytes; false on any other character.
bool HexDecode(const char* in, size_t length, unsigned char* out);

// Standard alphabet with '=' padding, no line breaks: 4 * ceil(length / 3).
size_t Base64EncodedSize(size_t length);
void Base64Encode(const unsigned char* in, size_t length, char* out);

// At most this many bytes come out of Base64Decode.
size_t Base64DecodedBound(size_t length);

// Decodes groups of four significant characters; other characters are
// skipped inside a group. Returns the byte count, or -1 when the significant
// characters do not form whole groups, '=' is misplaced, or a padded group
// leaves non-zero bits.
long Base64Decode(const char* in, size_t length, unsigned char* out);

}  // namespace corvane::luamod
