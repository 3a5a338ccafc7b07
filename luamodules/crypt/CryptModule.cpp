// Lua entries of the "crypt" module and its opening function. Outputs are
// built in Lua-owned buffers, so an error never leaves anything to free.

#include "luamodules/crypt/Crypt.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstring>

#include "luamodules/crypt/CryptCodecs.h"
#include "luamodules/crypt/CryptPrimitives.h"
#include "luamodules/crypt/Des.h"

namespace corvane::luamod {
namespace {

// The pointer refers to Lua's own string, so it stays usable only while that string is on the
// stack. The contents may hold zero bytes, so the length must come from `length`. A number
// argument is converted to a string in place; other types raise a Lua error.
const unsigned char* CheckBytes(lua_State* L, int index, size_t* length) {
  return reinterpret_cast<const unsigned char*>(luaL_checklstring(L, index, length));
}

// A scratch buffer owned by the collector; it sits on the stack until return.
unsigned char* NewBuffer(lua_State* L, size_t size) {
  // Asks for at least one byte, so empty input still gets a real block to point at.
  return static_cast<unsigned char*>(lua_newuserdata(L, size == 0 ? 1 : size));
}

// Lua copies the bytes, so callers may pass local arrays. Returning 1 lets an entry end with
// `return PushBytes(...)`, as its count of results.
int PushBytes(lua_State* L, const unsigned char* bytes, size_t length) {
  lua_pushlstring(L, reinterpret_cast<const char*>(bytes), length);
  return 1;
}

// An 8-byte argument; `error` is raised verbatim otherwise.
const unsigned char* CheckUint64(lua_State* L, int index, const char* error) {
  size_t length = 0;
  const unsigned char* bytes = CheckBytes(L, index, &length);
  // luaL_error does not return, so callers can read eight bytes from the result without another
  // check. The "%s" keeps a percent sign in the message from acting as a format.
  if (length != 8) luaL_error(L, "%s", error);
  return bytes;
}

int LuaHashKey(lua_State* L) {
  size_t length = 0;
  const unsigned char* text = CheckBytes(L, 1, &length);
  unsigned char key[8];
  HashKey(text, length, key);
  return PushBytes(L, key, 8);
}

int LuaRandomKey(lua_State* L) {
  unsigned char key[8];
  // RAND_bytes answers 1 only on success; on anything else the key is not handed out.
  if (RAND_bytes(key, sizeof(key)) != 1) return luaL_error(L, "randomkey: no random bytes available");
  AvoidZeroXorKey(key);
  return PushBytes(L, key, 8);
}

// ---- DES ----

DesPadding CheckPadding(lua_State* L, int index) {
  // A missing or nil argument selects mode 0.
  const lua_Integer mode = luaL_optinteger(L, index, 0);
  // Only 0 and 1 get past this to the cast, so a new DesPadding value has to be admitted here as
  // well as published in the module's padding table.
  if (mode != 0 && mode != 1) luaL_error(L, "Invalid padding mode %d", static_cast<int>(mode));
  return static_cast<DesPadding>(mode);
}

const unsigned char* CheckDesKey(lua_State* L) {
  size_t length = 0;
  const unsigned char* key = CheckBytes(L, 1, &length);
  if (length != 8) luaL_error(L, "Invalid key size %d, need 8 bytes", static_cast<int>(length));
  return key;
}

int LuaDesEncode(lua_State* L) {
  const unsigned char* key = CheckDesKey(L);
  size_t length = 0;
  const unsigned char* text = CheckBytes(L, 2, &length);
  const DesPadding padding = CheckPadding(L, 3);
  // One size serves both as the buffer's capacity and as the result's length, so it has to match
  // what EncryptPadded writes.
  const size_t size = Des::PaddedSize(length);
  unsigned char* out = NewBuffer(L, size);
  Des(key).EncryptPadded(text, length, padding, out);
  return PushBytes(L, out, size);
}

int LuaDesDecode(lua_State* L) {
  const unsigned char* key = CheckDesKey(L);
  size_t length = 0;
  const unsigned char* cipher = CheckBytes(L, 2, &length);
  const DesPadding padding = CheckPadding(L, 3);
  // Ciphertext must be one or more whole 8-byte blocks: 16 bytes pass, while 0 and 12 are refused
  // before any deciphering.
  if (length == 0 || length % 8 != 0) {
    return luaL_error(L, "Invalid des crypt text length %d", static_cast<int>(length));
  }
  unsigned char* out = NewBuffer(L, length);
  // The Des object is a temporary, destroyed at the end of this statement. The error below can
  // therefore leave the function without skipping a destructor, even where Lua raises errors with
  // longjmp.
  const long plain = Des(key).DecryptPadded(cipher, length, padding, out);
  if (plain < 0) return luaL_error(L, "Invalid des crypt text");
  return PushBytes(L, out, static_cast<size_t>(plain));
}

// ---- codecs ----

int LuaHexEncode(lua_State* L) {
  size_t length = 0;
  const unsigned char* bytes = CheckBytes(L, 1, &length);
  char* out = reinterpret_cast<char*>(NewBuffer(L, 2 * length));
  HexEncode(bytes, length, out);
  lua_pushlstring(L, out, 2 * length);
  return 1;
}

int LuaHexDecode(lua_State* L) {
  size_t length = 0;
  const char* text = luaL_checklstring(L, 1, &length);
  // HexDecode expects an even length, so an odd one is stopped here with its own message.
  if (length % 2 != 0) return luaL_error(L, "Invalid hex text size %d", static_cast<int>(length));
  unsigned char* out = NewBuffer(L, length / 2);
  // Whatever was decoded before the bad character stays in the scratch buffer and is never
  // returned.
  if (!HexDecode(text, length, out)) return luaL_error(L, "Invalid hex text");
  return PushBytes(L, out, length / 2);
}

int LuaBase64Encode(lua_State* L) {
  size_t length = 0;
  const unsigned char* bytes = CheckBytes(L, 1, &length);
  const size_t size = Base64EncodedSize(length);
  char* out = reinterpret_cast<char*>(NewBuffer(L, size));
  Base64Encode(bytes, length, out);
  lua_pushlstring(L, out, size);
  return 1;
}

int LuaBase64Decode(lua_State* L) {
  size_t length = 0;
  const char* text = luaL_checklstring(L, 1, &length);
  // Sized for the upper bound, since skipped characters and padding make the real count known only
  // after decoding; just `size` bytes are returned.
  unsigned char* out = NewBuffer(L, Base64DecodedBound(length));
  const long size = Base64Decode(text, length, out);
  if (size < 0) return luaL_error(L, "Invalid base64 text");
  return PushBytes(L, out, static_cast<size_t>(size));
}

int LuaXorString(lua_State* L) {
  size_t length = 0;
  const unsigned char* a = CheckBytes(L, 1, &length);
  size_t keyLength = 0;
  const unsigned char* b = CheckBytes(L, 2, &keyLength);
  // Must come before the loop, where an empty key would mean a modulo by zero.
  if (keyLength == 0) return luaL_error(L, "Can't xor empty string");
  unsigned char* out = NewBuffer(L, length);
  // The key repeats over the text: with a 3-byte key, byte 4 uses b[1]. The result is as long as
  // the first argument, and applying the same key again restores it.
  for (size_t i = 0; i < length; ++i) out[i] = a[i] ^ b[i % keyLength];
  return PushBytes(L, out, length);
}

// ---- hashes and MACs ----

int LuaSha1(lua_State* L) {
  size_t length = 0;
  const unsigned char* text = CheckBytes(L, 1, &length);
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  // The result is the raw 20-byte digest, not hex text; scripts wanting hex pass it on to
  // hexencode.
  if (EVP_Digest(text, length, digest, &size, EVP_sha1(), nullptr) != 1) return luaL_error(L, "sha1 failed");
  return PushBytes(L, digest, size);
}

int LuaHmacSha1(lua_State* L) {
  size_t keyLength = 0;
  const unsigned char* key = CheckBytes(L, 1, &keyLength);
  size_t length = 0;
  const unsigned char* text = CheckBytes(L, 2, &length);
  unsigned char mac[EVP_MAX_MD_SIZE];
  size_t size = 0;
  if (EVP_Q_mac(nullptr, "HMAC", nullptr, "SHA1", nullptr, key, keyLength, text, length, mac, sizeof(mac),
                &size) == nullptr) {
    return luaL_error(L, "hmac_sha1 failed");
  }
  return PushBytes(L, mac, size);
}

int LuaHmac64(lua_State* L) {
  const unsigned char* x = CheckUint64(L, 1, "Invalid uint64 x");
  const unsigned char* y = CheckUint64(L, 2, "Invalid uint64 y");
  unsigned char out[8];
  Hmac64(x, y, out);
  return PushBytes(L, out, 8);
}

// MD5 over x and y repeated three times, folded to 8 bytes.
int LuaHmac64Md5(lua_State* L) {
  const unsigned char* x = CheckUint64(L, 1, "Invalid uint64 x");
  const unsigned char* y = CheckUint64(L, 2, "Invalid uint64 y");
  unsigned char text[48];
  // Fills all 48 bytes: x lands at offsets 0, 16 and 32, y at 8, 24 and 40.
  for (int i = 0; i < 3; ++i) {
    std::memcpy(text + 16 * i, x, 8);
    std::memcpy(text + 16 * i + 8, y, 8);
  }
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  // The fold below reads digest bytes 0 to 15, hence the check for exactly 16.
  if (EVP_Digest(text, sizeof(text), digest, &size, EVP_md5(), nullptr) != 1 || size != 16) {
    return luaL_error(L, "hmac64_md5 failed");
  }
  unsigned char out[8];
  // XORs the two digest halves: out[0] is digest[0] ^ digest[8], out[7] is digest[7] ^ digest[15].
  for (int i = 0; i < 8; ++i) out[i] = digest[i] ^ digest[i + 8];
  return PushBytes(L, out, 8);
}

int LuaHmacHash(lua_State* L) {
  const unsigned char* key = CheckUint64(L, 1, "Invalid uint64 key");
  size_t length = 0;
  const unsigned char* text = CheckBytes(L, 2, &length);
  unsigned char hashed[8];
  HashKey(text, length, hashed);
  unsigned char out[8];
  // The order turns round here: the script passes key then text, but Hmac64 gets the text's hash
  // first and the key second.
  Hmac64(hashed, key, out);
  return PushBytes(L, out, 8);
}

// ---- Diffie-Hellman ----

uint64_t CheckNonZero(lua_State* L, const unsigned char* bytes) {
  const uint64_t v = LoadLittle64(bytes);
  if (v == 0) luaL_error(L, "Can't be 0");
  return v;
}

int PushUint64(lua_State* L, uint64_t v) {
  unsigned char out[8];
  StoreLittle64(v, out);
  return PushBytes(L, out, 8);
}

// Raises the shared generator to the caller's secret, giving the public value to send to the peer.
int LuaDhExchange(lua_State* L) {
  const uint64_t secret = CheckNonZero(L, CheckUint64(L, 1, "Invalid dh uint64 key"));
  return PushUint64(L, DhPowMod(kDhGenerator, secret));
}

// Takes the peer's public value, then one's own secret. Both sides reach the same result because
// (g^a)^b equals (g^b)^a. Both lengths are checked before either value is tested for zero, which
// decides the error reported when both are wrong.
int LuaDhSecret(lua_State* L) {
  const unsigned char* publicKey = CheckUint64(L, 1, "Invalid uint64 x");
  const unsigned char* privateKey = CheckUint64(L, 2, "Invalid uint64 y");
  const uint64_t base = CheckNonZero(L, publicKey);
  const uint64_t exponent = CheckNonZero(L, privateKey);
  return PushUint64(L, DhPowMod(base, exponent));
}

}  // namespace
}  // namespace corvane::luamod

