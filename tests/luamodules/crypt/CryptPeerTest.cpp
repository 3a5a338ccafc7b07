// DES, SHA-1, HMAC-SHA1 and Base64 checked against the openssl command line.

#include <cstdio>
#include <string>

#include "tests/engine/io/TempFolder.h"
#include "tests/luamodules/ByteFiles.h"
#include "tests/luamodules/crypt/CryptFixture.h"

namespace corvane_test {
namespace {

class CryptPeer : public CryptFixture {
 protected:
  void SetUp() override {
    CryptFixture::SetUp();
    ASSERT_FALSE(dir_.path().empty());
    // Bytes of every value, in lengths around block and padding edges.
    ASSERT_EQ(lua.Run(R"(
      texts = {}
      for _, n in ipairs({0, 1, 7, 8, 9, 15, 16, 63, 64, 65, 200}) do
        local t = {}
        for i = 1, n do t[i] = string.char((i * 37 + n) % 256) end
        texts[#texts + 1] = table.concat(t)
      end
    )"),
              "");
  }
  // Writes `input` to a file, runs `openssl <args>` with "@in" in `args`
  // standing for that file, and returns its stdout.
  std::string OpenSsl(std::string args, const std::string& input) {
    const std::string in = (dir_ / "in").string();
    WriteWholeFile(in, input);
    args.replace(args.find("@in"), 3, "'" + in + "'");
    const std::string command = "openssl " + args + " 2>/dev/null";
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
      char chunk[4096];
      size_t n = 0;
      while ((n = fread(chunk, 1, sizeof(chunk), pipe)) > 0) out.append(chunk, n);
      EXPECT_EQ(pclose(pipe), 0) << command;
    }
    return out;
  }

  int TextCount() { return std::stoi(lua.Eval("return tostring(#texts)")); }
  std::string Text(int i) { return lua.Eval("return texts[" + std::to_string(i) + "]"); }

  engine::testing::TempFolder dir_;
};

TEST_F(CryptPeer, DesMatchesOpenSsl) {
  const std::string des = "enc -des-ecb -provider legacy -provider default -K ";
  for (const char* key : {"3132333435363738", "0e329232ea6d0d73", "fffefdfcfbfaf9f8"}) {
    lua.SetGlobalString("key", key);
    for (int i = 1; i <= TextCount(); ++i) {
      const std::string text = Text(i);
      const std::string where = std::string(key) + " text " + std::to_string(i);
      // PKCS7 is openssl's own padding; ISO 7816-4 is padded here, then sent raw.
      const std::string ours = lua.Eval("return crypt.desencode(unhex(key), texts[" + std::to_string(i) + "], 1)");
      ASSERT_EQ(ours, OpenSsl(des + key + " -in @in", text)) << where;
      std::string padded = text + '\x80';
      padded.append((8 - padded.size() % 8) % 8, '\0');
      const std::string iso = lua.Eval("return crypt.desencode(unhex(key), texts[" + std::to_string(i) + "])");
      ASSERT_EQ(iso, OpenSsl(des + key + " -nopad -in @in", padded)) << where;
      ASSERT_EQ(OpenSsl(des + key + " -d -in @in", ours), text) << where;
    }
  }
}

TEST_F(CryptPeer, Sha1AndHmacSha1MatchOpenSsl) {
  for (int i = 1; i <= TextCount(); ++i) {
    const std::string index = std::to_string(i);
    const std::string sha = lua.Eval("return hex(crypt.sha1(texts[" + index + "]))");
    EXPECT_EQ(sha, OpenSsl("dgst -sha1 -r @in", Text(i)).substr(0, 40)) << i;
    // Keys below, at and above the 64-byte block (the long one is hashed first).
    for (int k : {2, 9, 10, 11}) {
      const std::string keyHex = lua.Eval("return hex(texts[" + std::to_string(k) + "])");
      const std::string mac = lua.Eval("return hex(crypt.hmac_sha1(texts[" + std::to_string(k) + "], texts[" + index + "]))");
      const std::string theirs = OpenSsl("mac -digest SHA1 -macopt hexkey:" + keyHex + " -in @in HMAC", Text(i));
      EXPECT_EQ(mac, lua.Eval("return (('" + theirs.substr(0, 40) + "'):lower())")) << i << " key " << k;
    }
  }
}

TEST_F(CryptPeer, Base64MatchesOpenSsl) {
  for (int i = 1; i <= TextCount(); ++i) {
    const std::string index = std::to_string(i);
    const std::string text = Text(i);
    EXPECT_EQ(lua.Eval("return crypt.base64encode(texts[" + index + "])"), OpenSsl("base64 -A -in @in", text)) << i;
    // openssl breaks lines every 64 characters; inner breaks are skipped, the
    // final one would start an incomplete group.
    std::string wrapped = OpenSsl("base64 -in @in", text);
    while (!wrapped.empty() && wrapped.back() == '\n') wrapped.pop_back();
    lua.SetGlobalString("wrapped", wrapped);
    EXPECT_EQ(lua.Eval("return crypt.base64decode(wrapped)"), text) << i;
  }
}

}  // namespace
}  // namespace corvane_test
