/*
 * Runs the server binary as a child process for a test, with a temporary directory that holds
 * port.json, written by the child and polled here, and output.log, which captures its stdout and
 * stderr. Construction goes through Start, which forks, and WaitUntilAnswering, which learns the
 * ports; when either fails, Stop clears up what is left. pid_ is the shared state: it is above 0
 * from a successful fork until the child has been reaped, and then goes back to -1. The log
 * readers work on the file, so they can still be used after the child has ended.
 */
#include "tests/support/ServerProcess.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <arpa/inet.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace corvane::test {
namespace {
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// mkdtemp replaces the six X characters in place, so the pattern must be a writable string and
// afterwards is the result. An empty answer means failure, and the constructor then starts
// nothing.
std::string MakeWorkDir() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/corvane-server-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) return {};
  return pattern;
}

// A file that cannot be opened reads as an empty string. WaitUntilAnswering relies on this while
// port.json does not exist yet.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Connects and closes without sending a byte, so the check is the same for HTTP and HTTPS ports.
bool CanConnect(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return ok;
}

}  // namespace

ServerProcess::ServerProcess(ServerOptions options) : options_(std::move(options)) {
  workDir_ = MakeWorkDir();
  // After a timeout the child is still running and Stop ends it; after an early exit pid_ is
  // already -1 and Stop does nothing.
  if (!workDir_.empty() && !Start()) Stop();
}

ServerProcess::~ServerProcess() {
  // The child goes first because it writes into the directory removed below.
  Stop();
  if (!workDir_.empty()) {
    std::error_code ignored;
    fs::remove_all(workDir_, ignored);
  }
}

std::string ServerProcess::BinaryPath() { return CORVANE_SERVER_BINARY; }

std::string ServerProcess::BaseUrl() const {
  // Start passes the certificate switches under the same condition; change both together or the
  // scheme will not match the server.
  const bool tls = !options_.certFile.empty() && !options_.keyFile.empty();
  return std::string(tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) + "/";
}

std::string ServerProcess::Url(const std::string& path) const {
  return BaseUrl() + (path.starts_with("/") ? path.substr(1) : path);
}

bool ServerProcess::Start() {
  std::vector<std::string> args = {BinaryPath(), "--host", "127.0.0.1", "--port", std::to_string(options_.port),
                                   "--content", options_.contentDir, "--port-file", workDir_ + "/port.json",
                                   "--control"};
  if (!options_.certFile.empty() && !options_.keyFile.empty()) {
    args.insert(args.end(), {"--cert", options_.certFile, "--key", options_.keyFile});
  }
  args.insert(args.end(), options_.extraArgs.begin(), options_.extraArgs.end());
  // argv points into the strings of args, so args must not change from here on. Both this and
  // outputPath are built before the fork because the child must not allocate.
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const std::string outputPath = workDir_ + "/output.log";

  // Read before the fork so that the child can notice a parent that died before prctl took effect;
  // no death signal would come for that.
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    // Only async-signal-safe calls until exec: the test process has threads.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(127);
    const int out = ::open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND, 0644);
    if (out >= 0) {
      dup2(out, STDOUT_FILENO);
      dup2(out, STDERR_FILENO);
    }
    execv(argv[0], argv.data());
    // Reached only when execv failed. _exit skips the exit handlers and stdio buffers copied from
    // the test process.
    _exit(127);
  }
  pid_ = pid;
  return WaitUntilAnswering();
}

// Each round looks for an early exit, then for the port file, then tries to connect. A timeout
// leaves pid_ set, so the caller still has to stop the child.
bool ServerProcess::WaitUntilAnswering() {
  const auto deadline = Clock::now() + std::chrono::seconds(15);
  while (Clock::now() < deadline) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;  // exited: the reason is in Output()
      return false;
    }
    if (port_ == 0) {
      // The server writes the file atomically once it is bound.
      const auto parsed = nlohmann::json::parse(ReadFile(workDir_ + "/port.json"), nullptr, false);
      // With exceptions off, missing or unreadable JSON gives a discarded value, which is not an
      // object, so the next round tries again.
      if (parsed.is_object()) {
        port_ = parsed.value("port", 0);
        controlPort_ = parsed.value("control_port", 0);
      }
    }
    // A control port of 0 means none was reported, and then the main port alone decides.
    if (port_ != 0 && CanConnect(port_) && (controlPort_ == 0 || CanConnect(controlPort_))) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

bool ServerProcess::Configure(const std::vector<std::string>& args, std::string* error) {
  if (!running() || controlPort_ == 0) {
    if (error != nullptr) *error = "server not running";
    return false;
  }
  httplib::Client client("127.0.0.1", controlPort_);
  client.set_connection_timeout(5);
  client.set_read_timeout(10);
  const auto result = client.Post("/configure", nlohmann::json(args).dump(), "application/json");
  // No result means that the exchange itself failed; a status other than 200 is the server's
  // refusal, with the reason in the body.
  if (!result) {
    if (error != nullptr) *error = "control request failed: " + httplib::to_string(result.error());
    return false;
  }
  if (result->status != 200) {
    if (error != nullptr) *error = result->body;
    return false;
  }
  return true;
}

std::string ServerProcess::Output() const { return ReadFile(workDir_ + "/output.log"); }

// On timeout this answers the lines it has, possibly fewer than atLeast. With atLeast 0 it reads
// once and does not wait.
std::vector<std::string> ServerProcess::RequestLines(std::size_t atLeast) const {
  const auto deadline = Clock::now() + std::chrono::seconds(5);
  std::vector<std::string> lines = ReadRequestLines();
  while (lines.size() < atLeast && Clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    lines = ReadRequestLines();
  }
  return lines;
}

bool ServerProcess::WaitForRequestLine(std::string_view text) const {
  const auto deadline = Clock::now() + std::chrono::seconds(5);
  do {
    for (const std::string& line : ReadRequestLines())
      if (line.find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  } while (Clock::now() < deadline);
  return false;
}

std::vector<std::string> ServerProcess::ReadRequestLines() const {
  std::vector<std::string> lines;
  std::istringstream in(Output());
  std::string line;
  while (std::getline(in, line)) {
    // Request lines start with the method; the rest are notices.
    const auto space = line.find(' ');
    if (space == std::string::npos) continue;
    const std::string word = line.substr(0, space);
    if (word == "GET" || word == "HEAD" || word == "POST" || word == "PUT" || word == "DELETE" ||
        word == "OPTIONS" || word == "PATCH") {
      lines.push_back(line);
    }
  }
  return lines;
}

void ServerProcess::Stop() {
  // The guard matters: kill() with 0 or -1 would signal a whole group of processes instead of one
  // child.
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  const auto deadline = Clock::now() + std::chrono::seconds(5);
  int status = 0;
  while (Clock::now() < deadline) {
    // Polling instead of a blocking wait lets the deadline pass on to Kill when the child ignores
    // SIGTERM.
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  Kill();
}

void ServerProcess::Kill() {
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  int status = 0;
  // A blocking wait is fine here since SIGKILL cannot be caught; it also reaps the child so that
  // no zombie stays.
  waitpid(pid_, &status, 0);
  pid_ = -1;
}

}  // namespace corvane::test
