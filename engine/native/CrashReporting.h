#pragma once

#include <memory>
#include <string_view>

namespace engine {

// The crash-reporting service. The desktop build writes reports to files
// (DesktopCrashReporting, installed on first use).
class CrashReporting {
 public:
  virtual ~CrashReporting() = default;

  // Diagnostic mode: the service logs what it does.
  virtual void SetDebugMode(bool enabled) = 0;
  virtual void Init(std::string_view appId) = 0;
  // Reports every unhandled error (an Exception line of the engine log).
  virtual void EnableExceptionHandler() = 0;
  virtual void SetUserId(std::string_view userId) = 0;
  // Key/value context attached to every later report.
  virtual void AddData(std::string_view key, std::string_view value) = 0;
  // Reports one error; false when nothing was reported (not initialised,
  // or the report could not be stored).
  virtual bool ReportException(std::string_view name, std::string_view message, std::string_view stackTrace) = 0;

  static std::shared_ptr<CrashReporting> Current();
  static void Install(std::shared_ptr<CrashReporting> service);
};

}  // namespace engine