extern "C" int luaopen_crypt(lua_State* L) {
  using namespace corvane::luamod;
  static const luaL_Reg kFunctions[] = {
      {"hashkey", LuaHashKey},         {"randomkey", LuaRandomKey},
      {"desencode", LuaDesEncode},     {"desdecode", LuaDesDecode},
      {"hexencode", LuaHexEncode},     {"hexdecode", LuaHexDecode},
      {"hmac64", LuaHmac64},           {"hmac64_md5", LuaHmac64Md5},
      {"hmac_hash", LuaHmacHash},      {"dhexchange", LuaDhExchange},
      {"dhsecret", LuaDhSecret},       {"base64encode", LuaBase64Encode},
      {"base64decode", LuaBase64Decode}, {"sha1", LuaSha1},
      {"hmac_sha1", LuaHmacSha1},      {"xor_str", LuaXorString},
      {nullptr, nullptr},
  };
  lua_newtable(L);
  // Stops at the null name, so that entry must stay last in the table.
  for (const luaL_Reg* f = kFunctions; f->name != nullptr; ++f) {
    lua_pushcfunction(L, f->func);
    lua_setfield(L, -2, f->name);
  }
  lua_createtable(L, 0, 2);
  lua_pushinteger(L, static_cast<lua_Integer>(DesPadding::kIso7816_4));
  lua_setfield(L, -2, "iso7816_4");
  lua_pushinteger(L, static_cast<lua_Integer>(DesPadding::kPkcs7));
  lua_setfield(L, -2, "pkcs7");
  // The stack holds the module table with the padding table on top; this stores the latter as
  // `padding` and pops it, leaving the module table as the one result.
  lua_setfield(L, -2, "padding");
  return 1;
}
