/*
 * Checks the ranges the server's command line accepts for its time values, at three depths: the
 * runtime argument parser called directly, the start options parsed through CLI11, and a server
 * process started with a bad value. The first two need no process, so they can afford tables of
 * edge values; the last shows that a refusal really stops the start.
 */
#include <gtest/gtest.h>

#include <CLI/CLI.hpp>

#include "tests/support/ServerProcess.h"
#include "tests/tools/corvane-server/ContentFolder.h"
#include "tools/corvane-server/ServerCommandLine.h"

namespace corvane::test {
namespace {
using server::RuntimeSettings;
using server::ServerCommandLine;

// Times too large for the clock arithmetic wrapped around and quietly did
// not fault; they are refused, with the switch named.
TEST(ServerCommandLineTest, TimeSwitchesKeepToTheirRange) {
  ContentFolder content;
  // The last accepted value and the first refused one are both listed: 86400 seconds passes, 86401
  // does not. 9223372036854775807 is the largest signed 64-bit number, and the twenty nines do not
  // fit in 64 bits at all, so a number that overflows while being read must be refused too.
  const struct {
    const char* option;
    const char* value;
    bool accepted;
  } cases[] = {
      {"--delay-ms", "0", true},
      {"--delay-ms", "3600000", true},
      {"--delay-ms", "3600001", false},
      {"--delay-ms", "9223372036854775807", false},
      {"--delay-ms", "99999999999999999999", false},
      {"--delay-ms", "-1", false},
      {"--stall-seconds", "0", true},
      {"--stall-seconds", "86400", true},
      {"--stall-seconds", "86401", false},
      {"--stall-seconds", "9223372036854775807", false},
      {"--stall-seconds", "-1", false},
  };
  for (const auto& c : cases) {
    RuntimeSettings settings;
    settings.contentDir = content.Path();
    std::string error;
    EXPECT_EQ(ServerCommandLine::ApplyRuntimeArgs({c.option, c.value}, settings, error), c.accepted)
        << c.option << " " << c.value << ": " << error;
    if (!c.accepted) {
      EXPECT_NE(error.find(c.option), std::string::npos) << error;
    }
  }
}

TEST(ServerCommandLineTest, RequestTimeoutKeepsToItsRange) {
  const struct {
    const char* value;
    bool accepted;
  } cases[] = {{"1", true}, {"3600", true}, {"0", false}, {"3601", false}, {"-5", false}};
  for (const auto& c : cases) {
    server::ServerSettings settings;
    CLI::App app;
    ServerCommandLine::AddStartOptions(app, settings);
    bool accepted = true;
    try {
      app.parse(std::vector<std::string>{c.value, "--request-timeout"});  // CLI11 takes them last-first
    } catch (const CLI::ParseError&) {
      accepted = false;
    }
    EXPECT_EQ(accepted, c.accepted) << c.value;
    if (accepted) {
      // Comparing as text proves that the parsed number reached the settings: "3600" has to come
      // back as 3600.
      EXPECT_EQ(std::to_string(settings.requestSeconds), c.value);
    }
  }
}

TEST(ServerCommandLineTest, ServerRefusesToStartWithAnOutOfRangeTime) {
  ContentFolder content;
  ServerProcess server({.contentDir = content.Path(), .extraArgs = {"--stall-seconds", "9223372036854775807"}});
  EXPECT_FALSE(server.running());
  EXPECT_NE(server.Output().find("--stall-seconds"), std::string::npos) << server.Output();
}

}  // namespace
}  // namespace corvane::test
