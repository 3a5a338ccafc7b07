#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <thread>

#include "tests/support/ServerProcess.h"
#include "tests/tools/corvane-server/ContentFolder.h"

namespace corvane::test {
namespace {
using Clock = std::chrono::steady_clock;

// What a client saw of one download: the bytes that arrived and whether the
// transfer completed.
struct Download {
  // False when the transfer failed, even if the status and part of the body had already arrived.
  bool complete = false;
  // Stays 0 when no response head arrived.
  int status = 0;
  std::string body;
  // Wall time of the whole call, connecting included.
  double seconds = 0;
};

class FaultSwitchesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Both bundles hold the same bytes, so one expected value serves both and a test can fault one
    // path while the other acts as the control.
    bundle_ = Bytes(200000);
    content_.Write("catalog/a.bundle", bundle_);
    content_.Write("catalog/b.bundle", bundle_);
    content_.Write("catalog/settings_a.json", "{}");
    content_.Write("update/version.json", R"({"version": 2, "hash": "a"})");
  }

  // Called by the tests rather than SetUp because the switches differ. The content must be written
  // by then, as the server gets its folder here.
  void Start(std::vector<std::string> args = {}) {
    server_ = std::make_unique<ServerProcess>(ServerOptions{.contentDir = content_.Path(), .extraArgs = std::move(args)});
    ASSERT_TRUE(server_->running()) << server_->Output();
  }

  // Uses a new client for each call, so a connection broken by one fault cannot disturb the next
  // request. The body is gathered through callbacks because httplib hands back no response when a
  // transfer fails; this way the partial bytes survive. The timeout limits each wait for data, not
  // the whole download.
  Download Fetch(const std::string& path, int readTimeoutSeconds = 10) {
    httplib::Client client("127.0.0.1", server_->port());
    client.set_read_timeout(readTimeoutSeconds);
    Download download;
    const auto start = Clock::now();
    const auto result = client.Get(
        path, [&](const httplib::Response& response) {
          download.status = response.status;
          return true;
        },
        [&](const char* data, size_t length) {
          download.body.append(data, length);
          return true;
        });
    // True once a full response arrived, whatever its status: a complete 503 page counts as
    // complete.
    download.complete = static_cast<bool>(result);
    download.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return download;
  }

  // Declared first so that it is destroyed last, after the server that reads from it.
  ContentFolder content_;
  std::string bundle_;
  std::unique_ptr<ServerProcess> server_;
};

TEST_F(FaultSwitchesTest, DropAfterCutsTheConnectionAfterExactlyNBytes) {
  // 70000 lies within the 200000-byte file, so the cut falls in the middle of the body, after the
  // 200 has gone out.
  Start({"--drop-after", "70000", "--fault-path", "*.bundle"});
  const Download cut = Fetch("/catalog/a.bundle");
  EXPECT_FALSE(cut.complete);
  EXPECT_EQ(cut.status, 200);
  EXPECT_TRUE(SameBytes(cut.body, bundle_.substr(0, 70000)));
  // Paths outside the pattern are untouched.
  const Download other = Fetch("/catalog/settings_a.json");
  EXPECT_TRUE(other.complete);
  EXPECT_EQ(other.body, "{}");
  EXPECT_NE(server_->Output().find("fault: dropped GET /catalog/a.bundle after 70000 bytes"), std::string::npos);
}

TEST_F(FaultSwitchesTest, FaultTimesLimitsTheFaultToTheFirstRequests) {
  // No --fault-path is given, so both bundles are affected. With a budget of 1 the first request
  // is cut at 1000 bytes and the second gets all 200000.
  Start({"--drop-after", "1000", "--fault-times", "1"});
  EXPECT_FALSE(Fetch("/catalog/a.bundle").complete);
  const Download second = Fetch("/catalog/a.bundle");
  EXPECT_TRUE(second.complete);
  EXPECT_TRUE(SameBytes(second.body, bundle_));
  // Setting it again refills the budget.
  ASSERT_TRUE(server_->Configure({"--fault-times", "1"}));
  // Configure named only --fault-times, so --drop-after 1000 from Start is still in force.
  EXPECT_FALSE(Fetch("/catalog/b.bundle").complete);
  EXPECT_TRUE(Fetch("/catalog/b.bundle").complete);
}

