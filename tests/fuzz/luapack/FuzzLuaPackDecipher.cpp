// Feeds random buffers to the script-pack cipher and checks its round trips:
// a plain buffer deciphers to itself, an enciphered one enciphers back to
// the same bytes, and enciphering then deciphering gives the input back.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "host/luahost/LuaPackCipher.h"

namespace {

[[noreturn]] void Broken(const char* what) {
  std::fprintf(stderr, "lua pack cipher: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  const std::span<const std::uint8_t> input(bytes, size);
  const Corvane::LuaPackCipher& cipher = Corvane::LuaPackCipher::Default();
  const std::vector<std::uint8_t> out = cipher.Decrypt(input);
  if (Corvane::LuaPackCipher::IsFileEncrypt(input)) {
    if (out.size() != size - Corvane::LuaPackCipher::kHeadTag.size()) Broken("payload size");
    const std::vector<std::uint8_t> again = cipher.Encrypt(out);
    if (!std::equal(again.begin(), again.end(), input.begin(), input.end())) Broken("decipher is not undone by encipher");
  } else if (!std::equal(out.begin(), out.end(), input.begin(), input.end())) {
    Broken("a plain buffer changed");
  }
  if (cipher.Decrypt(cipher.Encrypt(input)) != std::vector<std::uint8_t>(input.begin(), input.end())) {
    Broken("encipher is not undone by decipher");
  }
  // In place gives what a separate buffer gives.
  std::vector<std::uint8_t> inPlace(input.begin(), input.end());
  std::vector<std::uint8_t> apart(size);
  cipher.Apply(inPlace, inPlace);
  cipher.Apply(input, apart);
  if (inPlace != apart) Broken("in place differs");
  return 0;
}
