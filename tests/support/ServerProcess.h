#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace corvane::test {

// How to start corvane-server for a test. Every field maps to a command-line
// switch of the server (docs/corvane-server.md).
// The {} initialisers let callers name only what they set:
// ServerOptions{.contentDir = dir}.
struct ServerOptions {
  std::string contentDir{};  // --content; required
  std::string certFile{};    // --cert and --key: HTTPS when both are set
  std::string keyFile{};
  int port = 0;  // 0: a free loopback port chosen by the server
  // Further switches exactly as on the command line, e.g. {"--drop-after", "1000"}.
  std::vector<std::string> extraArgs{};
};

// The built corvane-server running on 127.0.0.1 for the lifetime of this
// object. The constructor returns once the server accepts connections (or
// failed to start: see running() and Output()). The destructor stops it.
// The child also dies with the test process, so a crashed test leaves no
// server behind; strictly, it dies with the thread that started it, so
// start servers from the test's own thread, not from a short-lived one.
class ServerProcess {
 public:
  explicit ServerProcess(ServerOptions options);
  ~ServerProcess();
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  bool running() const { return pid_ > 0; }
  int port() const { return port_; }
  // "http://127.0.0.1:<port>/" or "https://127.0.0.1:<port>/".
  std::string BaseUrl() const;
  // BaseUrl() + path without its leading "/".
  std::string Url(const std::string& path) const;

  // Changes the runtime switches of the running server (faults, --content),
  // using the command-line syntax, e.g. {"--drop-after", "100", "--fault-path", "*.bundle"}.
  // Switches not named keep their value; {"--clear-faults"} turns every fault off.
  // Answers false (with the server's reason in *error) when the server refused them.
  bool Configure(const std::vector<std::string>& args, std::string* error = nullptr);

  // Everything the server wrote so far: the start line and one line per request.
  std::string Output() const;
  // The request lines only ("GET /x 200 ..."), oldest first.
  // The server logs a request after its answer has gone out, so a client
  // that just got its answer may read the log before the line is there:
  // these wait (up to 5 s) for it.
  std::vector<std::string> RequestLines(std::size_t atLeast = 0) const;
  bool WaitForRequestLine(std::string_view text) const;

  // SIGTERM and wait; SIGKILL after a few seconds. Safe to call twice.
  void Stop();
  // SIGKILL at once, as if the machine lost power under the server.
  void Kill();

  // The server binary the tests run.
  static std::string BinaryPath();

 private:
  std::vector<std::string> ReadRequestLines() const;
  bool Start();
  bool WaitUntilAnswering();

  ServerOptions options_;
  std::string workDir_;  // port file and captured output
  pid_t pid_ = -1;
  int port_ = 0;
  int controlPort_ = 0;
};

}  // namespace corvane::test
