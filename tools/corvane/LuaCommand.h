#pragma once

#include <string>
#include <vector>

namespace corvane {

struct LuaCommandOptions {
  std::string script;             // path of the script to run
  std::vector<std::string> args;  // arg[1..n] and the chunk's `...`
  std::string interpreter;        // arg[-1]
};

// `corvane lua FILE [ARGS...]`: runs one script in a headless runtime with
// every native module and binding opened (engine, input, preferences and the
// host's types), `arg` set as the standalone interpreter sets it.
// Preferences live in $CORVANE_DATA_DIR when it is set, otherwise in a
// temporary folder removed when the script ends.
class LuaCommand {
 public:
  explicit LuaCommand(LuaCommandOptions options) : options_(std::move(options)) {}

  // 0 when the script ends normally; 1 with the error and traceback on
  // stderr when it raises (or cannot be read). `os.exit(n)` ends the
  // process with n directly.
  int Run();

  // Handles `argv` after "lua": FILE [ARGS...] or --help. Returns the exit status.
  static int Main(int argc, char** argv);

 private:
  LuaCommandOptions options_;
};

}  // namespace corvane
