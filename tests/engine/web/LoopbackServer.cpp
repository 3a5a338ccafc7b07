/*
 * Runs an httplib server on a thread of its own, keeps a log of the requests it answered, and
 * serves blobs with ranges, cuts and delays. Start binds a free port before launching the thread,
 * so Url is usable once Start has succeeded. Requests are recorded on server threads while a test
 * reads the log, so lock_ guards seen_.
 */
#include "tests/engine/web/LoopbackServer.h"

#include <chrono>
#include <cstdio>

namespace engine::webtest {

LoopbackServer::LoopbackServer() : server_(std::make_unique<httplib::Server>()) {}

LoopbackServer::LoopbackServer(const std::string& certFile, const std::string& keyFile)
    : server_(std::make_unique<httplib::SSLServer>(certFile.c_str(), keyFile.c_str())), https_(true) {}

LoopbackServer::~LoopbackServer() { Stop(); }

bool LoopbackServer::Start() {
  // For HTTPS this is false when the certificate or key could not be loaded.
  if (!server_->is_valid()) return false;
  server_->set_logger([this](const httplib::Request& request, const httplib::Response&) { Record(request); });
  port_ = server_->bind_to_any_port("127.0.0.1");
  if (port_ <= 0) return false;
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  // The new thread needs a moment to begin listening. This polls for about a second at most, and
  // the return value tells whether it came up.
  for (int i = 0; i < 500 && !server_->is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  return server_->is_running();
}

void LoopbackServer::Stop() {
  // False if the thread was never started or has been joined already, so Stop can be called again,
  // as the destructor does.
  if (thread_.joinable()) {
    server_->stop();
    thread_.join();
  }
}

std::string LoopbackServer::Url(const std::string& path) const {
  return std::string(https_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) + path;
}

void LoopbackServer::Record(const httplib::Request& request) {
  Seen seen{request.method,
            request.path,
            request.get_header_value("Range"),
            request.get_header_value("If-Range"),
            request.get_header_value("Expect"),
            request.get_header_value("Content-Type"),
            request.body};
  std::lock_guard<std::mutex> guard(lock_);
  seen_.push_back(std::move(seen));
}

// Returns a copy, so the caller can read it without the lock while requests keep arriving.
std::vector<LoopbackServer::Seen> LoopbackServer::seen() const {
  std::lock_guard<std::mutex> guard(lock_);
  return seen_;
}

int LoopbackServer::requestCount() const {
  std::lock_guard<std::mutex> guard(lock_);
  return static_cast<int>(seen_.size());
}

void ServeBlob(const httplib::Request& request, httplib::Response& response, const Blob& blob) {
  // Ranges are answered here, not by the library, which knows no If-Range.
  auto& ranges = const_cast<httplib::Request&>(request).ranges;
  long long first = 0;
  // A single range with an explicit start is honoured. Its end is ignored, so "bytes=100-199" gets
  // everything from 100 on.
  const bool rangeAsked = ranges.size() == 1 && ranges[0].first >= 0;
  const bool validatorMatches = !request.has_header("If-Range") ||
                                (!blob.etag.empty() && request.get_header_value("If-Range") == blob.etag);
  if (rangeAsked && validatorMatches) first = ranges[0].first;
  // Cleared whether or not the range was used, or httplib would apply it a second time to the body
  // built here.
  ranges.clear();
  if (!blob.etag.empty()) response.set_header("ETag", blob.etag);
  const long long total = static_cast<long long>(blob.bytes.size());
  if (first > total) {
    response.status = 416;
    return;
  }
  // With 300000 bytes and a start of 100000 the header reads "bytes 100000-299999/300000" and
  // 200000 bytes follow. A start of 0 stays a plain full response.
  if (first > 0) {
    response.status = 206;
    response.set_header("Content-Range",
                        "bytes " + std::to_string(first) + "-" + std::to_string(total - 1) + "/" + std::to_string(total));
  }
  const long long length = total - first;
  const long long cut = blob.cutAfter;
  // Copied because httplib calls the provider after this function has returned, when the blob may
  // be gone.
  const std::string bytes = blob.bytes;
  const int delay = blob.chunkDelayMs;
  response.set_content_provider(
      static_cast<size_t>(length), "application/octet-stream",
      [bytes, first, cut, delay](size_t offset, size_t want, httplib::DataSink& sink) {
        if (cut >= 0 && static_cast<long long>(offset) >= cut) return false;  // drop the connection
        if (delay > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delay));
        size_t n = std::min<size_t>(want, 64 * 1024);
        // The offset counts from the start of this response, not of the blob. A cut at 100000
        // gives chunks of at most 65536 and then 34464 bytes, and the next call drops the
        // connection.
        if (cut >= 0) n = std::min<size_t>(n, static_cast<size_t>(cut) - offset);
        sink.write(bytes.data() + first + offset, n);
        return true;
      });
}

}  // namespace engine::webtest
