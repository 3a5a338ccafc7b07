/*
 * Runs a server process over a content folder holding update records and checks the two update
 * calls, checkVersion and getNewVersion. A request's channel or platform picks a record file,
 * "${base}" in it becomes the server's own address, and the result is wrapped in a JSON reply. The
 * replies differ in shape: POST checkVersion carries the record as text inside "data", GET
 * checkVersion sends it bare, and getNewVersion carries an object. Tests rewrite or remove record
 * files while the server runs, so records must be looked up again for later requests.
 */
#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include "tests/support/ServerProcess.h"
#include "tests/tools/corvane-server/ContentFolder.h"
#include "tests/tools/corvane-server/RawHttp.h"

namespace corvane::test {
namespace {
using Json = nlohmann::json;

// Writes one general version record and one general package record before the server starts; tests
// add more specific files or remove these.
class UpdateApiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each hash has a different value, so two fields swapped on the way to the client would show
    // up in the comparison.
    content_.Write("update/version.json",
                   R"({"version": 7, "hash": "a1", "dev_hash": "d1", "hash_ios": "i1", "hash_ios_dev": "id1",
                       "avg_hash": "v1", "dev_avg_hash": "dv1", "catalog_url": "${base}catalog/",
                       "notice": "维护公告", "new_apk_url": ""})");
    content_.Write("update/package.json",
                   R"({"version": "1.2.3", "is_force": 1, "title": "新版本", "content": "修复问题",
                       "url": "${base}app/game.apk", "size": "35.2", "create_time": 1700000000})");
    server_ = std::make_unique<ServerProcess>(ServerOptions{.contentDir = content_.Path()});
    ASSERT_TRUE(server_->running()) << server_->Output();
    client_ = std::make_unique<httplib::Client>("127.0.0.1", server_->port());
  }

  // POST update/checkVersion as the update client sends it; answers the parsed reply.
  Json CheckVersion(const std::string& channel) {
    const auto result = client_->Post("/update/checkVersion", httplib::Params{{"version", "3"}, {"channel", channel}});
    // EXPECT and an early return stand in for ASSERT, which can only be used in functions
    // returning void.
    EXPECT_TRUE(result);
    if (!result) return {};
    EXPECT_EQ(result->status, 200) << result->body;
    EXPECT_EQ(result->get_header_value("Content-Type"), "application/json;charset=utf-8");
    // With exceptions turned off, bad JSON gives a discarded value instead of throwing, and the
    // caller's is_object check then fails.
    return Json::parse(result->body, nullptr, false);
  }

  ContentFolder content_;
  std::unique_ptr<ServerProcess> server_;
  std::unique_ptr<httplib::Client> client_;
};

TEST_F(UpdateApiTest, CheckVersionAnswersTheRecordAsJsonTextInData) {
  const Json reply = CheckVersion("default");
  ASSERT_TRUE(reply.is_object());
  EXPECT_EQ(reply["code"], 1);
  EXPECT_TRUE(reply["msg"].is_string());
  EXPECT_TRUE(reply["url"].is_string());
  // data is a string holding the record's JSON, not an object.
  ASSERT_TRUE(reply["data"].is_string());
  // The second parse is the point: the first one yields a string, and the record appears only when
  // that string is parsed in turn.
  const Json record = Json::parse(reply["data"].get<std::string>());
  EXPECT_EQ(record["version"], 7);
  EXPECT_EQ(record["hash"], "a1");
  EXPECT_EQ(record["dev_hash"], "d1");
  EXPECT_EQ(record["hash_ios"], "i1");
  EXPECT_EQ(record["hash_ios_dev"], "id1");
  EXPECT_EQ(record["avg_hash"], "v1");
  EXPECT_EQ(record["dev_avg_hash"], "dv1");
  // The address ends in a slash, so "${base}catalog/" needs none between the two parts.
  EXPECT_EQ(record["catalog_url"], server_->BaseUrl() + "catalog/");
  EXPECT_EQ(record["notice"], "维护公告");
  // An absent background name stays absent.
  EXPECT_FALSE(record.contains("changebg"));
}

TEST_F(UpdateApiTest, CheckVersionTakesMultipartFormsToo) {
  // The four parts of an item are name, content, file name and content type; an empty file name
  // makes it a plain form field.
  const auto result = client_->Post(
      "/update/checkVersion",
      httplib::MultipartFormDataItems{{"version", "3", "", ""}, {"channel", "default", "", ""}});
  ASSERT_TRUE(result);
  EXPECT_EQ(result->status, 200);
  EXPECT_EQ(Json::parse(Json::parse(result->body)["data"].get<std::string>())["version"], 7);
  // The log line shows that both fields were read from the multipart body, which the reply alone
  // would not prove for the channel.
  EXPECT_TRUE(server_->WaitForRequestLine("version=3 channel=default"));
}

