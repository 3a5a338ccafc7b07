/*
 * Defines the server's switches and checks the runtime settings they fill. Options are split in
 * two groups: runtime ones, which ApplyRuntimeArgs can also apply to a running configuration, and
 * start ones such as ports and certificates. ApplyRuntimeArgs parses into a copy, has Validate
 * judge the whole result, and only then replaces the current settings. Parsing and validation
 * report problems as text in error, not by exception.
 */
#include "tools/corvane-server/ServerCommandLine.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdint>
#include <filesystem>

namespace corvane::server {
namespace {

// Long enough for any fault test, short enough that the times cannot wrap
// around in the clock arithmetic and silently not fault.
constexpr int64_t kMaxDelayMs = 3600 * 1000;
constexpr int64_t kMaxStallSeconds = 24 * 3600;

}  // namespace

// CLI11 keeps references to these variables and writes them while parsing, so settings and
// clearFaults must outlive the parse. A switch that is not given leaves its field unchanged, which
// lets a later configure change one fault and keep the others. This only registers --clear-faults;
// the caller has to do the clearing.
void ServerCommandLine::AddRuntimeOptions(CLI::App& app, RuntimeSettings& settings, bool& clearFaults) {
  FaultSettings& faults = settings.faults;
  app.add_option("--content", settings.contentDir, "Folder served at /: catalogs, bundles, images, update/ records");
  app.add_flag("--clear-faults", clearFaults, "Turn every fault off (applied before the other switches)");
  app.add_option("--fault-path", faults.faultPath, "Glob of request paths the faults hit (\"*\" crosses \"/\"; default \"*\")");
  app.add_option("--fault-times", faults.faultTimes, "Fault only the first N matching requests (0: all)");
  // The range check rejects bad values during parsing; Validate repeats the limits with the same
  // constants.
  app.add_option("--delay-ms", faults.delayMs, "Wait this many milliseconds before answering")
      ->check(CLI::Range(int64_t{0}, kMaxDelayMs));
  app.add_option("--rate", faults.rate, "Send bodies at most this many bytes per second (0: unlimited)");
  app.add_option("--stall-after", faults.stallAfter, "Send N body bytes, then nothing while holding the connection (-1: off)");
  app.add_option("--stall-seconds", faults.stallSeconds, "How long a stalled answer holds its connection before closing it")
      ->check(CLI::Range(int64_t{0}, kMaxStallSeconds));
  app.add_option("--drop-after", faults.dropAfter, "Send N body bytes, then close the connection (-1: off)");
  app.add_option("--error-status", faults.errorStatus, "Answer this status with an error page instead of the content (0: off)");
  AddValidatorFaultOptions(app, faults);
}

// Neither switch has a range check: a negative shift is meaningful, as it moves the start earlier.
void ServerCommandLine::AddValidatorFaultOptions(CLI::App& app, FaultSettings& faults) {
  app.add_option("--range-shift", faults.rangeShift,
                 "Answer a range N bytes off the asked start (negative: earlier), clipped to the file (0: off)");
  app.add_flag("--weak-etag", faults.weakEtag, "Send the ETag as a weak validator (W/\"...\")");
}

// Kept apart from the runtime options, so ApplyRuntimeArgs rejects these switches as unknown.
void ServerCommandLine::AddStartOptions(CLI::App& app, ServerSettings& settings) {
  app.add_option("--host", settings.host, "Address to listen on");
  app.add_option("--port", settings.port, "Port to listen on; 0 picks a free one")->check(CLI::Range(0, 65535));
  app.add_option("--port-file", settings.portFile, "Write the bound ports here as JSON once listening");
  auto* cert = app.add_option("--cert", settings.certFile, "PEM certificate (chain): serve HTTPS")->check(CLI::ExistingFile);
  auto* key = app.add_option("--key", settings.keyFile, "PEM private key of --cert")->check(CLI::ExistingFile);
  // Each needs the other, so giving only one of the pair is a parse error.
  cert->needs(key);
  key->needs(cert);
  app.add_option("--log", settings.logFile, "Also append request lines to this file");
  app.add_flag("--control", settings.control, "Open the control listener on a free loopback port");
  // Port 0 is refused here, unlike for --port, because --control already asks for a free port.
  app.add_option("--control-port", settings.controlPort, "Open the control listener on this loopback port")
      ->check(CLI::Range(1, 65535));
  app.add_option("--threads", settings.threads, "Connections served at once")->check(CLI::Range(2, 1024));
  app.add_option("--request-timeout", settings.requestSeconds,
                 "Seconds a whole request (head and body) may take to arrive; slower clients get 408 and are dropped")
      ->check(CLI::Range(1, 3600));
}

bool ServerCommandLine::ApplyRuntimeArgs(const std::vector<std::string>& args, RuntimeSettings& current,
                                         std::string& error) {
  // Work on a copy: the parser stores values as it goes, and a failure halfway must leave current
  // untouched.
  RuntimeSettings next = current;
  // Clearing comes before the other switches so "--clear-faults --drop-after 5"
  // means just that, whatever the order.
  if (std::find(args.begin(), args.end(), "--clear-faults") != args.end()) next.faults = FaultSettings{};
  // Only gives the parser a place to store the flag; the search in args above has already done the
  // clearing.
  bool clearFaults = false;
  CLI::App app{"corvane-server configure"};
  AddRuntimeOptions(app, next, clearFaults);
  // For "--drop-after 5" the vector is "5", "--drop-after", which CLI11 consumes from the back.
  std::vector<std::string> reversed(args.rbegin(), args.rend());  // CLI11 takes them last-first
  try {
    app.parse(reversed);
  } catch (const CLI::ParseError& failure) {
    error = failure.what();
    return false;
  }
  // Checks the merged result, so a configure call also fails if the content folder has
  // disappeared, even when --content is not among its arguments.
  if (!Validate(next, error)) return false;
  current = next;
  return true;
}

// Stops at the first problem and describes that one in error; on success error is left unchanged.
bool ServerCommandLine::Validate(const RuntimeSettings& settings, std::string& error) {
  std::error_code failure;
  // The error_code overload does not throw, so a folder that cannot be examined is reported as not
  // found.
  if (settings.contentDir.empty() || !std::filesystem::is_directory(settings.contentDir, failure)) {
    error = "content folder not found: \"" + settings.contentDir + "\"";
    return false;
  }
  const FaultSettings& faults = settings.faults;
  // Zero means off and is let through; otherwise 199 and 600 are the nearest values refused.
  if (faults.errorStatus != 0 && (faults.errorStatus < 200 || faults.errorStatus > 599)) {
    error = "--error-status must be 0 or 200..599, not " + std::to_string(faults.errorStatus);
    return false;
  }
  // For the two byte counts -1 is the off value and 0 is valid, so they are refused only from -2
  // down.
  if (faults.faultTimes < 0 || faults.delayMs < 0 || faults.rate < 0 || faults.stallSeconds < 0 ||
      faults.stallAfter < -1 || faults.dropAfter < -1) {
    error = "fault values must not be negative (-1 turns --stall-after and --drop-after off)";
    return false;
  }
  // The limits are 3600000 ms, one hour, and 86400 s, one day; both values themselves are still
  // accepted.
  if (faults.delayMs > kMaxDelayMs || faults.stallSeconds > kMaxStallSeconds) {
    error = "--delay-ms must be at most " + std::to_string(kMaxDelayMs) + " and --stall-seconds at most " +
            std::to_string(kMaxStallSeconds);
    return false;
  }
  // An empty glob matches only an empty path, so the faults would silently hit no ordinary
  // request.
  if (faults.faultPath.empty()) {
    error = "--fault-path must not be empty";
    return false;
  }
  return true;
}

}  // namespace corvane::server
