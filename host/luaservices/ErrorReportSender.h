#pragma once

#include <functional>
#include <string>
#include <string_view>

// Where kaLogger's error batches go. The build has no report server
// (REPORT_ERROR_URL is empty), so a batch is appended to the file
// "error_report.log" in the persistent data path, a file kept below
// kMaxFileBytes by starting it afresh, and the completion handler runs at
// once, so the logger takes the next batch.
class ErrorReportSender {
 public:
  static constexpr std::size_t kMaxFileBytes = 1 << 20;
  static constexpr std::string_view kFileName = "error_report.log";

  // Ignores empty text. The handler is attached on first use only.
  static void Send(std::string_view text, const std::function<void()>& onComplete);
  static std::string FilePath();
  static void Reset();
};
