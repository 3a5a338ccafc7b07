#pragma once

#include <httplib.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace corvane::server {

// One client connection as the HTTP library's byte stream, kept for the
// connection's whole life, so bytes a client sent ahead (a pipelined
// request) stay buffered for the next request. Every read also ends at the
// request deadline: a client dripping its request cannot hold the
// connection past it. Writes have their own timeout and no deadline, so
// slow downloads and stalled answers are not cut.
class ConnectionStream : public httplib::Stream {
 public:
  using Clock = std::chrono::steady_clock;
  struct Timeouts {
    std::chrono::milliseconds read{5000};   // one wait for bytes
    std::chrono::milliseconds write{5000};  // one wait for room to send
  };

  // Takes the socket; closes it on destruction.
  ConnectionStream(socket_t sock, Timeouts timeouts);
  ~ConnectionStream() override;
  ConnectionStream(const ConnectionStream&) = delete;
  ConnectionStream& operator=(const ConnectionStream&) = delete;

  // Before the connection carries requests (the TLS handshake); within the deadline.
  virtual bool Open() { return true; }

  // A new request starts: reads from now on fail once `deadline` has
  // passed, and its head is kept again from its first byte.
  void ArmDeadline(Clock::time_point deadline);
  // The head of the current request as the client sent it (request line and
  // fields), so far as read; the library drops some fields (empty ones).
  const std::string& head() const { return head_; }
  // A read failed on the deadline. From then on the library's own writes
  // (its 400 for a half-read request) are dropped: the answer is 408.
  bool TimedOut() const { return timedOut_; }
  bool AnswerTimeout(const std::string& answer);
  // Waits until bytes of a request are there, at most until `limit`,
  // looking at `stopping` in short steps.
  bool WaitForRequest(Clock::time_point limit, const std::function<bool()>& stopping);

  bool is_readable() const override;
  bool is_writable() const override;
  ssize_t read(char* ptr, size_t size) override;
  ssize_t write(const char* ptr, size_t size) override;
  void get_remote_ip_and_port(std::string& ip, int& port) const override;
  void get_local_ip_and_port(std::string& ip, int& port) const override;
  socket_t socket() const override { return sock_; }

 protected:
  enum class Io { Done, WantRead, WantWrite, Closed, Failed };
  virtual Io Receive(char* into, size_t size, size_t& received);
  virtual Io Send(const char* from, size_t size, size_t& sent);
  // Bytes a lower layer already holds (decrypted TLS records).
  virtual bool HasPending() const { return false; }
  // Waits for the socket to want `io` (WantRead or WantWrite) until `until`.
  bool WaitFor(Io io, Clock::time_point until) const;
  Clock::time_point ReadLimit() const;
  Clock::time_point deadline() const { return deadline_; }
  void MarkTimedOut() { timedOut_ = true; }

 private:
  bool Fill();
  ssize_t WriteSome(const char* ptr, size_t size);
  void KeepHead(const char* bytes, size_t size);

  socket_t sock_;
  Timeouts timeouts_;
  Clock::time_point deadline_ = Clock::time_point::max();
  bool timedOut_ = false;
  std::string head_;
  bool headComplete_ = false;
  std::vector<char> buffer_;
  size_t begin_ = 0;
  size_t end_ = 0;
};

}  // namespace corvane::server
