/*
 * Translates bytes to and from hex and Base64 in buffers the caller has already sized. The
 * encoders cannot fail, while the decoders map each character to its value and stop at the first
 * violation. Bytes written before a failure stay in the output buffer, so a caller must discard it
 * then.
 */
#include "luamodules/crypt/CryptCodecs.h"

namespace corvane::luamod {
namespace {

constexpr char kHexDigits[] = "0123456789abcdef";
constexpr char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr int kPad = 64;    // '='
constexpr int kSkip = -1;   // anything outside the alphabet

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

int Base64Value(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  if (c == '=') return kPad;
  return kSkip;
}

}  // namespace

void HexEncode(const unsigned char* in, size_t length, char* out) {
  for (size_t i = 0; i < length; ++i) {
    out[2 * i] = kHexDigits[in[i] >> 4];
    out[2 * i + 1] = kHexDigits[in[i] & 15];
  }
}

bool HexDecode(const char* in, size_t length, unsigned char* out) {
  // The i + 1 bound leaves an odd last digit unread, so callers check for even length first.
  for (size_t i = 0; i + 1 < length; i += 2) {
    const int high = HexValue(in[i]);
    const int low = HexValue(in[i + 1]);
    if (high < 0 || low < 0) return false;
    out[i / 2] = static_cast<unsigned char>(high * 16 + low);
  }
  return true;
}

size_t Base64EncodedSize(size_t length) { return (length + 2) / 3 * 4; }

void Base64Encode(const unsigned char* in, size_t length, char* out) {
  size_t o = 0;
  for (size_t i = 0; i < length; i += 3) {
    const size_t rest = length - i;
    // A lone byte 4D gives v = 0x4D0000, whose top two 6-bit values 19 and 16 make \"TQ==\".
    const unsigned v = (unsigned{in[i]} << 16) | (rest > 1 ? unsigned{in[i + 1]} << 8 : 0) |
                       (rest > 2 ? unsigned{in[i + 2]} : 0);
    out[o++] = kBase64Alphabet[(v >> 18) & 63];
    out[o++] = kBase64Alphabet[(v >> 12) & 63];
    out[o++] = rest > 1 ? kBase64Alphabet[(v >> 6) & 63] : '=';
    out[o++] = rest > 2 ? kBase64Alphabet[v & 63] : '=';
  }
}

// Rounded up by a whole group: 8 characters give a bound of 9, though at most 6 bytes come out.
size_t Base64DecodedBound(size_t length) { return length / 4 * 3 + 3; }

long Base64Decode(const char* in, size_t length, unsigned char* out) {
  long written = 0;
  size_t at = 0;
  while (at < length) {
    int group[4];
    int count = 0;
    while (count < 4 && at < length) {
      const int v = Base64Value(static_cast<unsigned char>(in[at++]));
      if (v != kSkip) group[count++] = v;
    }
    // Also a group of only skippable characters after the last one.
    if (count < 4) return -1;
    int padding = 0;
    while (padding < 2 && group[3 - padding] == kPad) ++padding;
    for (int i = 0; i < 4 - padding; ++i) {
      // Must come before the values are combined, since kPad is 64 and would spill into the
      // neighbouring six bits. It refuses \"T=A=\".
      if (group[i] == kPad) return -1;
    }
    const unsigned v = (unsigned(group[0]) << 18) | (unsigned(group[1]) << 12) |
                       (padding < 2 ? unsigned(group[2]) << 6 : 0) | (padding < 1 ? unsigned(group[3]) : 0);
    // \"TQ==\" gives 0x4D0000 and passes; \"TR==\" gives 0x4D1000 and is refused, so each byte
    // sequence has one accepted ending.
    if ((padding == 2 && (v & 0xFFFF) != 0) || (padding == 1 && (v & 0xFF) != 0)) return -1;
    out[written++] = static_cast<unsigned char>(v >> 16);
    if (padding < 2) out[written++] = static_cast<unsigned char>(v >> 8);
    if (padding < 1) out[written++] = static_cast<unsigned char>(v);
  }
  return written;
}

}  // namespace corvane::luamod
