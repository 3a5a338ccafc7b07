#pragma once

// A Lua state with the lz4 module loaded as `lz4`, a scratch folder, and a
// runner for the `lz4` command-line tool.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "luamodules/lz4/Lz4.h"
#include "tests/luamodules/LuaTestState.h"

namespace corvane_test {

class Lz4Fixture : public ::testing::Test {
 protected:
  void SetUp() override {
    lua.Preload("lz4", luaopen_lz4);
    ASSERT_EQ(lua.Run(R"(
      lz4 = require "lz4"
      -- The error text of a call that must fail, without its position prefix.
      function try(f, ...)
        local ok, err = pcall(f, ...)
        assert(not ok, "accepted")
        return (tostring(err):gsub("^[^:]*:%d+: ", ""))
      end
      function hex(s) return (s:gsub(".", function(c) return string.format("%02X", c:byte()) end)) end
      -- Deterministic, partly compressible bytes: words from a small
      -- vocabulary mixed with noise.
      function sample(n, seed)
        local words = {"tile", "crate", "isometric", "coin ", "\0\1\2", "lua", "zz"}
        local parts, size, x = {}, 0, seed or 7
        while size < n do
          x = (x * 1103515245 + 12345) % 2147483648
          local part = (x % 5 == 0) and string.char(x % 251, (x / 256) % 256) or words[x % #words + 1]
          parts[#parts + 1] = part
          size = size + #part
        end
        return table.concat(parts):sub(1, n)
      end
    )"),
              "");
    char pattern[] = "/tmp/corvane-lz4-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  std::string Path(const std::string& name) const { return (dir / name).string(); }

  void WriteFile(const std::string& name, const std::string& bytes) const {
    std::ofstream(Path(name), std::ios::binary) << bytes;
  }
  std::string ReadFile(const std::string& name) const {
    std::ifstream in(Path(name), std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }
  // Runs `lz4 <args> in out`; true on exit status 0.
  bool RunLz4(const std::string& args, const std::string& in, const std::string& out) const {
    const std::string command = "lz4 -q -f " + args + " '" + Path(in) + "' '" + Path(out) + "' 2>/dev/null";
    return std::system(command.c_str()) == 0;
  }

  LuaTestState lua;
  std::filesystem::path dir;
};

}  // namespace corvane_test
