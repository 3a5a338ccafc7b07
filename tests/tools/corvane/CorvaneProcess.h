#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <string>

namespace corvanetest {

struct RunResult {
  int status = -1;
  std::string output;
};

// Runs the built corvane binary with `args`, stdout and stderr together.
// The child gets a home, data home and temporary folder of its own under
// the test's temporary directory, removed afterwards, so a run without
// --data-dir never writes into the real home folder.
inline RunResult RunCorvane(const std::string& args) {
  namespace fs = std::filesystem;
  static std::atomic<int> runs{0};
  const fs::path sandbox =
      fs::temp_directory_path() / ("corvane-sandbox-" + std::to_string(::getpid()) + "-" + std::to_string(runs++));
  fs::remove_all(sandbox);
  fs::create_directories(sandbox / "home");
  fs::create_directories(sandbox / "tmp");
  const std::string command = "env HOME='" + (sandbox / "home").string() + "' XDG_DATA_HOME= TMPDIR='" +
                              (sandbox / "tmp").string() + "' " + std::string(CORVANE_BINARY_DIR) +
                              "/tools/corvane/corvane " + args + " 2>&1";
  RunResult result;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    std::array<char, 4096> buffer{};
    size_t n = 0;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) result.output.append(buffer.data(), n);
    const int raw = pclose(pipe);
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  }
  fs::remove_all(sandbox);
  return result;
}

}  // namespace corvanetest
