#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/LogType.h"
#include "engine/native/CrashReporting.h"

namespace engine {

// Desktop stand-in for the crash-reporting SDK: each report is a JSON file
// under <persistent data path>/crashreports/ (docs/engine-native.md has the
// fields). Only the newest maxReports files are kept. Nothing is reported
// before Init. The unhandled-error handler listens to the engine log on the
// main thread; lock_ guards the context so reports may come from any thread.
class DesktopCrashReporting final : public CrashReporting {
 public:
  explicit DesktopCrashReporting(int maxReports = 64);
  ~DesktopCrashReporting() override;

  void SetDebugMode(bool enabled) override;
  void Init(std::string_view appId) override;
  void EnableExceptionHandler() override;
  void SetUserId(std::string_view userId) override;
  void AddData(std::string_view key, std::string_view value) override;
  bool ReportException(std::string_view name, std::string_view message, std::string_view stackTrace) override;

  // The folder reports go to: persistent data path + "/crashreports".
  static std::string ReportFolder();
  // Paths of the reports written by this service, oldest first.
  std::vector<std::string> Reports() const;

 private:
  void OnLog(const std::string& condition, const std::string& stackTrace, LogType type);
  void Prune(std::vector<std::string>& kept);

  const int maxReports_;
  mutable std::mutex lock_;
  bool debugMode_ = true;
  bool initialized_ = false;
  std::string appId_;
  std::string userId_;
  std::map<std::string, std::string> data_;
  std::vector<std::string> reports_;
  std::uint64_t sequence_ = 0;
  std::uint64_t logToken_ = 0;
};

}  // namespace engine
