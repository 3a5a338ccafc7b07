/*
 * Exercises a crash reporting service that stores exceptions as JSON files in a "crashreports"
 * folder under the persistent data path. The fixture points that path at a temporary folder for
 * the length of a test. Exceptions come in through a direct ReportException call or through
 * Debug's log once EnableExceptionHandler has run, and Init has to come first. Results are checked
 * through the service's own Reports() list or by listing the folder, so what the service claims
 * and what lies on disk are both covered.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/native/DesktopCrashReporting.h"
#include "tests/engine/io/TempFolder.h"

namespace engine::test {
namespace {

namespace fs = std::filesystem;

class CrashReportingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Debug::SetMainThread();
    // The path is shared by the whole process, so it is saved here and put back in TearDown.
    saved_ = Application::persistentDataPath();
    Application::setPersistentDataPath(folder_.path().string());
  }
  void TearDown() override { Application::setPersistentDataPath(saved_); }

  // With exceptions turned off, a missing or malformed file parses to a discarded value, so
  // is_object() fails instead of the test throwing.
  static nlohmann::json Read(const std::string& path) {
    std::ifstream in(path);
    return nlohmann::json::parse(in, nullptr, false);
  }
  std::vector<std::string> Files() const {
    std::vector<std::string> files;
    // The error_code overload yields an empty range when the folder does not exist, which is the
    // normal state before a first report. Directory order is unspecified, so callers use only the
    // number of files.
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder_ / "crashreports", ec)) {
      files.push_back(entry.path().string());
    }
    return files;
  }

  testing::TempFolder folder_;
  std::string saved_;
};

TEST_F(CrashReportingTest, NothingIsReportedBeforeInit) {
  DesktopCrashReporting service;
  Debug::Capture log;
  EXPECT_FALSE(service.ReportException("NullReferenceException", "boom", ""));
  EXPECT_TRUE(Files().empty());
  EXPECT_TRUE(log.Contains("CrashReport: not initialised", LogType::Warning));
}

TEST_F(CrashReportingTest, AReportCarriesTheContext) {
  DesktopCrashReporting service;
  service.SetDebugMode(false);
  service.Init("app-77");
  service.SetUserId("u-12");
  service.AddData("level", "12");
  service.AddData("level", "13");  // a key set again keeps the last value
  service.AddData("scene", "ugui");
  ASSERT_TRUE(service.ReportException("NullReferenceException", "Object reference not set", "at Main()"));

  ASSERT_EQ(service.Reports().size(), 1u);
  const std::string path = service.Reports()[0];
  EXPECT_EQ(fs::path(path).parent_path(), folder_ / "crashreports");
  const nlohmann::json report = Read(path);
  ASSERT_TRUE(report.is_object());
  EXPECT_EQ(report["appId"], "app-77");
  EXPECT_EQ(report["userId"], "u-12");
  EXPECT_EQ(report["name"], "NullReferenceException");
  EXPECT_EQ(report["message"], "Object reference not set");
  EXPECT_EQ(report["stackTrace"], "at Main()");
  // Comparing the whole object also proves that "level" appears once and that nothing else was
  // added.
  EXPECT_EQ(report["data"], (nlohmann::json{{"level", "13"}, {"scene", "ugui"}}));
  EXPECT_TRUE(report["time"].is_string());
}

TEST_F(CrashReportingTest, TheHandlerReportsUnhandledErrorsOnly) {
  DesktopCrashReporting service;
  service.SetDebugMode(false);
  service.Init("app-77");
  service.EnableExceptionHandler();
  // If this registered a second listener, the two exceptions below would give four reports instead
  // of two.
  service.EnableExceptionHandler();  // once is enough
  Debug::SetConsoleOutput(false);
  Debug::LogError("a handled error");
  Debug::LogWarning("a warning");
  // The text before the colon becomes the name and the rest the message; the next entry has no
  // colon, so all of it is the message and the name falls back to "Exception".
  Debug::LogException("NullReferenceException: Object reference not set to an instance of an object");
  Debug::LogException("no colon here");
  Debug::SetConsoleOutput(true);

  const std::vector<std::string> reports = service.Reports();
  ASSERT_EQ(reports.size(), 2u);
  const nlohmann::json first = Read(reports[0]);
  EXPECT_EQ(first["name"], "NullReferenceException");
  EXPECT_EQ(first["message"], "Object reference not set to an instance of an object");
  EXPECT_EQ(Read(reports[1])["name"], "Exception");
  EXPECT_EQ(Read(reports[1])["message"], "no colon here");
}

TEST_F(CrashReportingTest, TheHandlerStopsWithTheService) {
  {
    DesktopCrashReporting service;
    service.SetDebugMode(false);
    service.Init("app");
    service.EnableExceptionHandler();
  }
  // The service was destroyed with the block above, so this exception must find no handler left to
  // write it.
  Debug::SetConsoleOutput(false);
  Debug::LogException("NullReferenceException: after");
  Debug::SetConsoleOutput(true);
  EXPECT_TRUE(Files().empty());
}

TEST_F(CrashReportingTest, OnlyTheNewestReportsAreKept) {
  DesktopCrashReporting service(3);
  service.SetDebugMode(false);
  service.Init("app");
  // With a limit of 3, messages 0 and 1 are pushed out and 2, 3, 4 stay, listed oldest first.
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(service.ReportException("E", std::to_string(i), ""));
  EXPECT_EQ(Files().size(), 3u);
  const std::vector<std::string> kept = service.Reports();
  ASSERT_EQ(kept.size(), 3u);
  EXPECT_EQ(Read(kept[0])["message"], "2");
  EXPECT_EQ(Read(kept[2])["message"], "4");
}

TEST_F(CrashReportingTest, WithoutAPersistentPathTheReportIsDropped) {
  Application::setPersistentDataPath("");
  DesktopCrashReporting service;
  // Init does run, so the refusal below comes from the path and not from the not-initialised
  // check.
  service.Init("app");
  Debug::Capture log;
  EXPECT_FALSE(service.ReportException("E", "m", ""));
  EXPECT_TRUE(log.Contains("no persistent data path", LogType::Warning));
}

}  // namespace
}  // namespace engine::test
