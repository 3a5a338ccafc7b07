/*
 * Runs a server process over a content folder and checks its file answers through HTTP: whole
 * files, ranges, validators, refusals and log lines. The fixture writes the files first, then
 * starts the server, and builds the client last because it needs the port. Ordinary requests go
 * through the httplib client, while those it would alter are sent as raw bytes. Several tests
 * change files or settings while the server runs, so its answers must follow the current state of
 * the folder.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <utime.h>

#include <ctime>
#include <filesystem>
#include <fstream>

#include "tests/support/ServerProcess.h"
#include "tests/tools/corvane-server/ContentFolder.h"
#include "tests/tools/corvane-server/RawHttp.h"

namespace corvane::test {
namespace {
namespace fs = std::filesystem;

// Sends the target exactly as written. "Connection: close" is required because Exchange reads
// until the server closes the connection; on a connection kept open it would go on waiting after
// the answer had arrived.
std::string RawGet(int port, const std::string& target) {
  return RawHttp::Exchange(port, "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
}

// GoogleTest builds a new fixture object for each test, so changes to files or settings do not
// reach the next one. Members are destroyed in reverse order: the client and the server go before
// the folder they work on.
class StaticFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bundle_ = Bytes(100000);
    content_.Write("catalog/abc.bundle", bundle_);
    content_.Write("catalog/settings_abc.json", R"({"m_catalog":"x"})");
    content_.Write("empty.bin", "");
    content_.Write(".hidden/key.txt", "hidden");
    // Lies outside the served folder; the traversal test looks for this word in the answers. The
    // temporary stream closes at the end of the statement, so the text is on disk before the
    // server starts.
    std::ofstream(content_.Outside("secret.txt")) << "SECRET";
    Start(content_.Path());
  }

  // A failed ASSERT here returns from this method only, leaving client_ null. GoogleTest then
  // skips the test body, because the fatal failure happened during SetUp.
  void Start(const std::string& dir) {
    server_ = std::make_unique<ServerProcess>(ServerOptions{.contentDir = dir});
    ASSERT_TRUE(server_->running()) << server_->Output();
    client_ = std::make_unique<httplib::Client>("127.0.0.1", server_->port());
  }

  // The result is false only when no HTTP answer came back; a 404 or 416 still counts as a result.
  // Tests therefore check it before they read the status.
  httplib::Result Get(const std::string& path, const httplib::Headers& headers = {}) {
    return client_->Get(path, headers);
  }

  ContentFolder content_;
  std::string bundle_;
  std::unique_ptr<ServerProcess> server_;
  std::unique_ptr<httplib::Client> client_;
};

TEST_F(StaticFilesTest, ServesFilesWholeWithValidators) {
  const auto result = Get("/catalog/abc.bundle");
  ASSERT_TRUE(result);
  EXPECT_EQ(result->status, 200);
  EXPECT_TRUE(SameBytes(result->body, bundle_));
  EXPECT_EQ(result->get_header_value("Content-Length"), "100000");
  EXPECT_EQ(result->get_header_value("Accept-Ranges"), "bytes");
  // A strong ETag starts with the quote, a weak one with W/. If-Range needs a strong one, so the
  // resume tests below depend on this.
  EXPECT_TRUE(result->get_header_value("ETag").starts_with("\""));
  EXPECT_TRUE(result->get_header_value("Last-Modified").ends_with(" GMT"));

  const auto json = Get("/catalog/settings_abc.json");
  ASSERT_TRUE(json);
  EXPECT_EQ(json->get_header_value("Content-Type"), "application/json");

  const auto head = client_->Head("/catalog/abc.bundle");
  ASSERT_TRUE(head);
  EXPECT_EQ(head->status, 200);
  // HEAD announces the length GET would send, although no body follows.
  EXPECT_EQ(head->get_header_value("Content-Length"), "100000");
  EXPECT_TRUE(head->body.empty());
}

TEST_F(StaticFilesTest, ZeroByteFileAnswersAnEmptyBodyAtOnce) {
  const auto result = Get("/empty.bin");
  ASSERT_TRUE(result);
  EXPECT_EQ(result->status, 200);
  // The explicit zero lets a client on a kept-open connection finish at once instead of waiting
  // for bytes.
  EXPECT_EQ(result->get_header_value("Content-Length"), "0");
  EXPECT_TRUE(result->body.empty());
}

TEST_F(StaticFilesTest, MissingHiddenAndFolderNamesAre404) {
  for (const std::string path : {"/nothing.bundle", "/catalog", "/catalog/", "/", "/.hidden/key.txt"}) {
    const auto result = Get(path);
    ASSERT_TRUE(result) << path;
    EXPECT_EQ(result->status, 404) << path;
    // The word is both the hidden file's text and part of its path, so the 404 may reveal neither.
    EXPECT_EQ(result->body.find("hidden"), std::string::npos);
  }
}

TEST_F(StaticFilesTest, NamesThatLeaveTheContentFolderAreRefused) {
  // The link's own name is inside the folder and only its target is outside, so checking the
  // request path as text would not catch it.
  fs::create_symlink(content_.Outside("secret.txt"), content_.Path("catalog/link.txt"));
  // The escapes decode to the same tricks: %2e is a dot, %2F a slash, %5c a backslash and %00 a
  // zero byte. "/catalog/%2E%2E%2F%2E%2E%2Fsecret.txt" thus becomes "/catalog/../../secret.txt",
  // which a check made before decoding would miss.
  for (const std::string target : {"/../secret.txt", "/catalog/../../secret.txt", "/%2e%2e/secret.txt",
                                   "/catalog/%2E%2E%2F%2E%2E%2Fsecret.txt", "/..%5csecret.txt",
                                   "/catalog/link.txt", "/%00/secret.txt"}) {
    const std::string answer = RawGet(server_->port(), target);
    // Either status will do, since what matters is that the request is refused and the file's text
    // stays out of the answer.
    EXPECT_TRUE(answer.starts_with("HTTP/1.1 403") || answer.starts_with("HTTP/1.1 400")) << target << "\n" << answer;
    EXPECT_EQ(answer.find("SECRET"), std::string::npos) << target;
  }
  // A link that stays inside is fine.
  fs::create_symlink(content_.Path("catalog/abc.bundle"), content_.Path("alias.bundle"));
  const auto inside = Get("/alias.bundle");
  ASSERT_TRUE(inside);
  EXPECT_EQ(inside->status, 200);
}

TEST_F(StaticFilesTest, SingleRangesAreHonoured) {
  // first and length cut the expected bytes out of bundle_ and are not used for 416. In a file of
  // 100000 bytes the last index is 99999: "-5" starts at 100000 - 5 = 99995, an end of 200000 is
  // cut back to 99999, and a start of 100000 is already one past the end.
  const struct {
    const char* range;
    int status;
    size_t first;
    size_t length;
    const char* contentRange;
  } cases[] = {
      {"bytes=10-19", 206, 10, 10, "bytes 10-19/100000"},
      {"bytes=99990-", 206, 99990, 10, "bytes 99990-99999/100000"},
      {"bytes=99990-200000", 206, 99990, 10, "bytes 99990-99999/100000"},
      {"bytes=-5", 206, 99995, 5, "bytes 99995-99999/100000"},
      {"bytes=-200000", 206, 0, 100000, "bytes 0-99999/100000"},
      {"bytes=100000-", 416, 0, 0, "bytes */100000"},
      {"bytes=0-1,5-6", 200, 0, 100000, ""},  // several ranges: answered whole
      {"bytes=-", 200, 0, 100000, ""},        // no numbers: ignored
      // Malformed syntax is refused by the HTTP library before the handler.
      {"bytes=9-3", 416, 0, 0, ""},
      {"items=0-3", 416, 0, 0, ""},
  };
  for (const auto& c : cases) {
    const auto result = Get("/catalog/abc.bundle", {{"Range", c.range}});
    ASSERT_TRUE(result) << c.range;
    EXPECT_EQ(result->status, c.status) << c.range;
    // A missing header reads as an empty string, so "" in the table means that no Content-Range
    // was sent.
    EXPECT_EQ(result->get_header_value("Content-Range"), c.contentRange) << c.range;
    if (c.status != 416) {
      EXPECT_TRUE(SameBytes(result->body, bundle_.substr(c.first, c.length))) << c.range;
    }
  }
  // An empty file has no byte 0, so even the widest range cannot be satisfied.
  const auto empty = Get("/empty.bin", {{"Range", "bytes=0-"}});
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->status, 416);
}

