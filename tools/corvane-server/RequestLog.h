#pragma once

#include <cstdio>
#include <mutex>
#include <string>

namespace corvane::server {

// Lines to stdout (and a file when given), whole lines only, from any thread.
// Request lines start with the method; notices start with a word and ":".
class RequestLog {
 public:
  explicit RequestLog(const std::string& file);
  ~RequestLog();
  RequestLog(const RequestLog&) = delete;
  RequestLog& operator=(const RequestLog&) = delete;

  bool ok() const { return file_ != nullptr || !wantsFile_; }
  // Writes OneLine(line).
  void Write(const std::string& line);
  // The line with control bytes (decoded "%0A" in a query, say) written as
  // "%0A": whatever a client sends, one request gives one log line.
  static std::string OneLine(const std::string& line);

 private:
  std::mutex mutex_;
  std::FILE* file_ = nullptr;
  bool wantsFile_ = false;
};

}  // namespace corvane::server