TEST_F(FaultSwitchesTest, StallAfterSendsNBytesThenNothing) {
  Start({"--stall-after", "5000", "--fault-path", "/catalog/a.bundle"});
  // Needs its own thread: Fetch blocks until its 1 s read timeout expires.
  std::thread stalled([&] {
    const Download download = Fetch("/catalog/a.bundle", 1);
    EXPECT_FALSE(download.complete);
    EXPECT_TRUE(SameBytes(download.body, bundle_.substr(0, 5000)));
    EXPECT_GE(download.seconds, 0.9);  // the client gave up, the server did not end it
  });
  // Other requests go on while one is stalled.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  // After 200 ms the first download should be stalled but not yet timed out, so the two requests
  // overlap.
  const Download other = Fetch("/catalog/b.bundle");
  EXPECT_TRUE(other.complete);
  EXPECT_TRUE(SameBytes(other.body, bundle_));
  // The thread uses the fixture's members, and destroying an unjoined thread would terminate the
  // process.
  stalled.join();
}

TEST_F(FaultSwitchesTest, StallSecondsEndsAStalledAnswer) {
  // Stalling after 0 bytes leaves the body empty. The client would wait 30 s, so an end after
  // about 1 s comes from the server.
  Start({"--stall-after", "0", "--stall-seconds", "1", "--fault-path", "*.json"});
  const Download download = Fetch("/catalog/settings_a.json", 30);
  EXPECT_FALSE(download.complete);
  EXPECT_TRUE(download.body.empty());
  EXPECT_GE(download.seconds, 0.9);
  EXPECT_LT(download.seconds, 20.0);
}

TEST_F(FaultSwitchesTest, StoppingTheServerEndsStalledAnswersAtOnce) {
  Start({"--stall-after", "100"});
  // With a 30 s client timeout, this download can end early only through the Stop below.
  std::thread stalled([&] { EXPECT_FALSE(Fetch("/catalog/a.bundle", 30).complete); });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const auto start = Clock::now();
  server_->Stop();
  // A Stop that waited for the stalled client to give up would take far longer than 4 s.
  EXPECT_LT(std::chrono::duration<double>(Clock::now() - start).count(), 4.0);
  EXPECT_NE(server_->Output().find("corvane-server: stopped"), std::string::npos);
  stalled.join();
}

TEST_F(FaultSwitchesTest, RateAndDelaySlowAnswersDown) {
  Start({"--rate", "400000"});
  const Download slow = Fetch("/catalog/a.bundle");
  EXPECT_TRUE(slow.complete);
  EXPECT_TRUE(SameBytes(slow.body, bundle_));
  EXPECT_GE(slow.seconds, 0.4);  // 200000 bytes at 400000 bytes a second

  // --clear-faults removes the rate limit, and the pattern keeps the delay away from the catalog
  // download at the end.
  ASSERT_TRUE(server_->Configure({"--clear-faults", "--delay-ms", "600", "--fault-path", "/update/*"}));
  httplib::Client client("127.0.0.1", server_->port());
  const auto start = Clock::now();
  const auto answer = client.Post("/update/checkVersion", httplib::Params{{"version", "0"}, {"channel", "x"}});
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, 200);
  // The bound sits a little under the 600 ms delay to leave room for timer inaccuracy.
  EXPECT_GE(std::chrono::duration<double>(Clock::now() - start).count(), 0.55);
  EXPECT_TRUE(Fetch("/catalog/a.bundle").seconds < 5.0);
}

TEST_F(FaultSwitchesTest, ErrorStatusAnswersAnErrorPageForMatchingPaths) {
  Start({"--error-status", "503", "--fault-path", "*/b.bundle"});
  const Download failed = Fetch("/catalog/b.bundle");
  EXPECT_TRUE(failed.complete);
  EXPECT_EQ(failed.status, 503);
  EXPECT_NE(failed.body.find("503 Service Unavailable"), std::string::npos);
  // The first 16 bytes of the bundle serve as its fingerprint: the error page must not carry file
  // content.
  EXPECT_EQ(failed.body.find(bundle_.substr(0, 16)), std::string::npos);
  const Download fine = Fetch("/catalog/a.bundle");
  EXPECT_EQ(fine.status, 200);
  EXPECT_TRUE(SameBytes(fine.body, bundle_));

  // The update calls can fail too.
  ASSERT_TRUE(server_->Configure({"--error-status", "500", "--fault-path", "/update/checkVersion"}));
  httplib::Client client("127.0.0.1", server_->port());
  const auto answer = client.Post("/update/checkVersion", httplib::Params{{"version", "0"}, {"channel", "x"}});
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, 500);
}

