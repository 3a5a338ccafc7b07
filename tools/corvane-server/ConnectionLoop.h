#pragma once

#include <chrono>
#include <cstddef>
#include <functional>

#include "tools/corvane-server/ConnectionStream.h"

namespace corvane::server {

class RequestLog;

// Serves the requests of one connection in turn (keep-alive), each within
// a deadline for the whole request, head and body: on a fresh connection it
// runs from the start (TLS handshake included), on a kept-alive one from the
// first byte of the next request. A request not complete by then is
// answered 408 and the connection closed, so slow clients hold a worker for
// at most the deadline and everyone else is served after them.
class ConnectionLoop {
 public:
  struct Limits {
    std::chrono::milliseconds request{10000};   // whole request
    std::chrono::milliseconds keepAlive{5000};  // idle wait for the next request
    size_t requestsPerConnection = 5;
    ConnectionStream::Timeouts io;
  };
  // Reads and answers one request; the HTTP library's request processing.
  using Process = std::function<bool(ConnectionStream& stream, bool closeConnection, bool& connectionClosed)>;

  ConnectionLoop(Limits limits, std::function<bool()> stopping, RequestLog* log);

  const Limits& limits() const { return limits_; }
  // Serves until the client or the server ends the connection.
  bool Run(ConnectionStream& stream, const Process& process) const;

 private:
  // Logs the late client; `answer`: send it 408 first.
  void DropLate(ConnectionStream& stream, bool answer) const;

  Limits limits_;
  std::function<bool()> stopping_;
  RequestLog* log_;
};

}  // namespace corvane::server
