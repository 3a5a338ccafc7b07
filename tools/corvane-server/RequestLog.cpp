#include "tools/corvane-server/RequestLog.h"

namespace corvane::server {

RequestLog::RequestLog(const std::string& file) : wantsFile_(!file.empty()) {
  if (wantsFile_) file_ = std::fopen(file.c_str(), "a");
}

RequestLog::~RequestLog() {
  if (file_ != nullptr) std::fclose(file_);
}

void RequestLog::Write(const std::string& line) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Flushed per line: tests and operators read the log while the server runs.
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
  if (file_ != nullptr) {
    std::fwrite(line.data(), 1, line.size(), file_);
    std::fputc('\n', file_);
    std::fflush(file_);
  }
}

}  // namespace corvane::server
