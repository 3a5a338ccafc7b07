#pragma once

#include <httplib.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace engine::webtest {

// A real HTTP(S) server (cpp-httplib) on 127.0.0.1 in the test process:
// routes are registered on server() before Start(); the destructor stops it.
class LoopbackServer {
 public:
  LoopbackServer();
  // HTTPS with this certificate chain and key (PEM files).
  LoopbackServer(const std::string& certFile, const std::string& keyFile);
  ~LoopbackServer();

  httplib::Server& server() { return *server_; }
  bool Start();
  void Stop();
  int port() const { return port_; }
  std::string Url(const std::string& path) const;

  // Every request's "METHOD path" with the headers the tests look at.
  struct Seen {
    std::string method, path, range, ifRange, expect, contentType, body;
  };
  std::vector<Seen> seen() const;
  int requestCount() const;

 private:
  void Record(const httplib::Request& request);

  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_ = 0;
  bool https_ = false;
  mutable std::mutex lock_;
  std::vector<Seen> seen_;
};

// A body served with a strong ETag and byte ranges that honour If-Range,
// optionally cutting the connection after `cutAfter` bytes of a response.
struct Blob {
  std::string bytes;
  std::string etag;          // empty: no validator at all
  long long cutAfter = -1;   // -1: send everything
  int chunkDelayMs = 0;      // pause before each 64 KiB chunk (a slow link)
};

// Answers GET for `blob` (read under the server's lock via the shared pointer).
void ServeBlob(const httplib::Request& request, httplib::Response& response, const Blob& blob);

}  // namespace engine::webtest
