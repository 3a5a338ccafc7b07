// DES of the crypt module against OpenSSL's low-level DES in the same run:
// block encryption and decryption, key setup, and crypt.desencode /
// desdecode (LuaJIT) against the same work done with OpenSSL from a C
// function called the same way. The final table prints our time as a
// multiple of OpenSSL's.

#include <benchmark/benchmark.h>

#include <lua.hpp>

// The low-level DES calls are deprecated in OpenSSL 3; they are the raw
// baseline here.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <openssl/des.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/common/RunRecorder.h"
#include "luamodules/crypt/Crypt.h"
#include "luamodules/crypt/Des.h"

namespace {

// Keep this a multiple of 8. The block loops step 8 bytes at a time and handle no tail, so 4096
// gives exactly 512 blocks per iteration, while 4100 would make the last block run past the end of
// both buffers.
constexpr size_t kBufferSize = 4096;
const unsigned char kKey[8] = {0x0e, 0x32, 0x92, 0x32, 0xea, 0x6d, 0x0d, 0x73};

// The fixed seed makes equal sizes give equal bytes, so both sides of a comparison work on the
// same input. Bits 16 to 23 are used because the low bits of such a generator repeat quickly. The
// first step gives x = 1103527590, whose shifted low byte is 0xc6.
std::vector<unsigned char> Sample(size_t size) {
  std::vector<unsigned char> out(size);
  uint32_t x = 1;
  for (auto& byte : out) {
    x = x * 1103515245u + 12345u;
    byte = static_cast<unsigned char>(x >> 16);
  }
  return out;
}

void OpenSslBlocks(benchmark::State& state, int direction) {
  // Not const, unlike the buffer in OursBlocks, because reinterpret_cast to DES_cblock* cannot
  // drop const.
  std::vector<unsigned char> in = Sample(kBufferSize);
  std::vector<unsigned char> out(kBufferSize);
  DES_cblock key;
  std::memcpy(key, kKey, 8);
  DES_key_schedule schedule;
  DES_set_key_unchecked(&key, &schedule);
  for (auto _ : state) {
    for (size_t at = 0; at < kBufferSize; at += 8) {
      DES_ecb_encrypt(reinterpret_cast<DES_cblock*>(in.data() + at), reinterpret_cast<DES_cblock*>(out.data() + at),
                      &schedule, direction);
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBufferSize));
}

// Decryption is also fed the plain sample bytes. DES maps any 8-byte block to another one, so the
// input need not be real ciphertext. The key schedule is built before the loop and stays out of
// the timing, as in OpenSslBlocks.
void OursBlocks(benchmark::State& state, bool decrypt) {
  const std::vector<unsigned char> in = Sample(kBufferSize);
  std::vector<unsigned char> out(kBufferSize);
  const corvane::luamod::Des des(kKey);
  for (auto _ : state) {
    for (size_t at = 0; at < kBufferSize; at += 8) {
      if (decrypt) {
        des.DecryptBlock(in.data() + at, out.data() + at);
      } else {
        des.EncryptBlock(in.data() + at, out.data() + at);
      }
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBufferSize));
}

void RawDesEncrypt(benchmark::State& state) { OpenSslBlocks(state, DES_ENCRYPT); }
void RawDesDecrypt(benchmark::State& state) { OpenSslBlocks(state, DES_DECRYPT); }
void DesEncrypt(benchmark::State& state) { OursBlocks(state, false); }
void DesDecrypt(benchmark::State& state) { OursBlocks(state, true); }

void RawDesKeySetup(benchmark::State& state) {
  DES_cblock key;
  std::memcpy(key, kKey, 8);
  DES_key_schedule schedule;
  for (auto _ : state) {
    // A new key each round keeps the setup from being computed once and reused. The unchecked
    // setter is needed here: 0x73 + 1 = 0x74 has even parity, which DES_set_key_checked would
    // reject. The byte wraps from 0xff to 0.
    key[7] = static_cast<unsigned char>(key[7] + 1);
    DES_set_key_unchecked(&key, &schedule);
    benchmark::DoNotOptimize(&schedule);
  }
}

void DesKeySetup(benchmark::State& state) {
  unsigned char key[8];
  std::memcpy(key, kKey, 8);
  for (auto _ : state) {
    // Steps the key exactly as RawDesKeySetup does, so both sides go through the same sequence of
    // keys.
    key[7] = static_cast<unsigned char>(key[7] + 1);
    const corvane::luamod::Des des(key);
    benchmark::DoNotOptimize(&des);
  }
}

// crypt.desencode's work done with OpenSSL: key setup, ISO 7816-4 padding,
// ECB, and the result string.
int OpenSslDesEncode(lua_State* L) {
  size_t keyLength = 0;
  size_t length = 0;
  const char* key = lua_tolstring(L, 1, &keyLength);
  const char* text = lua_tolstring(L, 2, &length);
  DES_cblock cblock;
  // Reads exactly 8 bytes whatever keyLength says, so the caller must pass a key at least that
  // long, as CallWithText does.
  std::memcpy(cblock, key, 8);
  DES_key_schedule schedule;
  DES_set_key_unchecked(&cblock, &schedule);
  // Leaves room for at least the 0x80 marker: 5 bytes pad to 8, 24 to 32 and 4096 to 4104. A text
  // that already fills its blocks gains a whole extra one.
  const size_t padded = (length + 8) & ~size_t{7};
  // Lua owns this scratch buffer and collects it, so nothing leaks if a later Lua call raises an
  // error.
  auto* out = static_cast<unsigned char*>(lua_newuserdata(L, padded));
  std::memcpy(out, text, length);
  out[length] = 0x80;
  // The count may be zero: a 7-byte text pads to 8, and the marker takes the last byte.
  std::memset(out + length + 1, 0, padded - length - 1);
  for (size_t at = 0; at < padded; at += 8) {
    DES_ecb_encrypt(reinterpret_cast<DES_cblock*>(out + at), reinterpret_cast<DES_cblock*>(out + at), &schedule,
                    DES_ENCRYPT);
  }
  lua_pushlstring(L, reinterpret_cast<const char*>(out), padded);
  return 1;
}

// Owns one Lua state. The member initialiser creates L before the constructor body uses it, and
// the destructor closes it on every way out of CallWithText, including the break after an error.
struct LuaFixture {
  lua_State* L = luaL_newstate();
  LuaFixture() {
    luaL_openlibs(L);
    lua_pushcfunction(L, luaopen_crypt);
    lua_call(L, 0, 1);
    lua_setglobal(L, "crypt");
    lua_pushcfunction(L, OpenSslDesEncode);
    lua_setglobal(L, "openssl_desencode");
  }
  ~LuaFixture() { lua_close(L); }
};

// Calls the global function `name`(key, text of `state.range(0)` bytes).
void CallWithText(benchmark::State& state, const char* name) {
  LuaFixture lua;
  lua_State* L = lua.L;
  const std::vector<unsigned char> text = Sample(static_cast<size_t>(state.range(0)));
  lua_getglobal(L, "crypt");
  lua_getfield(L, -1, name);
  // The crypt table has no openssl_desencode, so that name comes back nil and is replaced by the
  // global function. Either way the function ends up in the same stack slot.
  if (lua_isnil(L, -1)) {
    lua_pop(L, 1);
    lua_getglobal(L, name);
  }
  lua_pushlstring(L, reinterpret_cast<const char*>(kKey), 8);
  lua_pushlstring(L, reinterpret_cast<const char*>(text.data()), text.size());
  // The table is at 1, the function at 2, the key at 3 and the text at 4, so base is 1 and base +
  // 1 to base + 3 are the call's three values.
  const int base = lua_gettop(L) - 3;
  for (auto _ : state) {
    // lua_pcall consumes the function and its arguments, so copies are pushed and the originals
    // stay for the next round.
    for (int i = 1; i <= 3; ++i) lua_pushvalue(L, base + i);
    if (lua_pcall(L, 2, 1, 0) != 0) {
      state.SkipWithError(lua_tostring(L, -1));
      break;
    }
    lua_pop(L, 1);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void RawLuaDesEncode(benchmark::State& state) { CallWithText(state, "openssl_desencode"); }
void LuaDesEncode(benchmark::State& state) { CallWithText(state, "desencode"); }

BENCHMARK(RawDesEncrypt);
BENCHMARK(DesEncrypt);
BENCHMARK(RawDesDecrypt);
BENCHMARK(DesDecrypt);
BENCHMARK(RawDesKeySetup);
BENCHMARK(DesKeySetup);
// 24 bytes pad to 4 blocks, where key setup and call overhead weigh heavily; 4096 pad to 513,
// where block speed dominates. The sizes become name suffixes that the table in main looks up.
BENCHMARK(RawLuaDesEncode)->Arg(24)->Arg(4096);
BENCHMARK(LuaDesEncode)->Arg(24)->Arg(4096);

}  // namespace

#pragma GCC diagnostic pop

int main(int argc, char** argv) {
  bench::RunRecorder recorder;
  if (!recorder.RunAll(argc, argv)) return 1;
  std::printf("\nour DES time as a multiple of OpenSSL's (target <= 1.5)\n");
  // Label, our run, OpenSSL's run. The names must match the registered benchmarks, with the
  // argument after the slash. A printed 1.50x means ours takes half as long again.
  const char* const rows[][3] = {
      {"encrypt 4 KB", "DesEncrypt", "RawDesEncrypt"},
      {"decrypt 4 KB", "DesDecrypt", "RawDesDecrypt"},
      {"key setup", "DesKeySetup", "RawDesKeySetup"},
      {"desencode 24 B", "LuaDesEncode/24", "RawLuaDesEncode/24"},
      {"desencode 4 KB", "LuaDesEncode/4096", "RawLuaDesEncode/4096"},
  };
  for (const auto& row : rows) std::printf("  %-16s %6.2fx\n", row[0], recorder.Ratio(row[1], row[2]));
  benchmark::Shutdown();
  return 0;
}