TEST_F(UpdateApiTest, CheckVersionAnswersClientsThatWaitForContinue) {
  // These 25 bytes are announced in Content-Length but held back until the interim answer arrives.
  // A server that waited for the body first would leave both sides waiting.
  const std::string body = "version=3&channel=default";
  const std::string answer = RawHttp::ExchangeWithContinue(
      server_->port(),
      "POST /update/checkVersion HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
      "Content-Type: application/x-www-form-urlencoded\r\nExpect: 100-continue\r\nContent-Length: " +
          std::to_string(body.size()) + "\r\n\r\n",
      body);
  // The interim answer has no body, so the final status line must follow directly after its blank
  // line.
  ASSERT_TRUE(answer.starts_with("HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\n")) << answer;
  EXPECT_NE(answer.find(R"("code":1)"), std::string::npos) << answer;
  EXPECT_TRUE(server_->WaitForRequestLine("expect=100-continue"));
}

TEST_F(UpdateApiTest, ChannelRecordWinsAndOnlyPlainChannelNamesPickFiles) {
  // Added after the server started, and still has to be found by the next request.
  content_.Write("update/version.huawei.json", R"({"version": 9, "hash": "hw", "changebg": "bg2.jpg"})");
  // A version of 666 in a reply would show that a channel name had led out of the update folder.
  content_.Write("secret.json", R"({"version": 666})");
  const Json channel = Json::parse(CheckVersion("huawei")["data"].get<std::string>());
  EXPECT_EQ(channel["version"], 9);
  EXPECT_EQ(channel["changebg"], "bg2.jpg");
  // Names with slashes, dots or blanks, and the empty name, fall back to the general record, whose
  // version is 7, instead of causing an error.
  for (const std::string name : {"../../secret", "huawei/../x", "a b", ""}) {
    EXPECT_EQ(Json::parse(CheckVersion(name)["data"].get<std::string>())["version"], 7) << name;
  }
}

TEST_F(UpdateApiTest, MissingRecordAnswersCodeZeroWithEmptyData) {
  std::filesystem::remove(content_.Path("update/version.json"));
  // The helper also expects status 200: a missing record is a normal answer here, told apart by
  // its code.
  const Json reply = CheckVersion("default");
  EXPECT_EQ(reply["code"], 0);
  // "data" stays a string even when there is nothing to send, so its type does not change between
  // the two outcomes.
  EXPECT_EQ(reply["data"], "");
}

TEST_F(UpdateApiTest, BrokenRecordsAnswer500NamingTheFault) {
  // Covers a misspelt field, a wrong type, a missing required field, a value that is not an object
  // and a text cut short. A record with "hahs" is refused as a whole, so a typo cannot quietly
  // leave the hash out.
  const struct {
    const char* record;
    const char* expected;
  } cases[] = {
      {R"({"version": 7, "hahs": "typo"})", "unknown field \"hahs\""},
      {R"({"version": "7"})", "field \"version\" must be an integer"},
      {R"({"version": 7.5})", "field \"version\" must be an integer"},
      {R"({"hash": "a"})", "missing field \"version\""},
      {R"({"version": 7, "hash": 5})", "field \"hash\" must be a string"},
      {R"([1, 2])", "not a JSON object"},
      {R"({"version": 7,)", "not a JSON object"},
  };
  for (const auto& c : cases) {
    content_.Write("update/version.json", c.record);
    // Channel "x" has no file of its own, so the fault must be reported for the general record, by
    // its path.
    const auto result = client_->Post("/update/checkVersion", httplib::Params{{"version", "0"}, {"channel", "x"}});
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 500) << c.record;
    EXPECT_NE(result->body.find(c.expected), std::string::npos) << result->body;
    EXPECT_NE(result->body.find("update/version.json"), std::string::npos);
  }
}

TEST_F(UpdateApiTest, GetCheckVersionIsTheDevelopmentFormWithTheBareRecord) {
  const auto result = client_->Get("/update/checkVersion?version=3&channel=default");
  ASSERT_TRUE(result);
  EXPECT_EQ(result->status, 200);
  const Json record = Json::parse(result->body);
  EXPECT_EQ(record["version"], 7);
  EXPECT_EQ(record["hash"], "a1");

  std::filesystem::remove(content_.Path("update/version.json"));
  // Without the wrapper there is no code field to carry "no record", so the status has to say it:
  // 404 here, against 200 with code 0 for POST.
  const auto missing = client_->Get("/update/checkVersion?version=3&channel=default");
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->status, 404);
}

