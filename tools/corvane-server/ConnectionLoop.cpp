/*
 * Runs one connection through a bounded series of requests and drops clients that miss the request
 * deadline. Run arms the deadline before Open, so the handshake spends from the first request's
 * time, and arms it again for a later request once its bytes are there. The stream records a
 * missed deadline, and Run turns that into DropLate.
 */
#include "tools/corvane-server/ConnectionLoop.h"

#include "tools/corvane-server/RequestLog.h"

namespace corvane::server {
namespace {
using Clock = ConnectionStream::Clock;

// Gives 10000 ms as "10" and 1500 ms as "1.500000".
std::string Seconds(std::chrono::milliseconds duration) {
  const auto count = duration.count();
  return count % 1000 == 0 ? std::to_string(count / 1000) : std::to_string(count / 1000.0);
}

}  // namespace

ConnectionLoop::ConnectionLoop(Limits limits, std::function<bool()> stopping, RequestLog* log)
    : limits_(limits), stopping_(std::move(stopping)), log_(log) {}

bool ConnectionLoop::Run(ConnectionStream& stream, const Process& process) const {
  const auto started = Clock::now();
  stream.ArmDeadline(started + limits_.request);
  if (!stream.Open()) {
    if (stream.TimedOut()) DropLate(stream, false);  // no answer before the handshake is done
    return false;
  }
  for (size_t served = 0; served < limits_.requestsPerConnection; ++served) {
    const bool first = served == 0;
    // The first wait counts from the connection's start and ends at the earlier limit: 5 s with
    // the defaults of 5 s idle and 10 s per request.
    const auto idleUntil = first ? std::min(started + limits_.keepAlive, started + limits_.request)
                                 : Clock::now() + limits_.keepAlive;
    if (!stream.WaitForRequest(idleUntil, stopping_)) return true;  // idle: close quietly
    if (!first) stream.ArmDeadline(Clock::now() + limits_.request);
    bool closed = false;
    const bool last = served + 1 == limits_.requestsPerConnection;
    const bool ok = process(stream, last, closed);
    // Looked at before ok and closed, because a read cut off by the deadline may have made process
    // report either value.
    if (stream.TimedOut()) {
      DropLate(stream, true);
      return false;
    }
    if (!ok || closed) return ok;
  }
  return true;
}

void ConnectionLoop::DropLate(ConnectionStream& stream, bool answer) const {
  std::string ip = "?";
  int port = 0;
  // The placeholders "?" and 0 stay if the peer's address cannot be read.
  stream.get_remote_ip_and_port(ip, port);
  if (answer) {
    const std::string body = "408 Request Timeout\n";
    stream.AnswerTimeout("HTTP/1.1 408 Request Timeout\r\nServer: corvane-server\r\nConnection: close\r\n"
                         "Content-Type: text/plain;charset=utf-8\r\nContent-Length: " +
                         std::to_string(body.size()) + "\r\n\r\n" + body);
  }
  if (log_ != nullptr) {
    log_->Write("timeout: dropped " + ip + ":" + std::to_string(port) + ", " +
                (answer ? "request" : "TLS handshake") + " not complete within " + Seconds(limits_.request) + " s" +
                (answer ? ", answered 408" : ""));
  }
}

}  // namespace corvane::server
