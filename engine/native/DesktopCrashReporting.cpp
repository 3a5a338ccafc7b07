/*
 * Turns errors into JSON files and keeps their number bounded. Reports arrive directly through
 * ReportException or from the engine log, where OnLog splits an Exception line into name and
 * message. Init must come first, since earlier reports are dropped with a warning. One mutex
 * guards the context, the counter and the list of written paths, and stays held while a file is
 * written and old ones are pruned. Messages are logged only after it is released, because the
 * mutex is not recursive and log listeners may call back.
 */
#include "engine/native/DesktopCrashReporting.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/io/Directory.h"
#include "engine/io/File.h"

namespace engine {
namespace {

constexpr const char* kLog = "CrashReport: ";

struct Stamp {
  std::string iso;   // 2026-12-23T04:30:12.123Z
  std::string file;  // 20261223-043012-123
};

Stamp Now() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  // The remainder keeps only the part below a second: 1234 ms since the epoch leaves 234.
  const int millis =
      static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
  std::tm utc{};
  // gmtime_r fills a local buffer, so threads do not share a result, and UTC keeps file names free
  // of daylight-saving jumps.
  gmtime_r(&seconds, &utc);
  char iso[96];
  char file[96];
  std::snprintf(iso, sizeof iso, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, millis);
  // Fixed-width, zero-padded fields from year down to millisecond make alphabetical order the same
  // as time order, which Prune relies on.
  std::snprintf(file, sizeof file, "%04d%02d%02d-%02d%02d%02d-%03d", utc.tm_year + 1900, utc.tm_mon + 1,
                utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, millis);
  return {iso, file};
}

}  // namespace

// At least one report is kept; a limit of 0 would have Prune delete the file just written.
DesktopCrashReporting::DesktopCrashReporting(int maxReports) : maxReports_(maxReports < 1 ? 1 : maxReports) {}

DesktopCrashReporting::~DesktopCrashReporting() {
  // The subscribed handler captures this, so it must be removed before the object goes. Token 0
  // means it never subscribed.
  if (logToken_ != 0) Application::logMessageReceived().Remove(logToken_);
}

std::string DesktopCrashReporting::ReportFolder() {
  const std::string& root = Application::persistentDataPath();
  // An empty result tells ReportException there is nowhere to write, instead of producing a path
  // at the file-system root.
  return root.empty() ? std::string() : root + "/crashreports";
}

void DesktopCrashReporting::SetDebugMode(bool enabled) {
  std::lock_guard lock(lock_);
  debugMode_ = enabled;
}

void DesktopCrashReporting::Init(std::string_view appId) {
  bool debug = false;
  {
    std::lock_guard lock(lock_);
    appId_ = appId;
    initialized_ = true;
    debug = debugMode_;
  }
  if (debug) Debug::Log(std::string(kLog) + "initialised for app \"" + std::string(appId) + "\"");
}

void DesktopCrashReporting::EnableExceptionHandler() {
  std::lock_guard lock(lock_);
  // A second call must not subscribe again, or every exception would be reported twice.
  if (logToken_ != 0) return;
  logToken_ = Application::logMessageReceived().Add(
      [this](const std::string& condition, const std::string& stackTrace, LogType type) {
        OnLog(condition, stackTrace, type);
      });
}

void DesktopCrashReporting::OnLog(const std::string& condition, const std::string& stackTrace, LogType type) {
  // This also keeps the service's own warnings from being reported, so a failed write does not set
  // off another report.
  if (type != LogType::Exception) return;
  // Exception lines read "Name: message".
  const std::size_t colon = condition.find(": ");
  // Only the first separator counts: "IOException: disk: full" gives the name "IOException" and
  // the message "disk: full". A line without one goes whole into the message under a generic name.
  if (colon == std::string::npos) {
    ReportException("Exception", condition, stackTrace);
  } else {
    ReportException(std::string_view(condition).substr(0, colon), std::string_view(condition).substr(colon + 2),
                    stackTrace);
  }
}

void DesktopCrashReporting::SetUserId(std::string_view userId) {
  std::lock_guard lock(lock_);
  userId_ = userId;
}

void DesktopCrashReporting::AddData(std::string_view key, std::string_view value) {
  std::lock_guard lock(lock_);
  // A repeated key overwrites its value; reports already written keep the old one.
  data_[std::string(key)] = value;
}

bool DesktopCrashReporting::ReportException(std::string_view name, std::string_view message,
                                            std::string_view stackTrace) {
  const std::string folder = ReportFolder();
  std::string problem;
  std::string written;
  bool debug = false;
  {
    std::lock_guard lock(lock_);
    debug = debugMode_;
    if (!initialized_) {
      problem = "not initialised; report of " + std::string(name) + " dropped";
    } else if (folder.empty()) {
      problem = "no persistent data path; report of " + std::string(name) + " dropped";
    } else {
      const Stamp stamp = Now();
      nlohmann::json report = {{"appId", appId_},
                               {"userId", userId_},
                               {"name", name},
                               {"message", message},
                               {"stackTrace", stackTrace},
                               {"data", data_},
                               {"time", stamp.iso},
                               {"version", Application::version()}};
      char sequence[16];
      // The counter separates reports made in the same millisecond. It is raised first, so the
      // first report gets 000001, and the remainder holds it to six digits, with 000000 following
      // 999999.
      std::snprintf(sequence, sizeof sequence, "%06llu", static_cast<unsigned long long>(++sequence_ % 1000000));
      const std::string path = folder + "/report-" + stamp.file + "-" + sequence + ".json";
      // The folder must exist before the write, and a failure of either step ends in the same
      // warning.
      if (!Directory::Create(folder) || !File::WriteAllText(path, report.dump(2))) {
        problem = "could not write " + path;
      } else {
        written = path;
        reports_.push_back(path);
        // Listing the folder, not just reports_, makes the limit cover files left by earlier runs
        // as well.
        std::vector<std::string> kept = Directory::GetFiles(folder, "report-*.json");
        Prune(kept);
      }
    }
  }
  if (!problem.empty()) {
    // A report that never reaches storage is worth a line even outside diagnostic mode.
    Debug::LogWarning(std::string(kLog) + problem);
    return false;
  }
  if (debug) Debug::Log(std::string(kLog) + "wrote " + written);
  return true;
}

// Edits reports_ without locking, so the caller must already hold lock_, and kept must be in
// ascending name order.
void DesktopCrashReporting::Prune(std::vector<std::string>& kept) {
  // Names sort by time, so the front is the oldest.
  const std::size_t limit = static_cast<std::size_t>(maxReports_);
  if (kept.size() <= limit) return;
  // With 66 files and a limit of 64 the excess is 2, so kept[0] and kept[1] are deleted.
  const std::size_t excess = kept.size() - limit;
  for (std::size_t i = 0; i < excess; ++i) {
    File::Delete(kept[i]);
    // Comparing bare file names matches entries even if the listing spells the folder differently.
    // Files from earlier runs match nothing in reports_.
    const std::filesystem::path gone = std::filesystem::path(kept[i]).filename();
    std::erase_if(reports_, [&](const std::string& path) { return std::filesystem::path(path).filename() == gone; });
  }
}

std::vector<std::string> DesktopCrashReporting::Reports() const {
  std::lock_guard lock(lock_);
  return reports_;
}

}  // namespace engine