// Whatever bytes a client puts in Host and in its words, it gets its answer
// and one log line: the Host goes into "${base}" as text (non-UTF-8 bytes as
// U+FFFD), decoded control bytes into the log as "%0A".
TEST_F(UpdateApiTest, HostileHostAndWordsStillGetTheRecordAndOneLogLine) {
  // Neither 0xff nor 0xfe can occur in UTF-8. %0A decodes to a line break, so a log that wrote the
  // channel as decoded would gain a second line starting with "GET /forged".
  const std::string answer = RawHttp::Exchange(
      server_->port(), "GET /update/checkVersion?version=3&channel=a%0AGET%20/forged%20200 HTTP/1.1\r\n"
                       "Host: h\xff\xfe\r\nConnection: close\r\n\r\n");
  ASSERT_TRUE(answer.starts_with("HTTP/1.1 200 ")) << answer;
  const Json record = Json::parse(answer.substr(answer.find("\r\n\r\n") + 4), nullptr, false);
  ASSERT_TRUE(record.is_object()) << answer;
  EXPECT_EQ(record["catalog_url"], "http://h\uFFFD\uFFFD/catalog/");
  ASSERT_TRUE(server_->WaitForRequestLine("channel=a%0AGET%20/forged%20200"));
  for (const std::string& line : server_->RequestLines()) EXPECT_FALSE(line.starts_with("GET /forged")) << line;

  const auto posted = client_->Post("/update/checkVersion", httplib::Headers{{"Host", "\xc3("}},
                                    httplib::Params{{"version", "3"}, {"channel", "x\r\ny"}});
  ASSERT_TRUE(posted);
  EXPECT_EQ(posted->status, 200) << posted->body;
  const Json reply = Json::parse(posted->body, nullptr, false);
  ASSERT_TRUE(reply.is_object()) << posted->body;
  EXPECT_NE(reply["data"].get<std::string>().find("http://\uFFFD(/catalog/"), std::string::npos) << posted->body;
  // The blank after "y" shows that the value ends there and the log line goes on.
  EXPECT_TRUE(server_->WaitForRequestLine("channel=x%0D%0Ay "));
}

TEST_F(UpdateApiTest, GetNewVersionAnswersThePackageRecordAsAnObject) {
  const httplib::Headers headers = {{"Accept", "application/json"}};
  const auto result = client_->Get("/update/getNewVersion?version=1.0.0&channel=default&platform=android", headers);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->status, 200);
  const Json reply = Json::parse(result->body);
  EXPECT_EQ(reply["code"], 1);
  // An object, where POST checkVersion sends a string.
  ASSERT_TRUE(reply["data"].is_object());
  const Json& data = reply["data"];
  EXPECT_EQ(data["version"], "1.2.3");
  EXPECT_EQ(data["is_force"], 1);
  EXPECT_EQ(data["title"], "新版本");
  EXPECT_EQ(data["content"], "修复问题");
  EXPECT_EQ(data["url"], server_->BaseUrl() + "app/game.apk");
  EXPECT_EQ(data["size"], "35.2");
  EXPECT_EQ(data["create_time"], 1700000000);
}

TEST_F(UpdateApiTest, GetNewVersionPicksThePlatformRecordAndSaysWhenThereIsNone) {
  // The platform's own file wins over the general one, which still exists at this point. Its
  // address has no "${base}" and passes through unchanged.
  content_.Write("update/package.ios.json", R"({"version": "2.0.0", "url": "https://store.example/app"})");
  const auto ios = client_->Get("/update/getNewVersion?version=1.0.0&channel=default&platform=ios");
  ASSERT_TRUE(ios);
  EXPECT_EQ(Json::parse(ios->body)["data"]["url"], "https://store.example/app");

  std::filesystem::remove(content_.Path("update/package.json"));
  // "pc" has no file of its own and the general one has just been removed, so the ios record must
  // not be used in its place.
  const auto none = client_->Get("/update/getNewVersion?version=1.0.0&channel=default&platform=pc");
  ASSERT_TRUE(none);
  EXPECT_EQ(none->status, 200);
  const Json reply = Json::parse(none->body);
  EXPECT_EQ(reply["code"], 0);
  // "data" remains an object, merely without a url, so a client reading fields from it meets the
  // same type as before.
  EXPECT_TRUE(reply["data"].is_object());
  EXPECT_FALSE(reply["data"].contains("url"));
}

}  // namespace
}  // namespace corvane::test
