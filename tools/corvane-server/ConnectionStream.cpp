/*
 * Puts a buffered, non-blocking socket under the HTTP library's stream interface, with a time
 * limit on each wait. Reads go through Fill into one buffer and are handed out from there, while
 * KeepHead copies the request head as it passes. Receive and Send do single attempts and report
 * what they lack; Fill and WriteSome turn that into a poll and a retry, so a subclass can replace
 * the transport and keep the timing. A read that fails at the deadline sets timedOut_, which mutes
 * write but not AnswerTimeout.
 */
#include "tools/corvane-server/ConnectionStream.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace corvane::server {
namespace {

constexpr size_t kBufferSize = 16 * 1024;
// The library refuses longer heads anyway.
constexpr size_t kMaxHead = 64 * 1024;

// Leaves ip and port as they were on failure, so callers can preset fallbacks.
void AddressOf(const sockaddr_storage& address, socklen_t length, std::string& ip, int& port) {
  char host[NI_MAXHOST] = "";
  char service[NI_MAXSERV] = "";
  if (getnameinfo(reinterpret_cast<const sockaddr*>(&address), length, host, sizeof host, service, sizeof service,
                  NI_NUMERICHOST | NI_NUMERICSERV) != 0) {
    return;
  }
  ip = host;
  port = std::atoi(service);
}

}  // namespace

ConnectionStream::ConnectionStream(socket_t sock, Timeouts timeouts)
    : sock_(sock), timeouts_(timeouts), buffer_(kBufferSize) {
  // Every wait is a poll with its own limit; no call may block past it.
  const int flags = ::fcntl(sock_, F_GETFL, 0);
  if (flags >= 0) ::fcntl(sock_, F_SETFL, flags | O_NONBLOCK);
}

ConnectionStream::~ConnectionStream() {
  ::shutdown(sock_, SHUT_RDWR);
  ::close(sock_);
}

// Leaves the buffer alone: bytes of a pipelined request may already be in it.
void ConnectionStream::ArmDeadline(Clock::time_point deadline) {
  deadline_ = deadline;
  timedOut_ = false;
  head_.clear();
  headComplete_ = false;
}

void ConnectionStream::KeepHead(const char* bytes, size_t size) {
  if (headComplete_ || head_.size() >= kMaxHead) return;
  // The blank line may be split between two reads, so the search backs up three bytes. With 50
  // bytes kept that end in "\r\n\r", it starts at 47 and finds the end when "\n" arrives.
  const size_t from = head_.size() < 3 ? 0 : head_.size() - 3;
  head_.append(bytes, std::min(size, kMaxHead - head_.size()));
  const size_t end = head_.find("\r\n\r\n", from);
  if (end == std::string::npos) return;
  head_.resize(end + 4);  // what follows is the body
  headComplete_ = true;
}

ConnectionStream::Clock::time_point ConnectionStream::ReadLimit() const {
  return std::min(Clock::now() + timeouts_.read, deadline_);
}

bool ConnectionStream::WaitFor(Io io, Clock::time_point until) const {
  // Errors and hang-ups also make poll return a positive count; the next Receive or Send then
  // reports them.
  pollfd wanted{sock_, static_cast<short>(io == Io::WantWrite ? POLLOUT : POLLIN), 0};
  while (true) {
    // The cast cuts toward zero, so less than a millisecond left still polls once without waiting,
    // and running out of time returns false only after the limit has really passed.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
    if (left < 0) return false;
    // A poll lasts at most 60 s, which keeps the value within int for distant limits; the loop
    // then goes on with the rest.
    const int ready = ::poll(&wanted, 1, static_cast<int>(std::min<int64_t>(left, 60 * 1000)));
    if (ready > 0) return true;
    if (ready < 0 && errno != EINTR) return false;
  }
}

ConnectionStream::Io ConnectionStream::Receive(char* into, size_t size, size_t& received) {
  const ssize_t n = ::recv(sock_, into, size, 0);
  if (n > 0) {
    received = static_cast<size_t>(n);
    return Io::Done;
  }
  if (n == 0) return Io::Closed;
  // An interrupted call is treated like an empty socket: the caller polls and tries again.
  if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return Io::WantRead;
  return Io::Failed;
}