// The resume rule of the clients: ask for the rest only while the file is
// unchanged, else take the new file whole.
TEST_F(StaticFilesTest, IfRangeResumesOnlyTheSameFile) {
  const auto first = Get("/catalog/abc.bundle");
  ASSERT_TRUE(first);
  const std::string etag = first->get_header_value("ETag");

  const auto resumed = Get("/catalog/abc.bundle", {{"Range", "bytes=60000-"}, {"If-Range", etag}});
  ASSERT_TRUE(resumed);
  EXPECT_EQ(resumed->status, 206);
  // Joins the first 60000 bytes of the old download to the 40000 resumed ones, as a client would,
  // and expects the original file.
  EXPECT_TRUE(SameBytes(first->body.substr(0, 60000) + resumed->body, bundle_));

  // Same size, new bytes: the old validator must not match any more.
  const std::string changed = Bytes(100000, 2);
  content_.Write("catalog/abc.bundle", changed);
  const auto fresh = Get("/catalog/abc.bundle", {{"Range", "bytes=60000-"}, {"If-Range", etag}});
  ASSERT_TRUE(fresh);
  EXPECT_EQ(fresh->status, 200);
  EXPECT_TRUE(SameBytes(fresh->body, changed));
  // Both writes may fall within the same second and the size is equal, so an ETag made from size
  // and whole seconds alone could repeat here.
  EXPECT_NE(fresh->get_header_value("ETag"), etag);
  EXPECT_TRUE(server_->WaitForRequestLine("range ignored"));

  // If-Match is the strict counterpart: with the stale tag the request fails with 412, where
  // If-Range falls back to the whole file.
  const auto guarded = Get("/catalog/abc.bundle", {{"Range", "bytes=60000-"}, {"If-Match", etag}});
  ASSERT_TRUE(guarded);
  EXPECT_EQ(guarded->status, 412);
}