TEST_F(FaultSwitchesTest, RefusedConfigurationKeepsTheRunningOne) {
  // This 10-byte cut is the state that the refused calls below must leave alone.
  Start({"--drop-after", "10"});
  const struct {
    std::vector<std::string> args;
    const char* reason;
  } refused[] = {
      {{"--bogus"}, "--bogus"},
      {{"--content", "/no/such/folder"}, "content folder not found"},
      {{"--error-status", "99"}, "--error-status"},
      {{"--drop-after", "-5"}, "must not be negative"},
      {{"--fault-path", ""}, "--fault-path"},
  };
  for (const auto& c : refused) {
    std::string error;
    EXPECT_FALSE(server_->Configure(c.args, &error)) << c.args[0];
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
  // Still cut at 10 bytes, so not even the refused --drop-after value replaced the running one.
  EXPECT_TRUE(SameBytes(Fetch("/catalog/a.bundle").body, bundle_.substr(0, 10)));
  // --clear-faults applies first, whatever its place.
  ASSERT_TRUE(server_->Configure({"--stall-after", "20", "--stall-seconds", "0", "--clear-faults"}));
  // Applied in written order, the trailing --clear-faults would wipe the new stall and the whole
  // file would arrive. 20 bytes instead of 10 also shows that the old cut is gone.
  EXPECT_TRUE(SameBytes(Fetch("/catalog/a.bundle").body, bundle_.substr(0, 20)));
  ASSERT_TRUE(server_->Configure({"--clear-faults"}));
  EXPECT_TRUE(SameBytes(Fetch("/catalog/a.bundle").body, bundle_));
}

TEST_F(FaultSwitchesTest, ValidatorFaultsBendTheTagAndTheRangeStartTruthfully) {
  Start();
  const struct {
    std::vector<std::string> faults;
    std::string range;
    int status;
    std::string contentRange;  // "" for a whole answer
    size_t first;              // where the body starts in the file
  } cases[] = {
      {{"--range-shift", "1000"}, "bytes=5000-", 206, "bytes 6000-199999/200000", 6000},
      {{"--range-shift", "-1000"}, "bytes=5000-9999", 206, "bytes 4000-9999/200000", 4000},
      {{"--range-shift", "-9000"}, "bytes=5000-", 206, "bytes 0-199999/200000", 0},
      {{"--range-shift", "500000"}, "bytes=5000-5999", 206, "bytes 5999-5999/200000", 5999},
      {{"--range-shift", "1000"}, "", 200, "", 0},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"--clear-faults"};
    args.insert(args.end(), c.faults.begin(), c.faults.end());
    ASSERT_TRUE(server_->Configure(args));
    httplib::Client client("127.0.0.1", server_->port());
    httplib::Headers headers;
    if (!c.range.empty()) headers.emplace("Range", c.range);
    const auto answer = client.Get("/catalog/a.bundle", headers);
    ASSERT_TRUE(answer) << c.range;
    EXPECT_EQ(answer->status, c.status) << c.range;
    EXPECT_EQ(answer->get_header_value("Content-Range"), c.contentRange) << c.range;
    EXPECT_TRUE(SameBytes(answer->body, bundle_.substr(c.first, answer->body.size()))) << c.range;
    EXPECT_EQ(answer->get_header_value("ETag").rfind("W/", 0), std::string::npos) << c.range;
  }

  ASSERT_TRUE(server_->Configure({"--clear-faults", "--weak-etag"}));
  httplib::Client client("127.0.0.1", server_->port());
  const auto weak = client.Get("/catalog/a.bundle");
  ASSERT_TRUE(weak);
  const std::string tag = weak->get_header_value("ETag");
  ASSERT_EQ(tag.rfind("W/\"", 0), 0u) << tag;
  EXPECT_EQ(weak->headers.count("ETag"), 1u);
  // If-Range wants a strong tag: the weak one gets the whole file.
  const auto ranged = client.Get("/catalog/a.bundle", {{"Range", "bytes=100-"}, {"If-Range", tag}});
  ASSERT_TRUE(ranged);
  EXPECT_EQ(ranged->status, 200);
  EXPECT_TRUE(SameBytes(ranged->body, bundle_));
}

}  // namespace
}  // namespace corvane::test
