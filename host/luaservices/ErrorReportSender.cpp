/*
 * Writes error text to a local log file and then calls a completion handler, which is kept from
 * the first send until Reset().
 */
#include "host/luaservices/ErrorReportSender.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "engine/core/Application.h"

namespace {
std::function<void()>& Handler() {
  static std::function<void()> handler;
  return handler;
}
}  // namespace

std::string ErrorReportSender::FilePath() {
  return engine::Application::persistentDataPath() + "/" + std::string(kFileName);
}

void ErrorReportSender::Reset() { Handler() = nullptr; }

void ErrorReportSender::Send(std::string_view text, const std::function<void()>& onComplete) {
  if (text.empty()) return;
  if (!Handler()) Handler() = onComplete;
  const std::filesystem::path path = FilePath();
  std::error_code ec;
  // The new text counts towards the limit: with 1,048,000 bytes on disk, a batch of 600 makes
  // 1,048,600, above 1,048,576, so the file is truncated first.
  const bool full = std::filesystem::exists(path, ec) && std::filesystem::file_size(path, ec) + text.size() > kMaxFileBytes;
  std::ofstream out(path, full ? std::ios::binary | std::ios::trunc : std::ios::binary | std::ios::app);
  out << text;
  if (Handler()) Handler()();
}