// An empty If-Range names no validator to resume against: the whole file.
// Client libraries drop empty fields, so these go out byte for byte.
TEST_F(StaticFilesTest, EmptyIfRangeAnswersTheWholeFile) {
  // Each field carries its own line ending because it is pasted between two header lines; the
  // empty one adds nothing. The others cover no value at all, blanks and a tab only, and a
  // lower-case field name.
  const struct {
    const char* field;
    const char* status;
  } cases[] = {
      {"", "HTTP/1.1 206 "},  // no If-Range at all: the range stands
      {"If-Range:\r\n", "HTTP/1.1 200 "},
      {"If-Range: \t \r\n", "HTTP/1.1 200 "},
      {"if-range:\r\n", "HTTP/1.1 200 "},
  };
  for (const auto& c : cases) {
    const std::string answer =
        RawHttp::Exchange(server_->port(), std::string("GET /catalog/abc.bundle HTTP/1.1\r\nHost: 127.0.0.1\r\n") +
                                               "Range: bytes=60000-\r\n" + c.field + "Connection: close\r\n\r\n");
    EXPECT_TRUE(answer.starts_with(c.status)) << c.field << answer.substr(0, 200);
    const size_t body = answer.find("\r\n\r\n");
    ASSERT_NE(body, std::string::npos);
    // The expected body follows from the expected status: the last 40000 bytes for 206, all 100000
    // for 200.
    const std::string expected = std::string(c.status).find("206") != std::string::npos ? bundle_.substr(60000) : bundle_;
    // Skips the four bytes of the blank line that ends the head.
    EXPECT_TRUE(SameBytes(answer.substr(body + 4), expected)) << c.field;
  }
}

TEST_F(StaticFilesTest, IfRangeWithADateNeedsAnExactAndSettledDate) {
  // A file last changed long ago has a trustworthy date.
  const std::string path = content_.Path("catalog/abc.bundle");
  // Sets access and modification time to whole seconds. 1600000000 is 12:26:40 GMT on 13 September
  // 2020, the date expected below.
  const utimbuf old{1600000000, 1600000000};
  ASSERT_EQ(utime(path.c_str(), &old), 0);
  const auto head = client_->Head("/catalog/abc.bundle");
  ASSERT_TRUE(head);
  const std::string date = head->get_header_value("Last-Modified");
  EXPECT_EQ(date, "Sun, 13 Sep 2020 12:26:40 GMT");

  const auto same = Get("/catalog/abc.bundle", {{"Range", "bytes=0-9"}, {"If-Range", date}});
  ASSERT_TRUE(same);
  EXPECT_EQ(same->status, 206);
  // One second later than the file's date. A rule of "not changed since" would accept it and
  // answer 206; If-Range wants the very same date.
  const auto other = Get("/catalog/abc.bundle", {{"Range", "bytes=0-9"}, {"If-Range", "Sun, 13 Sep 2020 12:26:41 GMT"}});
  ASSERT_TRUE(other);
  EXPECT_EQ(other->status, 200);
  // A date within the current second could hide a second change in that
  // second; a file stamped "now" (here: a little ahead) gets the whole file.
  const utimbuf recent{std::time(nullptr) + 30, std::time(nullptr) + 30};
  ASSERT_EQ(utime(path.c_str(), &recent), 0);
  const std::string now = client_->Head("/catalog/abc.bundle")->get_header_value("Last-Modified");
  // The date matches the file's exactly, so only its being too recent can explain the 200 here,
  // while the same request got 206 for the old file.
  const auto fresh = Get("/catalog/abc.bundle", {{"Range", "bytes=0-9"}, {"If-Range", now}});
  ASSERT_TRUE(fresh);
  EXPECT_EQ(fresh->status, 200);
}