ConnectionStream::Io ConnectionStream::Send(const char* from, size_t size, size_t& sent) {
  const ssize_t n = ::send(sock_, from, size, MSG_NOSIGNAL);
  if (n >= 0) {
    sent = static_cast<size_t>(n);
    return Io::Done;
  }
  if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return Io::WantWrite;
  return Io::Failed;
}

// Replaces the buffer's content, so it may be called only when everything in it has been consumed,
// as read does. The limit is fixed once before the loop, so retries do not extend it.
bool ConnectionStream::Fill() {
  begin_ = 0;
  end_ = 0;
  const auto until = ReadLimit();
  while (true) {
    size_t received = 0;
    const Io io = Receive(buffer_.data(), buffer_.size(), received);
    if (io == Io::Done) {
      end_ = received;
      return true;
    }
    if (io == Io::Closed || io == Io::Failed) return false;
    if (!WaitFor(io, until)) {
      // The limit may have been the shorter read timeout; only a passed request deadline counts as
      // timed out.
      if (Clock::now() >= deadline_) timedOut_ = true;
      return false;
    }
  }
}

ssize_t ConnectionStream::read(char* ptr, size_t size) {
  // Close, failure and timeout all give -1; TimedOut tells the deadline apart.
  if (begin_ == end_ && !Fill()) return -1;
  const size_t n = std::min(size, end_ - begin_);
  std::memcpy(ptr, buffer_.data() + begin_, n);
  // Recorded when handed out, not when received, so pipelined bytes waiting in the buffer go into
  // the head of their own request.
  KeepHead(ptr, n);
  begin_ += n;
  return static_cast<ssize_t>(n);
}

bool ConnectionStream::is_readable() const {
  // Buffered and pending bytes come first, since the socket itself may have nothing more to poll
  // for.
  return begin_ < end_ || HasPending() || WaitFor(Io::WantRead, ReadLimit());
}

bool ConnectionStream::is_writable() const { return WaitFor(Io::WantWrite, Clock::now() + timeouts_.write); }

ssize_t ConnectionStream::write(const char* ptr, size_t size) {
  // Claims full success, so the library finishes its own answer without sending any of it.
  if (timedOut_) return static_cast<ssize_t>(size);
  return WriteSome(ptr, size);
}

ssize_t ConnectionStream::WriteSome(const char* ptr, size_t size) {
  const auto until = Clock::now() + timeouts_.write;
  while (true) {
    size_t sent = 0;
    const Io io = Send(ptr, size, sent);
    if (io == Io::Done) return static_cast<ssize_t>(sent);
    // The wait follows what Send asked for, which may be readability if a subclass's transport
    // needs to read before it can send.
    if (io == Io::Closed || io == Io::Failed || !WaitFor(io, until)) return -1;
  }
}

// Calls WriteSome directly because write discards everything after a timeout. Partial sends are
// continued, each with a fresh write timeout.
bool ConnectionStream::AnswerTimeout(const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = WriteSome(bytes.data() + done, bytes.size() - done);
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

bool ConnectionStream::WaitForRequest(Clock::time_point limit, const std::function<bool()>& stopping) {
  // A request already buffered is served even if the server is stopping or the limit has passed.
  if (begin_ < end_ || HasPending()) return true;
  while (!stopping()) {
    const auto now = Clock::now();
    if (now >= limit) return false;
    // Short steps, so a stopping server does not wait out idle connections.
    if (WaitFor(Io::WantRead, std::min(limit, now + std::chrono::milliseconds(100)))) return true;
  }
  return false;
}

void ConnectionStream::get_remote_ip_and_port(std::string& ip, int& port) const {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  if (::getpeername(sock_, reinterpret_cast<sockaddr*>(&address), &length) == 0) AddressOf(address, length, ip, port);
}

void ConnectionStream::get_local_ip_and_port(std::string& ip, int& port) const {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  if (::getsockname(sock_, reinterpret_cast<sockaddr*>(&address), &length) == 0) AddressOf(address, length, ip, port);
}

}  // namespace corvane::server
