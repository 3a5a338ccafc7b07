#pragma once

// Shared fixture for the pb suites: schemas compiled by protoc at test time,
// protoc --encode/--decode as the peer, and a Lua state with pb loaded.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

#include "luamodules/pb/Pb.h"
#include "tests/luamodules/LuaTestState.h"

namespace corvane_test {

inline std::string PbFixtureDir() { return CORVANE_SOURCE_DIR "/tests/luamodules/pb/fixtures"; }

// One scratch folder per test process under $TMPDIR (or the system default),
// removed with its contents when the process exits.
class PbScratchFolder {
 public:
  PbScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "corvane-pb-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~PbScratchFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  PbScratchFolder(const PbScratchFolder&) = delete;
  PbScratchFolder& operator=(const PbScratchFolder&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

inline std::string PbTempDir() {
  static const PbScratchFolder folder;
  return folder.path();
}

inline std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void WriteWholeFile(const std::string& path, const std::string& data) {
  std::ofstream out(path, std::ios::binary);
  out << data;
}

// Runs protoc with -I set to `includeDir`; "" on success, else the command.
inline std::string RunProtoc(const std::string& includeDir, const std::string& args) {
  const std::string command = "protoc -I " + includeDir + " " + args + " 2>" + PbTempDir() + "/protoc.err";
  if (std::system(command.c_str()) != 0) return command + ": " + ReadWholeFile(PbTempDir() + "/protoc.err");
  return "";
}

// FileDescriptorSet of every fixture schema, compiled once per run.
inline const std::string& FixtureSchema() {
  static const std::string bytes = [] {
    const std::string out = PbTempDir() + "/fixtures.pb";
    const std::string error =
        RunProtoc(PbFixtureDir(), "--include_imports --descriptor_set_out=" + out + " game.proto legacy.proto");
    EXPECT_EQ(error, "");
    return ReadWholeFile(out);
  }();
  return bytes;
}

// protoc --encode of a text-format message.
inline std::string ProtocEncode(const std::string& proto, const std::string& type, const std::string& text) {
  const std::string in = PbTempDir() + "/encode.txt";
  const std::string out = PbTempDir() + "/encode.bin";
  WriteWholeFile(in, text);
  const std::string error = RunProtoc(PbFixtureDir(), "--encode=" + type + " " + proto + " <" + in + " >" + out);
  EXPECT_EQ(error, "");
  return ReadWholeFile(out);
}

// protoc --decode to text format.
inline std::string ProtocDecode(const std::string& proto, const std::string& type, const std::string& bytes) {
  const std::string in = PbTempDir() + "/decode.bin";
  const std::string out = PbTempDir() + "/decode.txt";
  WriteWholeFile(in, bytes);
  const std::string error = RunProtoc(PbFixtureDir(), "--decode=" + type + " " + proto + " <" + in + " >" + out);
  EXPECT_EQ(error, "");
  return ReadWholeFile(out);
}

// Lua helpers every suite uses: deq(a, b) compares tables deeply.
inline constexpr const char* kPbPrelude = R"lua(
pb = require "pb"
function deq(a, b, path)
  path = path or "value"
  if type(a) ~= type(b) then
    error(path .. ": " .. tostring(a) .. " (" .. type(a) .. ") ~= " .. tostring(b) .. " (" .. type(b) .. ")", 0)
  end
  if type(a) ~= "table" then
    if a ~= b then error(path .. ": " .. tostring(a) .. " ~= " .. tostring(b), 0) end
    return
  end
  for k, v in pairs(a) do deq(v, b[k], path .. "." .. tostring(k)) end
  for k in pairs(b) do
    if a[k] == nil then error(path .. "." .. tostring(k) .. " only on the right", 0) end
  end
end
function errorof(f, ...)
  local ok, message = pcall(f, ...)
  assert(not ok, "call succeeded")
  return tostring(message)
end
)lua";

class PbTest : public ::testing::Test {
 protected:
  void SetUp() override {
    lua.Preload("pb", luaopen_pb);
    lua.SetGlobalString("schema", FixtureSchema());
    ASSERT_EQ(lua.Run(kPbPrelude), "");
    ASSERT_EQ(lua.Run("assert(pb.load(schema))"), "");
  }

  LuaTestState lua;
};

}  // namespace corvane_test
