/*
 * Gives each lz4 test a Lua state with the shared helpers, the module and a generator for input
 * data. The file helpers and RunLz4 take plain names and resolve them through Path inside one
 * temporary folder, so bytes can go from Lua through a file to the command-line tool and back.
 */
#pragma once

// A Lua state with the lz4 module loaded as `lz4`, a scratch folder, and a
// runner for the `lz4` command-line tool.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "luamodules/lz4/Lz4.h"
#include "tests/engine/io/TempFolder.h"
#include "tests/luamodules/ByteFiles.h"
#include "tests/luamodules/LuaTestState.h"

namespace corvane_test {

class Lz4Fixture : public ::testing::Test {
 protected:
  void SetUp() override {
    lua.Preload("lz4", luaopen_lz4);
    ASSERT_EQ(lua.Run(kLuaTestHelpers), "");
    // sample steps x by a fixed recurrence from seed, or from 7 if none is given. When x is a
    // multiple of 5 it adds two raw bytes, otherwise a word. The last part can overshoot n, so the
    // result is cut.
    ASSERT_EQ(lua.Run(R"(
      lz4 = require "lz4"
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
    ASSERT_FALSE(dir.path().empty());
  }

  std::string Path(const std::string& name) const { return (dir / name).string(); }

  void WriteFile(const std::string& name, const std::string& bytes) const { WriteWholeFile(Path(name), bytes); }
  std::string ReadFile(const std::string& name) const { return ReadWholeFile(Path(name)); }
  // Runs `lz4 <args> in out`; true on exit status 0.
  bool RunLz4(const std::string& args, const std::string& in, const std::string& out) const {
    // -f lets the tool overwrite its output, which tests need because they reuse one output name
    // in a loop.
    const std::string command = "lz4 -q -f " + args + " '" + Path(in) + "' '" + Path(out) + "' 2>/dev/null";
    return std::system(command.c_str()) == 0;
  }

  LuaTestState lua;
  engine::testing::TempFolder dir;
};

}  // namespace corvane_test
