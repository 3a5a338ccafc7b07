#pragma once

#include <string>
#include <vector>

#include "tools/corvane-server/ServerSettings.h"

namespace CLI {
class App;
}

namespace corvane::server {

// One definition of the switches, shared by the command line and the
// control listener so both accept exactly the same syntax.
class ServerCommandLine {
 public:
  ServerCommandLine() = delete;

  // The switches that may change while running: --content and the faults.
  static void AddRuntimeOptions(CLI::App& app, RuntimeSettings& settings, bool& clearFaults);
  static void AddStartOptions(CLI::App& app, ServerSettings& settings);
  // The faults in what a client may trust for a resume: validators and range offsets.
  static void AddValidatorFaultOptions(CLI::App& app, FaultSettings& faults);

  // Applies `args` (no program name) to a copy of `current`; switches not
  // named keep their value. Answers false with the reason in `error`.
  static bool ApplyRuntimeArgs(const std::vector<std::string>& args, RuntimeSettings& current, std::string& error);

  // Checks a settings set as a whole (paths exist, values in range).
  static bool Validate(const RuntimeSettings& settings, std::string& error);
};

}  // namespace corvane::server
