// Known answers for every crypt function, DES padding round trips, the
// Diffie-Hellman agreement and the error texts.

#include <string>

#include "tests/luamodules/crypt/CryptFixture.h"

namespace corvane_test {
namespace {

using Crypt = CryptFixture;

// The calls return raw bytes, so the loop wraps them in hex(), here the module's lowercase codec.
// If a call raises, Eval returns text starting with "ERROR: ", which fails that row and lets the
// loop go on.
TEST_F(Crypt, KnownAnswers) {
  struct Case {
    const char* call;
    const char* hex;
  };
  // Diffie-Hellman numbers are 8 bytes, lowest first: exponent 1 gives 5, exponent 2 gives 25,
  // written 19 and seven zero bytes. The first two dhsecret rows swap the exponents and must give
  // one secret. xor_str repeats its key: abcde with bytes 1, 2 becomes 61^01, 62^02, 63^01, 64^02,
  // 65^01 = 6060626664. An 8-byte text encrypts to 16 bytes because a full padding block follows,
  // so the first desencode row compares only sub(1, 8).
  const Case cases[] = {
      {"crypt.hashkey('')", "05150000a7c6674e"},
      {"crypt.hashkey('a')", "06b602004d00f5ae"},
      {"crypt.hashkey('hello')", "9930920fcbef1867"},
      {"crypt.hashkey('quibrel')", "99bcc31674c99c94"},
      {"crypt.hmac64(unhex('0102030405060708'), unhex('090a0b0c0d0e0f10'))", "b2bc505d203ccd3a"},
      {"crypt.hmac64(unhex('090a0b0c0d0e0f10'), unhex('0102030405060708'))", "c9caa6f49452dd9d"},
      {"crypt.hmac64_md5(unhex('0102030405060708'), unhex('090a0b0c0d0e0f10'))", "33c6841238e3ffd2"},
      {"crypt.hmac_hash(unhex('0102030405060708'), 'hello')", "7a3851a6280017c1"},
      {"crypt.dhexchange(unhex('0100000000000000'))", "0500000000000000"},
      {"crypt.dhexchange(unhex('0200000000000000'))", "1900000000000000"},
      {"crypt.dhexchange(unhex('0102030405060708'))", "984e1418283235ed"},
      {"crypt.dhexchange(unhex('1122334455667788'))", "212931c0f9a45318"},
      {"crypt.dhsecret(crypt.dhexchange(unhex('1122334455667788')), unhex('0102030405060708'))", "6355fa240e97a513"},
      {"crypt.dhsecret(crypt.dhexchange(unhex('0102030405060708')), unhex('1122334455667788'))", "6355fa240e97a513"},
      // A base at or above the modulus: P^1 = 0 and (P + 1)^x = 1 mod P.
      {"crypt.dhsecret(unhex('c5ffffffffffffff'), unhex('0100000000000000'))", "0000000000000000"},
      {"crypt.dhsecret(unhex('c6ffffffffffffff'), unhex('0900000000000000'))", "0100000000000000"},
      {"crypt.desencode(unhex('133457799bbcdff1'), unhex('0123456789abcdef')):sub(1, 8)", "85e813540f0ab405"},
      {"crypt.desencode('12345678', '')", "8d3d438a718b4510"},
      {"crypt.desencode('12345678', '', crypt.padding.pkcs7)", "feb959b7d4642fcb"},
      {"crypt.desencode('12345678', 'hello')", "7e38177924357156"},
      {"crypt.desencode('12345678', 'hello', 1)", "ba16c6a0257125af"},
      {"crypt.desencode('12345678', '12345678')", "96d0028878d58c898d3d438a718b4510"},
      {"crypt.desencode(unhex('0102030405060708'), 'hello world')", "2107cfa5c0c7de8bf7e3db09742aab89"},
      {"crypt.sha1('abc')", "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {"crypt.hmac_sha1('key', 'The quick brown fox jumps over the lazy dog')",
       "de7c9b85b8b78aa6bc8a7a36f70a90701c9db4d9"},
      {"crypt.hmac_sha1('', '')", "fbdb1d1b18aa6c08324b7d64b71fb76370690e1d"},
      {"crypt.xor_str('abcde', '\\1\\2')", "6060626664"},
      {"crypt.xor_str('', 'k')", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(lua.Eval(std::string("return hex(") + c.call + ")"), c.hex) << c.call;
  }
  // Pins the numbers behind the padding names, since rows here and in the error test pass a bare 1
  // for PKCS7.
  EXPECT_EQ(lua.Eval("return crypt.padding.iso7816_4 .. ',' .. crypt.padding.pkcs7"), "0,1");
}

TEST_F(Crypt, TextCodecs) {
  struct Case {
    const char* call;
    const char* result;
  };
  // Three bytes fill four characters, so 255, 254, 253 give //79 and the remaining 0 gives AA==.
  // The decoder skips blanks, line breaks, tabs and '-', and takes padded groups in sequence: Zg==
  // and Zm8= give f and fo, joined as ffo. The last row turns its comparison into 'ok' because
  // Eval yields an empty string for a boolean.
  const Case cases[] = {
      {"crypt.base64encode('')", ""},
      {"crypt.base64encode('f')", "Zg=="},
      {"crypt.base64encode('fo')", "Zm8="},
      {"crypt.base64encode('foo')", "Zm9v"},
      {"crypt.base64encode('\\255\\254\\253\\0')", "//79AA=="},
      {"crypt.base64decode('Zm 8=')", "fo"},
      {"crypt.base64decode('Z\\nm\\t9-v')", "foo"},
      {"crypt.base64decode('Zg==Zm8=')", "ffo"},
      {"crypt.base64decode('')", ""},
      {"crypt.hexencode('\\0\\171\\255')", "00abff"},
      {"crypt.hexdecode('00abff') == '\\0\\171\\255' and 'ok'", "ok"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(lua.Eval(std::string("return ") + c.call), c.result) << c.call;
  }
}

TEST_F(Crypt, DesRoundTripsEveryLengthInBothPaddings) {
  // The text is n bytes long: n % 3 zeros, then a multiple of three bytes from a repeated 80 78 00
  // pattern. Non-empty texts therefore end in a zero byte, and from n = 3 on they contain 80 as
  // well. Both look like ISO padding, so decoding must strip just the marker that was added. The
  // cipher length is the next multiple of 8 above n: 7 gives 8, but 8 gives 16.
  EXPECT_EQ(lua.Run(R"(
    local key = unhex("0e329232ea6d0d73")
    for n = 0, 17 do
      local text = string.rep("\0", n % 3) .. ("\128x\0"):rep(6):sub(1, n - n % 3)
      for _, padding in ipairs({crypt.padding.iso7816_4, crypt.padding.pkcs7}) do
        local cipher = crypt.desencode(key, text, padding)
        assert(#cipher == math.floor((n + 8) / 8) * 8, "length " .. n)
        assert(crypt.desdecode(key, cipher, padding) == text, "length " .. n .. " padding " .. padding)
      end
    end
  )"),
            "");
}

// Both secrets come from the same two exponents applied in opposite order, so they must be equal.
// The seen table, keyed by the bytes of a, also fails the test if that key repeats within the 50
// rounds.
TEST_F(Crypt, DiffieHellmanAgreesOnRandomKeys) {
  EXPECT_EQ(lua.Run(R"(
    local seen = {}
    for _ = 1, 50 do
      local a, b = crypt.randomkey(), crypt.randomkey()
      assert(#a == 8 and not seen[a], "fresh 8-byte keys")
      seen[a] = true
      local s1 = crypt.dhsecret(crypt.dhexchange(a), b)
      local s2 = crypt.dhsecret(crypt.dhexchange(b), a)
      assert(s1 == s2 and #s1 == 8)
    end
  )"),
            "");
}

// A row holds a function and its arguments, not a call, so that try can run it under pcall. Nested
// desencode calls are evaluated before that and must succeed. If the input is accepted, try itself
// raises and the row fails.
TEST_F(Crypt, BadInputsRaise) {
  struct Case {
    const char* call;
    const char* error;
  };
  // Some PKCS7 rows encrypt a chosen plain block and cut off the padding block: a last byte of 9
  // exceeds the block size, and an ending of 3 2 3 claims three padding bytes although one is 2.
  // Zh== fails because h is 100001 and its low four bits, which belong to no byte, must be zero;
  // g, 100000, would pass.
  const Case cases[] = {
      {"crypt.desencode, '1234567', 'x'", "Invalid key size 7, need 8 bytes"},
      {"crypt.desdecode, '123456789', string.rep('x', 8)", "Invalid key size 9, need 8 bytes"},
      {"crypt.desencode, '12345678', 'x', 2", "Invalid padding mode 2"},
      {"crypt.desdecode, '12345678', '', 0", "Invalid des crypt text length 0"},
      {"crypt.desdecode, '12345678', 'abcdefghi'", "Invalid des crypt text length 9"},
      // Valid cipher text whose plain block has no ISO marker / bad PKCS7 bytes.
      {"crypt.desdecode, '12345678', crypt.desencode('12345678', '1234567', 1)", "Invalid des crypt text"},
      {"crypt.desdecode, '12345678', crypt.desencode('12345678', '1234567\\9', 1):sub(1, 8), 1",
       "Invalid des crypt text"},
      {"crypt.desdecode, '12345678', crypt.desencode('12345678', 'abc\\3\\3\\3\\2\\3', 1):sub(1, 8), 1",
       "Invalid des crypt text"},
      {"crypt.desdecode, '12345678', crypt.desencode('12345678', '\\128\\0\\0\\0\\0\\0\\0\\0'):sub(9), 1",
       "Invalid des crypt text"},
      {"crypt.desdecode, '12345678', crypt.desencode('12345678', string.rep('\\0', 8)):sub(1, 8)",
       "Invalid des crypt text"},
      {"crypt.hexdecode, 'abc'", "Invalid hex text size 3"},
      {"crypt.hexdecode, 'AB'", "Invalid hex text"},
      {"crypt.hexdecode, '0g'", "Invalid hex text"},
      {"crypt.base64decode, 'Zm8=\\n'", "Invalid base64 text"},
      {"crypt.base64decode, 'Zm8'", "Invalid base64 text"},
      {"crypt.base64decode, 'Zh=='", "Invalid base64 text"},
      {"crypt.base64decode, 'Zm9='", "Invalid base64 text"},
      {"crypt.base64decode, 'Z=m8'", "Invalid base64 text"},
      {"crypt.base64decode, '===='", "Invalid base64 text"},
      {"crypt.base64decode, ' '", "Invalid base64 text"},
      {"crypt.base64decode, 'Zm9v_'", "Invalid base64 text"},
      {"crypt.xor_str, 'abc', ''", "Can't xor empty string"},
      {"crypt.hmac64, 'short', '12345678'", "Invalid uint64 x"},
      {"crypt.hmac64, '12345678', 'short'", "Invalid uint64 y"},
      {"crypt.hmac64_md5, '123456789', '12345678'", "Invalid uint64 x"},
      {"crypt.hmac_hash, 'key', 'text'", "Invalid uint64 key"},
      {"crypt.dhexchange, 'seven77'", "Invalid dh uint64 key"},
      {"crypt.dhexchange, string.rep('\\0', 8)", "Can't be 0"},
      {"crypt.dhsecret, '1234567', '12345678'", "Invalid uint64 x"},
      {"crypt.dhsecret, '12345678', string.rep('\\0', 8)", "Can't be 0"},
      {"crypt.dhsecret, string.rep('\\0', 8), '12345678'", "Can't be 0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(lua.Eval(std::string("return try(") + c.call + ")"), c.error) << c.call;
  }
}

}  // namespace
}  // namespace corvane_test
