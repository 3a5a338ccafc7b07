/*
 * Writes each line to stdout and, if one is open, to the log file. Write escapes the text before
 * taking the lock, which then covers both outputs so that lines from several threads do not mix.
 */
#include "tools/corvane-server/RequestLog.h"

namespace corvane::server {

// If opening fails, file_ stays null: ok() reports it, while Write still serves stdout.
RequestLog::RequestLog(const std::string& file) : wantsFile_(!file.empty()) {
  if (wantsFile_) file_ = std::fopen(file.c_str(), "a");
}

RequestLog::~RequestLog() {
  if (file_ != nullptr) std::fclose(file_);
}

std::string RequestLog::OneLine(const std::string& line) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string text;
  text.reserve(line.size());
  for (const char c : line) {
    // Without the unsigned cast, UTF-8 bytes could be negative where char is signed and would be
    // escaped as control bytes.
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte != 0x7f) {
      text += c;
      continue;
    }
    text += '%';
    text += kHex[byte >> 4];
    text += kHex[byte & 0xf];
  }
  return text;
}

void RequestLog::Write(const std::string& raw) {
  const std::string line = OneLine(raw);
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