TEST_F(StaticFilesTest, ConditionalGetAnswersNotModified) {
  const auto first = Get("/catalog/abc.bundle");
  ASSERT_TRUE(first);
  const auto again = Get("/catalog/abc.bundle", {{"If-None-Match", first->get_header_value("ETag")}});
  ASSERT_TRUE(again);
  EXPECT_EQ(again->status, 304);
  EXPECT_TRUE(again->body.empty());
  // Sends back the server's own date unchanged, so "not modified since" holds even though the file
  // was written moments ago. Unlike If-Range with a date, this needs no settled time.
  const auto since = Get("/catalog/abc.bundle", {{"If-Modified-Since", first->get_header_value("Last-Modified")}});
  ASSERT_TRUE(since);
  EXPECT_EQ(since->status, 304);
  const auto otherTag = Get("/catalog/abc.bundle", {{"If-None-Match", "\"other\""}});
  ASSERT_TRUE(otherTag);
  EXPECT_EQ(otherTag->status, 200);
}

TEST_F(StaticFilesTest, OtherMethodsAre405) {
  const auto result = client_->Put("/catalog/abc.bundle", "x", "text/plain");
  ASSERT_TRUE(result);
  EXPECT_EQ(result->status, 405);
  // HTTP requires a 405 to list the methods that do work.
  EXPECT_EQ(result->get_header_value("Allow"), "GET, HEAD");
  // Reads the file again to show that the refused PUT left its bytes alone.
  EXPECT_TRUE(SameBytes(Get("/catalog/abc.bundle")->body, bundle_));
}

TEST_F(StaticFilesTest, ContentFolderCanBeSwitchedWhileRunning) {
  const auto before = Get("/catalog/abc.bundle");
  ASSERT_TRUE(before);
  ContentFolder next;
  const std::string replacement = Bytes(5000, 3);
  next.Write("catalog/abc.bundle", replacement);
  // The same process keeps its port, so client_ goes on working and the next request must already
  // see the new folder.
  ASSERT_TRUE(server_->Configure({"--content", next.Path()}));
  const auto after = Get("/catalog/abc.bundle");
  ASSERT_TRUE(after);
  EXPECT_TRUE(SameBytes(after->body, replacement));
  EXPECT_NE(after->get_header_value("ETag"), before->get_header_value("ETag"));
  // A resume against the old file gets the new one whole.
  const auto resume = Get("/catalog/abc.bundle", {{"Range", "bytes=100-"}, {"If-Range", before->get_header_value("ETag")}});
  ASSERT_TRUE(resume);
  EXPECT_EQ(resume->status, 200);
  EXPECT_TRUE(SameBytes(resume->body, replacement));
}

TEST_F(StaticFilesTest, EveryRequestIsLogged) {
  Get("/catalog/abc.bundle", {{"Range", "bytes=0-9"}});
  Get("/missing.bundle");
  Get("/catalog/abc.bundle", {{"Range", "items=0-3"}});
  // The three lines are compared in the order the requests were made, which works because each
  // request finished before the next was sent.
  const auto lines = server_->RequestLines(3);
  ASSERT_EQ(lines.size(), 3u);
  // The number after the status is the count of body bytes: range 0-9 includes both ends, hence
  // 10, while 100000 is the size of the whole file.
  EXPECT_TRUE(lines[0].starts_with("GET /catalog/abc.bundle 206 10 127.0.0.1 range 0-9/100000")) << lines[0];
  EXPECT_TRUE(lines[1].starts_with("GET /missing.bundle 404 ")) << lines[1];
  // Answered before any handler ran, and still logged.
  EXPECT_TRUE(lines[2].starts_with("GET /catalog/abc.bundle 416 ")) << lines[2];
  EXPECT_TRUE(lines[2].ends_with("answered by the HTTP library")) << lines[2];
}

}  // namespace
}  // namespace corvane::test
